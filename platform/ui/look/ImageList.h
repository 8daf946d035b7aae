#pragma once
#include "Picture.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <vector>

namespace ui {

// A list of pictures addressed by key or by position, shared by grids for their cell and
// header icons. Positions of keys count from 1; grids address icons from 0.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject* parent = nullptr) : QObject(parent) {}

    // Appends a picture under a key (may be empty); returns its 1-based position.
    int add(const QString& key, const QIcon& icon);
    int count() const { return int(m_items.size()); }
    // 1-based position of a key, compared ignoring case; 0 when missing.
    int itemIndex(const QString& key) const;
    // Picture at a 0-based index; a null icon for an index out of range.
    QIcon icon(int index) const;
    // The picture at a 0-based index as a control's icon: `size` pixels square, with the copy at
    // twice the size when the picture has it.
    Picture picture(int index, int size) const;
    QString key(int index) const;
    void clear() { m_items.clear(); }

private:
    struct Item {
        QString key;
        QIcon icon;
    };
    std::vector<Item> m_items;
};

} // namespace ui
