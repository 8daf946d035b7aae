/*
 * Keeps the entries in a vector and finds them by linear search through indexOf(). Additions all
 * go through writeAlways(), which looks the name up first, so a name is held at most once. Reading
 * a stored name flags its entry, and unreadNames() lists those still unflagged.
 */
#include "PropertyBag.h"

namespace ui {

PropertyBag::PropertyBag(std::initializer_list<QPair<QString, QVariant>> values)
{
    for (const auto& v : values)
        writeAlways(v.first, v.second);
}

int PropertyBag::indexOf(const QString& name) const
{
    for (int i = 0; i < int(m_values.size()); ++i)
        if (m_values[i].name == name)
            return i;
    return -1;
}

QVariant PropertyBag::read(const QString& name, const QVariant& defaultValue) const
{
    const int i = indexOf(name);
    if (i < 0)
        return defaultValue;
    m_values[i].read = true;
    return m_values[i].value;
}

void PropertyBag::write(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    // An invalid `defaultValue` matches nothing here, so the value is then stored. With default 5,
    // writing 7 and then 5 leaves no entry.
    if (defaultValue.isValid() && value == defaultValue) {
        const int i = indexOf(name);
        if (i >= 0)
            m_values.erase(m_values.begin() + i);
        return;
    }
    writeAlways(name, value);
}

void PropertyBag::writeAlways(const QString& name, const QVariant& value)
{
    const int i = indexOf(name);
    // Replacing keeps the entry's place in the order and its read mark.
    if (i >= 0)
        m_values[i].value = value;
    else
        m_values.push_back({name, value});
}

bool PropertyBag::contains(const QString& name) const { return indexOf(name) >= 0; }

QStringList PropertyBag::names() const
{
    QStringList out;
    for (const auto& v : m_values)
        out << v.name;
    return out;
}

QStringList PropertyBag::unreadNames() const
{
    QStringList out;
    for (const auto& v : m_values)
        if (!v.read)
            out << v.name;
    return out;
}

} // namespace ui
