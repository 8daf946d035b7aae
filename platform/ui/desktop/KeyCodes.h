#pragma once
#include <QKeyEvent>
#include <optional>

namespace ui {

// Where a key press moves the focus: ahead (true) for Tab, back (false) for Shift+Tab, whatever
// else is held (with Ctrl it leaves a control that uses Tab itself); nothing for other keys.
inline std::optional<bool> focusMoveOf(const QKeyEvent* e)
{
    if (e->key() == Qt::Key_Backtab)
        return false;
    if (e->key() == Qt::Key_Tab)
        return !(e->modifiers() & Qt::ShiftModifier);
    return std::nullopt;
}

// The character a key press types into a text field, as its code, for the fields' key filters.
// The editing keys type none and are never filtered: those with no text (arrows, Home, End, with
// or without Shift), Delete (whose text is DEL) and the Ctrl shortcuts (select-all, copy, paste,
// cut, undo). Nor is Tab: it moves the focus on.
inline std::optional<short> typedKeyAscii(const QKeyEvent* e)
{
    const QString text = e->text();
    if (text.isEmpty() || e->key() == Qt::Key_Delete || (e->modifiers() & Qt::ControlModifier) || focusMoveOf(e))
        return std::nullopt;
    return short(text.at(0).unicode());
}

} // namespace ui
