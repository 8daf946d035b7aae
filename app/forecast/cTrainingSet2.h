#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class cConnectionDB;

// Training examples for the forecasting network, taken from the draw archive. An example is an
// input row and a target row, each a row of whole numbers joined by "#".
//  - Draw rows: each draw gives an input row (the numbers at the flagged extract positions of
//    the chosen wheel) and a target row; a draw's input row is paired with the next draw's
//    target row, one to one (draws 1-2, 3-4, ...) or consecutively (1-2, 2-3, ...).
//  - Gap rows: for each chosen number the gaps between its outings on one wheel, a gap paired
//    with the gap that followed it.
// Every load also keeps the latest input row (GetInputNums), the one to forecast from.
//
// One object serves one computation on the window thread: create it, set ActiveConnection and
// TrainingType, call one loader, read the results. A load that fails changes nothing but the
// neuron counts; the loaders log their failures (Err.log and the error box) and give False.
class cTrainingSet2 {
public:
    cTrainingSet2();
    cTrainingSet2(const cTrainingSet2&) = delete;
    cTrainingSet2& operator=(const cTrainingSet2&) = delete;

    // Kept and returned only: rows are always joined by "#".
    void setElementSeparator(const QString& sNewSeparator) { m_separator = sNewSeparator; }
    QString ElementSeparator() const { return m_separator; }
    std::shared_ptr<cConnectionDB> ActiveConnection() const { return m_connection; }
    void setActiveConnection(std::shared_ptr<cConnectionDB> cnNew) { m_connection = std::move(cnNew); }

    // Example rows of the last successful load, oldest first.
    QStringList GetDataInput() const { return m_input; }
    QStringList GetDataTarget() const { return m_target; }
    // Period of the last successful load ("DD/MM/YYYY").
    QString GetDataDa() const { return m_dataDa; }
    QString GetDataA() const { return m_dataA; }
    // The input row of the most recent draw, or the latest gap of each number.
    QString GetInputNums() const { return m_inputNums; }
    qint16 InputNeuronsCount() const { return m_inputNeurons; }
    qint16 TargetNeuronsCount() const { return m_targetNeurons; }
    // Nothing sets it: always empty.
    QString GetInputNumsFilter() const { return m_inputNumsFilter; }
    qint32 CountTSetInput() const { return qint32(m_input.size()); }
    qint32 CountTSetTarget() const { return qint32(m_target.size()); }
    // 0 one to one, 1 consecutive.
    void setTrainingType(qint32 eTType) { m_trainingType = eTType; }
    qint32 TrainingType() const { return m_trainingType; }

    // Draw rows of one wheel ending at dtA, over as many draws as qtTSet examples need
    // (2 x qtTSet one to one, qtTSet + 1 consecutive); draws of that period without the wheel
    // give no row, so the examples may be fewer than asked (CountTSetTarget). sPosInput,
    // sPosTarget: five flags joined by "," ("1" takes the position). kCombi goes to the archive
    // search unchanged.
    // bOrderNumsByAsc sorts the numbers of each row. Label "cTrainingSet2.LoadTrainingSetsByTSetsQt()".
    bool LoadTrainingSetsByTSetsQt(qint32 qtTSet, const QString& sRuotaAlias, const QString& sPosInput,
                                   const QString& sPosTarget, qint16 kCombi, const QString& dtA, bool bOrderNumsByAsc);
    // Gap rows of the numbers of sNumsToValidate (comma list, 1..90) on one wheel over the
    // period: qtTSet + 1 examples consecutive, qtTSet one to one.
    // Label "cTrainingSet2.LoadTrainingSetsByTSetsQtDistance()".
    bool LoadTrainingSetsByTSetsQtDistance(qint32 qtTSet, const QString& sNumsToValidate, const QString& sRuotaAlias,
                                           const QString& dtDa, const QString& dtA, bool bOrderNumsByAsc);
    // Gap rows over qtTSet steps. A gap a number's list does not reach is left out of its row,
    // so such rows hold fewer items than there are numbers. Label "cTrainingSet2.LoadTrainingSetsDist()".
    bool LoadTrainingSetsDist(qint32 qtTSet, const QString& sNumsToValidate, const QString& sRuotaAlias,
                              const QString& sDtDa, const QString& sDtA, bool bOrderNumsByAsc);
    // Draw rows of the draws from dtDa to dtA that hold every chosen wheel; a draw on which one
    // has no row gives none. Label "cTrainingSet2.LoadTrainingSets()".
    bool LoadTrainingSets(const QString& sRuotaAlias, const QString& sPosInput, const QString& sPosTarget,
                          qint16 kCombi, const QString& dtDa, const QString& dtA, bool bOrderNumsByAsc);

private:
    // Pairs the per-draw rows by TrainingType and sets GetInputNums to the newest input row.
    bool AddTrainingSet(QStringList& in, QStringList& tg);
    bool LoadTrainingSetOneToOne(QStringList& in, QStringList& tg);
    bool LoadTrainingSetConsecutive(QStringList& in, QStringList& tg);
    void reset();
    qint32 drawsNeeded(qint32 qtTSet) const;

    QStringList m_input;
    QStringList m_target;
    QString m_inputNums;
    QString m_inputNumsFilter;
    qint16 m_inputNeurons = 0;
    qint16 m_targetNeurons = 0;
    qint32 m_trainingType = 0;
    QString m_dataDa;
    QString m_dataA;
    std::shared_ptr<cConnectionDB> m_connection;
    QString m_separator;
};
