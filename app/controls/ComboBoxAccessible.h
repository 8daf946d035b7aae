#pragma once
#include <QString>

class QAccessibleInterface;
class QObject;

// How assistive technologies see a drop-down list: named by the label beside it, read with the
// item it shows, and heard when that item changes while it has the focus.
QAccessibleInterface* ComboBoxAccessibleFactory(const QString& classname, QObject* object);
