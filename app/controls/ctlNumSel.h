#pragma once
#include <QLabel>
#include <QString>
#include <QWidget>
#include <array>

// The board of the 90 lottery numbers, ten to a row: a click toggles a number. It keeps the
// selected numbers as an ascending comma list and their count, and reports every toggle.
class ctlNumSel : public QWidget {
    Q_OBJECT
public:
    explicit ctlNumSel(QWidget* parent = nullptr);

    // Selects or deselects N (1..90; anything else throws 9) without an event.
    void SetOneNumber(int N, bool bCheck);
    void Clear();
    QString NumbersSelectedCount() const { return QString::number(m_count); }
    QString NumbersToString() const { return m_list; }
    void setNumbersToString(const QString& sNumbers) { SetNumbersFromStr(sNumbers); }
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 bgColor);
    // Clears the board, then toggles each item of the comma list that reads as a number 1..90.
    void SetNumbersFromStr(const QString& sNumeri);
    void AbilitaCTL(bool bEnable);

    // The cell of number n (1..90), for hosts' tests and layouts.
    QLabel* cellOf(int n) const;
    bool isSelected(int n) const;

signals:
    void NumberClick(int SelectedNumber);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void toggle(int i);
    void paintCell(int i, bool selected);
    void rebuildList();

    QWidget* m_pic1;
    std::array<QLabel*, 90> m_cells{};
    std::array<bool, 90> m_selected{};
    QString m_list;
    int m_count = 0;
    qint32 m_backColor = 0;
};
