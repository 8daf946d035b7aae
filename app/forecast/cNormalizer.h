#pragma once
#include <QString>
#include <vector>

// The training examples of one network as pairs of number texts (input series, target series),
// with per-position statistics, separately for inputs and targets, and the conversions to the
// network's scale and back:
//   1 z-score (logistic of the z value), 2 decimal scale, 3 min-max, any other value gives 0.
// Bounds: ValMin and ValMax that differ are static bounds for every position; equal bounds
// (0 and 0 by default) are dynamic: the smallest and largest value seen at each position.
//
// Failures throw RtError: subscript out of range (9) for an index outside the lists or a
// statistic read before NormalizeDataSeries, type mismatch (13) for a part that is no number,
// overflow (6) for a series longer than 32,767 values, division by zero (11) for a zero divisor
// of the decimal scale.
class cNormalizer {
public:
    cNormalizer();

    bool bSortSerie() const { return m_sort; }
    void setbSortSerie(bool b_SortSerie) { m_sort = b_SortSerie; }
    int NormalizationType() const { return m_method; }
    void setNormalizationType(int eNormTp) { m_method = eNormTp; }
    double ValMin() const { return m_valMin; }
    void setValMin(double dValMin) { m_valMin = dValMin; }
    double ValMax() const { return m_valMax; }
    void setValMax(double dValMax) { m_valMax = dValMax; }
    QString ElementSeparator() const { return m_sep; }
    void setElementSeparator(const QString& sNewSeparator) { m_sep = sNewSeparator; }
    // Activation type of the network that learns from these values: its output range is the
    // range of the min-max method ([0, 1] for 1, [-1, 1] for 2). 1 unless told otherwise.
    int ActivationType() const { return m_actType; }
    void setActivationType(int type) { m_actType = type; }

    short GetS1ElementCount() const { return m_inLen; }
    short GetS2ElementCount() const { return m_tgLen; }
    int GetSerieCount() const { return m_count; }
    double GetS1ValMin(int Index) const;
    double GetS1ValMax(int Index) const;
    // With bMinimized the value is converted as input position 0 would be.
    double GetS2ValMin(int Index, bool bMinimized = false) const;
    double GetS2ValMax(int Index, bool bMinimized = false) const;
    double GetS2AVG(int Index) const;
    double GetS2StdDev(int Index) const;

    QString GetSerie1StringProc(int Index) const;
    QString GetSerie2StringProc(int Index) const;

    bool AddSerieStringS1S2(const QString& S1S2);
    QString MinimizeInputStr(const QString& sValues);
    std::vector<double> MinimizeInputDouble(const std::vector<double>& dInputs) const;
    QString MaximizeOutputStr(const QString& sValues);
    std::vector<double> MaximizeOutputDouble(const std::vector<double>& dValues) const;
    // Reads both texts first; a text that does not read stores nothing (throws).
    bool AddSerieString(const QString& s1, const QString& s2);
    bool NormalizeDataSeries();
    void Reset();

private:
    struct Example {
        std::vector<double> in, tg;
        QString inText, tgText;
    };
    struct Stats {
        std::vector<double> min, max, dev, mean;
    };

    bool staticBounds() const { return m_valMin != m_valMax; }
    void columnStats(bool inputs, int length, Stats& st) const;
    // Forward conversion with the given statistics; inputs and targets each use their own.
    double convert(double x, int p, const Stats& st) const;
    double toNetwork(double x, int p) const;   // input position p
    double fromTargets(double x, int q) const; // target position q, forward
    double fromNetwork(double v, int q) const; // network output back to target position q
    static double at(const std::vector<double>& v, int i);

    int m_method = 1;
    short m_inLen = 0;
    short m_tgLen = 0;
    int m_count = 0;
    QString m_sep;
    std::vector<Example> m_examples;
    std::vector<Example> m_normalised;
    double m_valMin = 0;
    double m_valMax = 0;
    bool m_sort = false;
    Stats m_inStats, m_tgStats;
    int m_actType = 1;
};
