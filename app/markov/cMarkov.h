#pragma once
#include "cMatrix.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// A first-order Markov model of one series of symbols (texts): the distinct symbols are its
// states, in the order of their first appearance; it counts each state's occurrences and every
// transition between consecutive symbols, and turns each state's transitions into percentages.
// On that it answers: successors, walks from state to successor, the mean percentage along a
// sequence, the last symbols, a printed matrix and a multi-step weighted forecast.
//
// Every text the model reads or writes separates its symbols with ElementSeparator. Writing
// ObjString or ObjStringArray rebuilds the whole model (new matrix, new cells). Runs on the
// window thread and never yields.
class cMarkov {
public:
    cMarkov();

    bool IntValues() const { return m_intValues; }
    void setIntValues(bool v) { m_intValues = v; }
    // Runs the forecast when a series is set and returns the stored forecast (one text per
    // step); an empty list when no series is set.
    QStringList GetForecastMatrix();
    void setStepForecast(qint32 v) { m_stepForecast = v; }
    qint32 StepForecast() const { return m_stepForecast; }
    void setElementSeparator(const QString& sNewSeparator) { m_sep = sNewSeparator; }
    QString ElementSeparator() const { return m_sep; }
    void setObjString(const QString& sVal);
    QString ObjString() const { return m_objString; }
    // Once an array was written, later writes of ObjString still build from the array (until Reset).
    void setObjStringArray(const QStringList& sVal);
    QStringList ObjStringArray() const { return m_objArray.value_or(QStringList()); }
    // The current matrix; none before the first build.
    cMatrixPtr GetMatrix() const { return m_matrix; }
    // Occurrences of a state in the whole series (name compared ignoring case); 0 for a name
    // that is no state and before the first build.
    qint32 OccurenceCount(const QString& ObjName) const;
    // Mean of the percentages above 0, and mean of every percentage of the rows that have
    // transitions (100 / states); 0 for a series without transitions.
    double GetAVGinActiveChain() const { return m_avgActive; }
    double GetAVGtotal() const { return m_avgTotal; }

    // Back to the state after creation; a separator that is not empty keeps its value.
    void Reset();

    // Mean percentage of the transitions along a sequence (a text split at the separator, or a
    // list). It stops at a transition of 0 % (lErr -2, sErrNote "a-b") or at a symbol that is
    // no state (lErr -1); lErr and sErrNote are written only then. 0 for fewer than two symbols.
    // Label "cMarkov.GetProbSerieObjects()".
    double GetProbSerieObjects(const QString& objSerie, qint32& lErr, QString& sErrNote);
    double GetProbSerieObjects(const QStringList& objSerie, qint32& lErr, QString& sErrNote);
    // Percentage of the transition row -> column; -1 when either name is no state.
    // Label "cMarkov.GetProbConnectionObj()".
    double GetProbConnectionObj(const QString& ObjRowName, const QString& objColName);
    // Row of a state; -1 when the name is no state (and, logged, when there is no matrix).
    // Label "cMarkov.GetObjIndexByName()".
    qint32 GetObjIndexByName(const QString& sObjName);
    // The cells of the state's row with a percentage above 0, in column order (the matrix's own
    // cells). Label "cMarkov.GetMarkovChain()".
    QList<cObjectPtr> GetMarkovChain(const QString& objStart);
    // A walk from a state, the start excluded: each step goes to the last successor, or with
    // bNodeRND to one drawn with equal chance among all successors. The walk ends at a state
    // without successors, or before a step that would repeat a pair of consecutive states
    // already walked (the chain's last state is then dropped). Label "cMarkov.GetMarkovChain2()".
    QString GetMarkovChain2(const QString& objStart, bool bNodeRND);
    // Tab-separated matrix, CR LF after each line: header of column states, then one line per
    // state with the percentages (one decimal) or the counts.
    // Label "cMarkov.PrintMatrix()".
    QString PrintMatrix(bool bProbability);
    // The last Cols symbols of the series joined by the separator. Label "cMarkov.GetInputValues()".
    QString GetInputValues(bool bInputIsString = false);
    // The states in column order joined by the separator. Label "cMarkov.GetColsValues()".
    QString GetColsValues();

    // Source of the uniform values (0 <= r < 1) that choose the successors of a random walk.
    // Empty: the program-wide generator. For tests.
    static void setRandomSource(std::function<double()> source);

private:
    void CreateMatrix();
    bool vrfChainDuplicate(const QStringList& chain, const QString& candidate, qint32 patternLength);
    void Forecast();
    QStringList series() const;
    bool hasSeries() const;
    const cMatrix& matrix() const;

    QString m_sep = QStringLiteral("#");
    QString m_objString;
    std::optional<QStringList> m_objArray;
    cMatrixPtr m_matrix;
    std::optional<QHash<QString, qint32>> m_occurrences; // keys case-folded
    QHash<QString, qint32> m_stateIndex;                 // state text -> row, exact
    std::optional<QStringList> m_forecast;
    qint32 m_stepForecast = 1;
    bool m_intValues = false;
    double m_avgActive = 0;
    double m_avgTotal = 0;
};
