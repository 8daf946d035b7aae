#pragma once
#include "runtime/Variant.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class cConnectionDB;

// The outings of a number set: the draws in which at least k of the numbers came out together on
// one chosen wheel, in date order, with the draw dates and days between consecutive outings and
// their minimum, maximum and average. Filled by LoadDistanze, then read through the getters.
class cDistanze {
public:
    // Placeholders of a record field that has no value.
    static inline const QString NoDate = QStringLiteral("########");
    static inline const QString NoValue = QStringLiteral("##");

    cDistanze();

    bool ISSortASC() const { return m_sortAsc; }
    int ItemCount() const { return m_itemCount; }
    // Record getters, Index 1..ItemCount (0 gives the empty record); anything else throws 9.
    int Distance(int Index) const;
    Variant DatePrec(int Index) const;
    Variant DateLast(int Index) const;
    Variant DateDiff(int Index) const;
    QString Ruota(int Index) const;
    Variant combinazione(int Index) const;
    Variant ConcorsoNumero(int Index) const;

    float GetAVGDistance() const { return m_avgDistance; }
    float GetAVGDistanceDays() const { return m_avgDistanceDays; }
    int GetMinDistance() const { return m_minDistance; }
    int GetMaxDistance() const { return m_maxDistance; }
    int GetMinDistanceDays() const { return m_minDistanceDays; }
    int GetMaxDistanceDays() const { return m_maxDistanceDays; }

    std::shared_ptr<cConnectionDB> ActiveConnection() const { return m_connection; }
    void setActiveConnection(std::shared_ptr<cConnectionDB> connection) { m_connection = std::move(connection); }

    // Lists the outings of `sNum` (a comma list of whole numbers) with at least
    // `combinazioneTipo` of them on one wheel of `sRuote` between dtDa and dtA (Empty or Null:
    // no bound), newest first unless bSortASC. bTutteLeEstrazioni becomes True when sNum is empty.
    void LoadDistanze(const QString& sNum, short combinazioneTipo, const QString& sRuote, const Variant& dtDa,
                      const Variant& dtA, bool& bTutteLeEstrazioni, bool bTutteLeRuote = false, bool bSortASC = false);

private:
    friend struct DistanzeProbe; // white-box access for the tests
    friend class cLotto;          // counts the draw dates of a search from the ones read here

    struct OutingRecord {
        int position = 0;
        Variant DateLast;
        Variant DatePrec;
        Variant DateDiff;
        Variant Distance;
        QString Ruota;
        Variant combinazione;
        Variant ConcorsoNumero;
    };

    void ResetDistanze();
    void CalcDistanceStats();
    // The value of "SELECT min(dtEstr)as dmin FROM Storico" as the recordset gives it; the empty
    // value without a row or when the query fails. Label "cDistanze.GetMinDateStorico()".
    Variant GetMinDateStorico();
    // The two orders are one procedure; `asc` chooses the order word, the date field of each
    // outing and the end record.
    void loadDistanze(const QString& sNum, short combinazioneTipo, const QString& sRuote, const Variant& dtDa,
                      const Variant& dtA, bool& bTutteLeEstrazioni, bool bTutteLeRuote, bool asc);
    const OutingRecord& record(int Index) const;
    void append(OutingRecord r);

    std::shared_ptr<cConnectionDB> m_connection;
    bool m_sortAsc = false;
    int m_itemCount = 0;
    float m_avgDistance = 0;
    float m_avgDistanceDays = 0;
    int m_minDistance = 0;
    int m_maxDistance = 0;
    int m_minDistanceDays = 0;
    int m_maxDistanceDays = 0;
    // Position 0 holds the empty record; the list is empty while ItemCount is 0.
    std::vector<OutingRecord> m_list;
    // Distinct draw dates of the range read by the last load; none when it read no dates.
    std::optional<int> m_drawDatesRead;
};

using cDistanzePtr = std::shared_ptr<cDistanze>;
