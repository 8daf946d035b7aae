#pragma once
#include "runtime/Variant.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

class cConnectionDB;

// The analytic board: for each wheel, the numbers grouped by their current delay over the draws
// of the last 730 days (counted from today). Each row: on this wheel these numbers last came out
// at the draw date that lies `Ritardo` draw dates back.
class cTabAnalytics {
public:
    struct TabelloneRow {
        QDate dtEstr;
        QString Numeri; // placed numbers in extract order, joined by "."
        qint16 Ritardo = 0;
        QString Ruota;
        qint16 ERuota = 0;
    };

    cTabAnalytics() = default;
    cTabAnalytics(const cTabAnalytics&) = delete;
    cTabAnalytics& operator=(const cTabAnalytics&) = delete;

    qint16 GetItemCount() const { return nItems; }
    QString GetNumeriByIndex(qint16 Index) const;
    QString GetRuotaByIndex(qint16 Index) const;
    qint16 GetERuotaByIndex(qint16 Index) const;
    qint16 GetRitardoByIndex(qint16 Index) const;

    std::shared_ptr<cConnectionDB> ActiveConnection() const;
    // Keeps the connector; when it is open, reloads the library's wheel table from it.
    void setActiveConnection(std::shared_ptr<cConnectionDB> connection);

    // The dates are accepted and not used: the board always covers today - 730 days onwards.
    // Traps its failures (a record in the library's log; the board is then empty).
    void LoadTabelloneAnalitico(const Variant& dtDa = Variant(), const Variant& dtA = Variant());

private:
    const TabelloneRow* row(qint16 Index) const;

    std::shared_ptr<cConnectionDB> m_connection;
    std::vector<TabelloneRow> arrTabellone;
    qint16 nItems = 0;
};
