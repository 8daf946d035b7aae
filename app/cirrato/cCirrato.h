#pragma once
#include "numeric/cAIFunctions.h"
#include "runtime/Variant.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class cLotto;

// One cell of the Cirrato matrix: a pair of chosen wheels at one extract position, the two
// numbers drawn there and their distance; a convergence when the distance equals the D.M.P.
// of its position.
struct CirratoCell {
    qint16 Ruota1 = 0; // wheel number (1..11) of the pair's first wheel
    qint16 Ruota2 = 0;
    QString Ruota1Str; // its alias
    QString Ruota2Str;
    qint16 N1 = 0; // 0 when the wheel has no number that day
    qint16 N2 = 0;
    qint16 DistR1R2 = 0;
    qint16 ConvMark = 0;  // 1 for a convergence
    qint16 NumColPos = 0; // position 1..5 of a convergence, else 0
};

// The Cirrato method for one draw date and a set of chosen wheels: for every pair of wheels
// (in the order of Ruote) and every extract position, the numbers drawn and their distance;
// per position the Euclidean difference over all pairs and its D.M.P. (reduced into 0..89);
// the cells whose distance equals their position's D.M.P. are the convergences. It also turns
// a period of draws into training examples for one wheel pair and position.
//
// A wheel without a number on the analysed date takes no part in that date's pairs: its pairs
// keep N 0 for it and distance 0, add nothing to the Euclidean difference and never converge.
// A position where fewer than three chosen wheels have a number gives no convergence: one pair
// left always equals its own Euclidean difference.
//
// Cells are stored position by position: index = (position - 1) x pairs + (pair - 1), pairs
// taken (1,2), (1,3) .. (1,n), (2,3) .. (n-1,n). Reads the archive through its own cLotto on
// the program's connector; every member traps its failures (Err.log and the error box) and
// returns its neutral value. Runs on the window thread.
class cCirrato {
public:
    cCirrato();
    ~cCirrato();
    cCirrato(const cCirrato&) = delete;
    cCirrato& operator=(const cCirrato&) = delete;

    // Members of convergence Index (0 .. ConvergenzeCount - 1).
    qint16 GetConvNumColPos(qint16 Index);
    QString GetConvRuota1Str(qint16 Index);
    QString GetConvRuota2Str(qint16 Index);
    qint16 GetConvRuota1(qint16 Index);
    qint16 GetConvRuota2(qint16 Index);
    qint16 GetConvN1(qint16 Index);
    qint16 GetConvN2(qint16 Index);
    qint16 GetConvDistR1R2(qint16 Index);
    qint32 ConvergenzeCount();
    // Per-position values, Index 0..4 for positions 1..5.
    qint32 GetDiffEuclidea(qint16 Index);
    qint32 GetDPMfuori90(qint16 Index);

    Variant DataEstrazione() const { return m_dataEstrazione; }
    void setDataEstrazione(const Variant& dt) { m_dataEstrazione = dt; }
    // Wheel aliases joined by ","; sets RuoteCount and the number of cells.
    void setRuote(const QString& sRuote);
    QString Ruote() const { return m_ruote; }
    qint16 RuoteCount() const { return m_ruoteCount; }

    // Number of wheel pairs, and of positions (5), of the last analysis.
    qint32 RowsCount();
    qint32 ColumnsCount();
    // One value of the cell of pair lRow (1..RowsCount) at position lCol (1..5): elPosInRow 1
    // the pair text "BA-CA", 2 N1, 3 N2, 4 the distance, 5 the convergence mark; else Empty.
    Variant GetCirratoValues(qint32 lRow, qint32 lCol, qint16 elPosInRow);

    // Analyses DataEstrazione; replaces the results of the previous analysis.
    void Analize();
    // Reads the draws from DataDa to DataA in one statement: the analyses of dates in that period
    // then work on them, as the archive was at this read, instead of reading it twice per date.
    // A date whose rows the archive reads would not take as they are is still read from it.
    void ReadPeriod(const Variant& DataDa, const Variant& DataA);

    // Training examples of wheels idRuota1, idRuota2 (1..11) at position iPosEstratto over the
    // draws from DataDa to DataA: each draw on which both wheels have a number, with the next
    // such draw, gives the input "a#b#|a-b|" (a, b this draw) and the target "|a-d|#|b-c|"
    // (c, d the next). The lists become the examples (left as they were when none is made);
    // the result is their number. Yields after each example. Label "cCirrato.GetTrainingSet()".
    qint32 GetTrainingSet(const Variant& DataDa, const Variant& DataA, qint32 idRuota1, qint32 idRuota2,
                          qint32 iPosEstratto, QStringList& sIN, QStringList& sTG);

private:
    struct Period;
    void Class_Initialize();
    bool IsMatrixSet();
    bool CreaMatriceCirrato();
    bool trovaConvergenze();
    void resetCirratoMatrix();
    const CirratoCell& convergence(qint16 Index) const;

    std::shared_ptr<cLotto> m_lotto;
    std::unique_ptr<cAIFunctions> m_toolbox;
    Variant m_dataEstrazione = QString();
    QString m_ruote;
    qint16 m_ruoteCount = 0;
    qint16 m_cellCount = 0;
    std::array<qint32, 5> m_diffEuclidea{};
    std::array<qint32, 5> m_dpm{};
    std::array<qint16, 5> m_wheelsWithNumber{}; // per position, in the last analysis
    std::vector<CirratoCell> m_matrix;
    std::vector<CirratoCell> m_convergenze;
    qint16 m_convergenzeCount = 0;
    std::unique_ptr<Period> m_period;
};
