#pragma once
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// The stored properties of a control, kept with its window's layout: names to values, in the
// order they were written. A value equal to its default is not written; a name missing on
// reading gives the default. The bag remembers which stored names were read, so that a name the
// control does not know (a typo gives the default without a word) can be found.
namespace ui {

class PropertyBag {
public:
    PropertyBag() = default;
    PropertyBag(std::initializer_list<QPair<QString, QVariant>> values);

    // The stored value of `name`, or `defaultValue` when none is stored. Marks the name as read.
    QVariant read(const QString& name, const QVariant& defaultValue = QVariant()) const;
    // Stores `value` unless it equals `defaultValue`; a name stored before is replaced or removed.
    void write(const QString& name, const QVariant& value, const QVariant& defaultValue);
    // Stores `value` whatever it is.
    void writeAlways(const QString& name, const QVariant& value);
    // Stores the value a design sets; an unset one is left out, to read its default.
    template <class T>
    void writeIfSet(const QString& name, const std::optional<T>& value)
    {
        if (value)
            writeAlways(name, QVariant::fromValue(*value));
    }

    bool contains(const QString& name) const;
    // Names in the order they were written.
    QStringList names() const;
    // Stored names that no read() has asked for, in the order they were written.
    QStringList unreadNames() const;
    int size() const { return int(m_values.size()); }
    void clear() { m_values.clear(); }

private:
    struct Entry {
        QString name;
        QVariant value;
        mutable bool read = false;
    };
    int indexOf(const QString& name) const;
    // Not an implicitly shared list: a copy must not share what was read.
    std::vector<Entry> m_values;
};

} // namespace ui
