#pragma once
#include <QKeyEvent>
#include <optional>

namespace ui {

// The character a key press types into a text field, as its code, for the fields' key filters.
// The editing keys type none and are never filtered: those with no text (arrows, Home, End, with
// or without Shift), Delete (whose text is DEL) and the Ctrl shortcuts (select-all, copy, paste,
// cut, undo).
inline std::optional<short> typedKeyAscii(const QKeyEvent* e)
{
    const QString text = e->text();
    if (text.isEmpty() || e->key() == Qt::Key_Delete || (e->modifiers() & Qt::ControlModifier))
        return std::nullopt;
    return short(text.at(0).unicode());
}

} // namespace ui
