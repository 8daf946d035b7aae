#pragma once
#include <QString>
#include <functional>

class QWidget;

// Makes the program's windows by form name, so that launchers open them by name and tag
// without knowing their classes. A form name this build has no window for makes nothing.
namespace FormFactory {

using Maker = std::function<QWidget*()>;

// A new window of that form name, not yet shown; nullptr when there is no such window.
QWidget* create(const QString& formName);
bool exists(const QString& formName);
// Replaces the maker of a form name; an empty maker gives the built-in one back (tests).
void setMaker(const QString& formName, Maker maker);
// Gives every form name its built-in maker back.
void resetMakers();

// The window with that form name and tag: a loaded one is brought to the front and focused,
// otherwise a new one is made, registered, tagged and shown modeless. nullptr when there is
// no such window, or when the new one could not read what it shows (WindowKit::openWhole: one
// box said why).
QWidget* openForm(const QString& formName, const QString& tag);

} // namespace FormFactory
