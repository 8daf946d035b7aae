#include "TitleBar.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace ui {
namespace {
// Window managers draw the icon and the minimise, maximise and close buttons whatever a window
// asks for (most keep buttons a window's hints would leave out): the title has the room left.
constexpr Qt::WindowFlags kDrawnBar = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
} // namespace

QStyleOptionTitleBar titleBar(const QWidget* window, const QString& text, int width)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(window);
    opt.text = text;
    opt.icon = window->windowIcon();
    opt.titleBarFlags = kDrawnBar;
    opt.titleBarState = window->windowState();
    opt.rect = QRect(0, 0, width, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, window));
    return opt;
}

int titleWidth(const QWidget* window, int frameSides)
{
    const QString caption = window->windowTitle();
    // Window managers draw titles in the system's title font, in bold.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    // The buttons and the icon take the same room whatever the bar's width.
    const QStyleOptionTitleBar bar = titleBar(window, caption, window->width() + frameSides);
    const int label = window->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, window).width();
    const int needed = window->width() + QFontMetrics(font).horizontalAdvance(caption) - label;
    QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const int widest = s ? s->availableGeometry().width() - frameSides : QWIDGETSIZE_MAX;
    return std::max(window->width(), std::min(needed, widest));
}

void fitTitle(QWidget* window, int frameSides) { window->resize(titleWidth(window, frameSides), window->height()); }

} // namespace ui
