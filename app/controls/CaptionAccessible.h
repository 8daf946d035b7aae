#pragma once
#include <QString>

class QAccessibleInterface;
class QObject;

// How assistive technologies see the program's drawn label: a label reading its text.
QAccessibleInterface* CaptionAccessibleFactory(const QString& classname, QObject* object);
