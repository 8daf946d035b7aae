#include "FormControl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace FormControl {
void CenterForm(QWidget* form)
{
    QWidget* w = form->window();
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QRect sg = s->geometry();
    const QSize frame = w->frameGeometry().size();
    // Halves are dropped toward zero, so a window larger than the screen goes to a negative place.
    w->move(sg.x() + (sg.width() - frame.width()) / 2, sg.y() + (sg.height() - frame.height()) / 2);
}
} // namespace FormControl
