#include "FormLook.h"
#include "ProgramPictures.h"

#include "ui/Twips.h"

#include <QWidget>

namespace FormLook {

int px(double twips) { return ui::twipsToPixels(twips); }

QRect twipRect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

void setBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setUp(QWidget* form, const QString& caption, int widthTwips, int heightTwips, const QColor& background)
{
    form->setWindowTitle(caption);
    form->setWindowIcon(ProgramPictures::programIcon());
    form->setFixedSize(px(widthTwips), px(heightTwips));
    setBackground(form, background);
}

} // namespace FormLook
