#pragma once
#include "ui/access/AccessiblePart.h"

#include <QAccessibleWidget>
#include <QPointer>

class QListWidget;

// What assistive technologies see of a list of items (the wheel lists): a list, multi-selectable
// where more than one item can be picked, holding its items by their text, each selected while
// picked and focused while under the keyboard's cursor. When the list takes the focus, the item
// under its cursor is told as the focus, so that a pick by Space is heard on it; pressing an item
// picks or unpicks it.
class ListWidgetAccessible : public QAccessibleWidget {
public:
    explicit ListWidgetAccessible(QListWidget* list);
    ~ListWidgetAccessible() override;

    QListWidget* list() const;

    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    // The items' interfaces by row, made when first asked for.
    mutable ui::AccessibleParts<int> m_items;
    // Tells the item under the cursor as the focus when the list takes it.
    QPointer<QObject> m_focusNews;
};

QAccessibleInterface* ListWidgetAccessibleFactory(const QString& classname, QObject* object);
