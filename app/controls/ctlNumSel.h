#pragma once
#include <QLabel>
#include <QString>
#include <QWidget>
#include <array>

// The board of the 90 lottery numbers, ten to a row: a click toggles a number. It keeps the
// selected numbers as an ascending comma list and their count, and reports every toggle.
// It is one Tab stop: the arrows move a cursor between the numbers and Space toggles the one
// under it, as a click does. The cursor shows while the focus came from the keyboard.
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
    // The number under the keyboard cursor (1..90), and whether the cursor is shown.
    int cursorNumber() const { return m_cursor + 1; }
    bool cursorShown() const;
    // Toggles n as a click on its cell does, event included; nothing on a disabled board.
    void clickNumber(int n);

signals:
    void NumberClick(int SelectedNumber);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void toggle(int i);
    // Sets cell i picked or not, its look and what assistive technologies are told.
    void setPicked(int i, bool picked);
    void paintCell(int i, bool selected);
    void rebuildList();
    void moveCursor(int i);
    void updateCursorMark();

    QWidget* m_pic1;
    std::array<QLabel*, 90> m_cells{};
    std::array<bool, 90> m_selected{};
    QString m_list;
    int m_count = 0;
    qint32 m_backColor = 0;
    QWidget* m_cursorMark;
    int m_cursor = 0;
    // The focus came by the mouse or the program's own move, not the keyboard: the board then looks
    // as it does without the focus.
    bool m_byMouse = false;
};
