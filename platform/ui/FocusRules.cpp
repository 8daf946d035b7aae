/*
 * Picks the focus mark's colour by contrast and decides from the focus reason, or failing that
 * from the last noted press, whether the mark shows.
 */
#include "FocusRules.h"
#include "Colors.h"

#include <algorithm>

namespace ui {

namespace {
bool g_lastPressByKey = false;
} // namespace

QColor blackOrWhiteOn(const QList<QColor>& covered)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // 21 is the highest possible contrast ratio, so any colour can only lower it; an empty list
    // leaves a tie and gives white.
    double onWhite = 21;
    double onBlack = 21;
    for (const QColor& c : covered) {
        onWhite = std::min(onWhite, contrastRatio(white, c));
        onBlack = std::min(onBlack, contrastRatio(black, c));
    }
    return onWhite >= onBlack ? white : black;
}

void notePress(bool byKey) { g_lastPressByKey = byKey; }

bool focusFromKeyboard(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::MenuBarFocusReason: return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: return g_lastPressByKey;
    default: return false;
    }
}

} // namespace ui
