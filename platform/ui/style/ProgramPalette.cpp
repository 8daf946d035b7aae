#include "ProgramPalette.h"
#include "Colors.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>

namespace ui {
namespace {

// Puts the tooltips' palette back once the desktop's theme has changed.
class TooltipPaletteKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ThemeChange && !(QToolTip::palette() == programPalette()))
            QToolTip::setPalette(programPalette());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QPalette programPalette()
{
    // Qt's light palette, as Qt 6 gives it on a desktop without a palette of its own; the shades
    // are derived from the face as Qt derives them, so that they are the same to the last bit.
    // Only the disabled texts differ: Qt's grey reads at 1.6:1 on the face, so it is darkened,
    // as little as needed, until it reads as disabled text does.
    const QColor face(0xEF, 0xEF, 0xEF);
    const QColor mid = face.darker(130);
    const QColor dark = face.darker(150);
    const QColor shadow = dark.darker(135);
    const QColor grey(0xBE, 0xBE, 0xBE);
    const QColor greyText = nearestReadable(grey, face, kMinContrast);
    const QColor highlight(0x30, 0x8C, 0xC6);
    const QColor black(Qt::black), white(Qt::white);
    // Each role's colour in the active and inactive groups, and in the disabled group.
    const struct {
        QPalette::ColorRole role;
        QColor normal, disabled;
    } roles[] = {
        {QPalette::WindowText, black, greyText},
        {QPalette::Button, face, face},
        {QPalette::Light, white, white},
        {QPalette::Midlight, mid.lighter(110), mid.lighter(110)},
        {QPalette::Dark, dark, grey},
        {QPalette::Mid, mid, mid},
        {QPalette::Text, black, greyText},
        {QPalette::BrightText, white, white},
        {QPalette::ButtonText, black, greyText},
        {QPalette::Base, white, face},
        {QPalette::Window, face, face},
        {QPalette::Shadow, shadow, shadow.lighter(150)},
        {QPalette::Highlight, highlight, QColor(0x91, 0x91, 0x91)},
        {QPalette::HighlightedText, white, white},
        {QPalette::Link, QColor(Qt::blue), QColor(Qt::blue)},
        {QPalette::LinkVisited, QColor(Qt::magenta), QColor(Qt::magenta)},
        {QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7), QColor(0xF7, 0xF7, 0xF7)},
        {QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC), QColor(0xFF, 0xFF, 0xDC)},
        {QPalette::ToolTipText, black, black},
        {QPalette::PlaceholderText, QColor(0, 0, 0, 128), QColor(0, 0, 0, 128)},
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        {QPalette::Accent, highlight, QColor(0x91, 0x91, 0x91)},
#endif
    };
    QPalette p;
    for (const auto& r : roles) {
        p.setColor(QPalette::Active, r.role, r.normal);
        p.setColor(QPalette::Inactive, r.role, r.normal);
        p.setColor(QPalette::Disabled, r.role, r.disabled);
    }
    return p;
}

void installProgramPalette()
{
    const QPalette pal = programPalette();
    QApplication::setPalette(pal);
    QToolTip::setPalette(pal);
    const QString keeper = QStringLiteral("programTooltipPalette");
    if (!qApp->findChild<QObject*>(keeper, Qt::FindDirectChildrenOnly)) {
        auto* k = new TooltipPaletteKeeper(qApp);
        k->setObjectName(keeper);
        qApp->installEventFilter(k);
    }
}

} // namespace ui
