#pragma once
#include "ui/access/AccessiblePart.h"

#include <QAccessibleWidget>

class ctlNumSel;

// What assistive technologies see of the number board: a group that takes the focus, holding
// the 90 numbers as check boxes named "1" to "90", checked when picked. The focused one is the
// number under the keyboard cursor; pressing one toggles it as a click does.
class ctlNumSelAccessible : public QAccessibleWidget {
public:
    explicit ctlNumSelAccessible(ctlNumSel* board);
    ~ctlNumSelAccessible() override;

    ctlNumSel* board() const;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    mutable ui::AccessibleParts<int> m_numbers; // by index, 0 to 89
};

QAccessibleInterface* ctlNumSelAccessibleFactory(const QString& classname, QObject* object);
