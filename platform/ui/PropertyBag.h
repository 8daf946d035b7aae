#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// The stored properties of a control, kept with its window's layout: names to values, in the
// order they were written. A value equal to its default is not written; a name missing on
// reading gives the default. The windows fill a bag with their values in code.
namespace ui {

class PropertyBag {
public:
    PropertyBag() = default;
    PropertyBag(std::initializer_list<QPair<QString, QVariant>> values);

    // The stored value of `name`, or `defaultValue` when none is stored.
    QVariant read(const QString& name, const QVariant& defaultValue = QVariant()) const;
    // Stores `value` unless it equals `defaultValue`; a name stored before is replaced or removed.
    void write(const QString& name, const QVariant& value, const QVariant& defaultValue);
    // Stores `value` whatever it is.
    void writeAlways(const QString& name, const QVariant& value);

    bool contains(const QString& name) const;
    // Names in the order they were written.
    QStringList names() const;
    int size() const { return int(m_values.size()); }
    void clear() { m_values.clear(); }

private:
    int indexOf(const QString& name) const;
    QList<QPair<QString, QVariant>> m_values;
};

} // namespace ui
