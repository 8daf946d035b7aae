#pragma once
#include <QString>

class QAccessibleInterface;
class QObject;

// How assistive technologies see the program's button: a push button, or a check box with its
// checked state for a check button; named by its caption, or by its tooltip where it shows only
// a picture. Its press (or toggle) action does what Space does, and nothing while disabled; its
// focus action gives it the keyboard focus.
QAccessibleInterface* isButtonAccessibleFactory(const QString& classname, QObject* object);

// How they see the windows' ticks and options, as Qt reads them, save that their toggle action
// clicks them, so that the window hears it as it hears a click.
QAccessibleInterface* TickAccessibleFactory(const QString& classname, QObject* object);
