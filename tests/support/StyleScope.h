#pragma once
// Windows made under another style than the program's: one whose standard pictures are all a
// magenta square, as a desktop's icon theme puts its own in their place. The desktop's tab-focus
// behaviour.
#include "ui/style/ProgramStyle.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleHints>

namespace testsupport {

class ForeignPicturesStyle : public QProxyStyle {
public:
    ForeignPicturesStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QIcon standardIcon(StandardPixmap, const QStyleOption*, const QWidget*) const override
    {
        QIcon icon;
        for (int side : {16, 32, 64}) {
            QPixmap pm(side, side);
            pm.fill(Qt::magenta);
            icon.addPixmap(pm);
        }
        return icon;
    }
};

// Sets a style for the application while it lives; the program's style comes back afterwards.
class StyleScope {
public:
    explicit StyleScope(QStyle* style) { QApplication::setStyle(style); }
    ~StyleScope()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        ui::installProgramStyle();
    }
    StyleScope(const StyleScope&) = delete;
    StyleScope& operator=(const StyleScope&) = delete;
};

// The desktop's tab-focus behaviour (every control takes Tab, or only text fields and lists), for
// this scope.
class TabFocusScope {
public:
    explicit TabFocusScope(Qt::TabFocusBehavior behaviour) : m_was(QGuiApplication::styleHints()->tabFocusBehavior())
    {
        QGuiApplication::styleHints()->setTabFocusBehavior(behaviour);
    }
    ~TabFocusScope() { QGuiApplication::styleHints()->setTabFocusBehavior(m_was); }
    TabFocusScope(const TabFocusScope&) = delete;
    TabFocusScope& operator=(const TabFocusScope&) = delete;

private:
    Qt::TabFocusBehavior m_was;
};

} // namespace testsupport
