#pragma once
#include "GapTable.h"
#include "runtime/Variant.h"

#include <QList>
#include <QString>
#include <memory>
#include <span>
#include <vector>

class cConnectionDB;

// Gaps between the successive outings of every number (90) and every pair (4005), per wheel
// (counted in that wheel's draws) and over all wheels (counted in draw dates), measured in one
// pass over the archive. Element 0 of a list is the number of draws scanned before the first
// outing met: the current delay when the archive is scanned newest first.
// An object serves one computation: loads only append, each wheel is loaded into it at most once.
// From the second wheel's load of one period and order on, an object reads the archive of that
// period once and loads from memory (the other wheels, then all wheels, as a window does), as long
// as the archive does not change; an object told that it will load every wheel reads the period
// from its first load. The period is read to its end before the event loop runs; a load made on
// the object from an event handled then reads a period of its own, and the running load keeps
// the rows it read.
class cDistanze2 {
    struct ArchiveRows;

public:
    // A gap list, read in place: valid until the next load on the object or its destruction.
    using Distanze = std::span<const qint32>;

    cDistanze2();
    ~cDistanze2();
    cDistanze2(const cDistanze2&) = delete;
    cDistanze2& operator=(const cDistanze2&) = delete;

    // Keeps the connector and reloads the library's wheel table from it, whatever its state.
    void setActiveConnection(std::shared_ptr<cConnectionDB> connection);

    // Whether the object will serve the loads of every wheel of one period (a window filling a
    // column per wheel): then the first wheel's load already reads the period. Off by default, so
    // that an object used for one wheel reads only that wheel's rows.
    void setLoadsEveryWheel(bool everyWheel) { m_everyWheel = everyWheel; }

    // Length of the list of a number on a wheel; throws 9 outside 1..90 / 1..11.
    qint32 ItemCount(qint16 iNum, qint16 ruotaEnum) const;
    // List of a pair (smaller number first) on a wheel, or over all wheels when ruotaEnum < 0;
    // empty for anything out of range.
    Distanze GetDistanzeAmbi(qint32 iNum1, qint32 iNum2, qint32 ruotaEnum = -1) const;
    // List of a number on a wheel, or over all wheels when ruotaEnum < 0.
    Distanze GetDistanzeSingleNumber(qint32 iNum, qint32 ruotaEnum = -1) const;

    // Average of the gaps after element 0, with their minimum and maximum; -1 (min and max
    // untouched) when there is none. `Ruota` is a wheel number or an alias.
    double GetDistanzeAVG1(qint32 num, const Variant& Ruota);
    double GetDistanzeAVG1(qint32 num, const Variant& Ruota, double& valMin, double& valMax);
    double GetDistanzeAVG2Ambi(qint32 num1, qint32 num2, const Variant& Ruota);
    double GetDistanzeAVG2Ambi(qint32 num1, qint32 num2, const Variant& Ruota, double& valMin, double& valMax);
    double GetDistanzeAVG1Tutte(qint32 num);
    double GetDistanzeAVG1Tutte(qint32 num, double& valMin, double& valMax);
    double GetDistanzeAVG2AmbiTutte(qint32 num1, qint32 num2);
    double GetDistanzeAVG2AmbiTutte(qint32 num1, qint32 num2, double& valMin, double& valMax);

    // Loads: True when the scan ran to its end (also with no rows). Bounds are dates or
    // "DD/MM/YYYY" texts; Empty or Null = no bound. sRuoteAlias: comma list of wheel aliases.
    bool LoadDistanze2Ambi(const QString& sRuoteAlias, const Variant& dtDa = Variant(), const Variant& dtA = Variant(),
                           bool bSortASC = false);
    bool LoadDistanze2AmbiTutte(const Variant& dtDa = Variant(), const Variant& dtA = Variant(), bool bEscludiRN = false,
                                bool bSortASC = false);
    bool LoadDistanze1(const QString& sRuoteAlias, const Variant& dtDa = Variant(), const Variant& dtA = Variant(),
                       bool bSortASC = false);
    bool LoadDistanze1Tutte(const Variant& dtDa = Variant(), const Variant& dtA = Variant(), bool bEscludiRN = false,
                            bool bSortASC = false);

    // Standard deviation of the numeric elements (numbers, or texts that read as numbers);
    // 0.1 for a single sample and in place of an exact 0; 0 (logged) when there is none.
    double StandardDeviation(const QList<Variant>& Arr, bool SampleStdDev = true, bool IgnoreEmpty = true);

private:
    enum class Kind { Numbers, Pairs };
    bool loadPerWheel(Kind kind, const QString& sRuoteAlias, const Variant& dtDa, const Variant& dtA, bool bSortASC);
    bool loadAllWheels(Kind kind, const Variant& dtDa, const Variant& dtA, bool bEscludiRN, bool bSortASC);
    double average(const tessaro::GapTable& table, int cell, double* valMin, double* valMax) const;
    // The rows of the period kept in memory, when a load may use them; null when it runs its own
    // statement. The rows are read for the second wheel's load of a period (`mayRead`); the
    // all-wheel loads only use them.
    std::shared_ptr<const ArchiveRows> archiveRows(const QString& dateCondition, bool bSortASC, bool mayRead);

    std::shared_ptr<cConnectionDB> m_connection;
    tessaro::GapTable tabDistanze1;           // number x wheel
    tessaro::GapTable tabDistanze1Tutte;      // number
    tessaro::GapTable tabDistanze2Ambi;       // pair x wheel
    tessaro::GapTable tabDistanze2AmbiTutte;  // pair
    std::vector<qint32> m_ultimaUscita1;      // last outing row of each number x wheel cell
    std::vector<qint32> m_ultimaUscita2;      // last outing row of each pair x wheel cell
    std::shared_ptr<ArchiveRows> m_rows;
    std::vector<qint32> m_counts; // values per cell of a load from memory, kept for the next one
    QString m_lastPeriod; // date condition and order of the last wheel's load
    bool m_everyWheel = false;
};
