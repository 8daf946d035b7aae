/*
 * Keeps the pairs in a list searched from the front, which preserves their order. Storing goes
 * through writeAlways, which looks a name up first and so keeps names unique.
 */
#include "PropertyBag.h"

namespace ui {

PropertyBag::PropertyBag(std::initializer_list<QPair<QString, QVariant>> values)
{
    // A name given twice keeps its first position and its last value.
    for (const auto& v : values)
        writeAlways(v.first, v.second);
}

int PropertyBag::indexOf(const QString& name) const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_values[i].first == name)
            return i;
    return -1;
}

QVariant PropertyBag::read(const QString& name, const QVariant& defaultValue) const
{
    const int i = indexOf(name);
    return i < 0 ? defaultValue : m_values[i].second;
}

void PropertyBag::write(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    // An invalid default means there is none, so the value is stored whatever it is. Writing 5
    // with default 5 removes an earlier entry.
    if (defaultValue.isValid() && value == defaultValue) {
        const int i = indexOf(name);
        if (i >= 0)
            m_values.removeAt(i);
        return;
    }
    writeAlways(name, value);
}

void PropertyBag::writeAlways(const QString& name, const QVariant& value)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_values[i].second = value;
    else
        m_values.push_back({name, value});
}

bool PropertyBag::contains(const QString& name) const { return indexOf(name) >= 0; }

QStringList PropertyBag::names() const
{
    QStringList out;
    for (const auto& v : m_values)
        out << v.first;
    return out;
}

} // namespace ui
