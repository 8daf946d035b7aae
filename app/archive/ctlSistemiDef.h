#pragma once
#include <QWidget>
#include <array>

class cSistemi;
class isButton;

// Six buttons that each build a Lotto number group: twins, reversible pairs, and from a head
// number the host supplies (the first of its list) the cadence, the decade, the figure and a
// Fibonacci series. The host passes its number list after every change and, on SystemaClick,
// reads the group from SistemaOutString.
class ctlSistemiDef : public QWidget {
    Q_OBJECT
public:
    explicit ctlSistemiDef(QWidget* parent = nullptr);

    QString SetNumbersFromStr() const { return m_numbers; }
    void setSetNumbersFromStr(const QString& sNumbers) { m_numbers = sNumbers; }
    QString SistemaOutString() const { return m_out; }
    void AbilitaCTL(bool bEnable);

    void cmdGemelli_Click();
    void cmdVertibili_Click();
    void cmdCadenze_Click();
    void cmdDecine_Click();
    void cmdFigure_Click();
    void cmdFibonacci_Click();

signals:
    void SystemaClick();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    bool headNumber(qint16& head);
    bool decadeHead(qint16& head);
    void store(const QString& group);
    // A group built by `group` from the head number, after the head number's check.
    void fromHead(QString (cSistemi::*group)(qint16));

    QWidget* m_picCmdDef;
    std::array<isButton*, 6> m_buttons{};
    QString m_numbers;
    QString m_out;
};
