/*
 * Keeps icons in insertion order; subtract one from what add or itemIndex returns before passing
 * it to icon, picture or key.
 */
#include "ImageList.h"

namespace ui {

int ImageList::add(const QString& key, const QIcon& icon)
{
    m_items.push_back({key, icon});
    return int(m_items.size());
}

int ImageList::itemIndex(const QString& key) const
{
    // An empty key matches nothing, and of duplicate keys the first added wins.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!key.isEmpty() && m_items[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

QIcon ImageList::icon(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_items[size_t(index)].icon;
}

Picture ImageList::picture(int index, int size) const
{
    // Out of range, the null icon yields null images and so a Picture of Kind::None.
    const QIcon picture = icon(index);
    return Picture::icon(picture.pixmap(QSize(size, size), 1.0).toImage(),
                         picture.pixmap(QSize(2 * size, 2 * size), 1.0).toImage());
}

QString ImageList::key(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_items[size_t(index)].key;
}

} // namespace ui
