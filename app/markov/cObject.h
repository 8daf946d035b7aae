#pragma once
#include <QString>
#include <QStringList>
#include <memory>

// One cell of the transition matrix: the row and column states, the number of transitions
// between them and their share of the row's transitions in percent.
class cObject {
public:
    cObject() { ResetObj(); }

    QString Name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    QString colName() const { return m_colName; }
    void setColName(const QString& v) { m_colName = v; }
    QString Tag() const { return m_tag; }
    void setTag(const QString& v) { m_tag = v; }
    // Filled and read by nobody; kept with the cell.
    QStringList CConnectedTo() const { return m_cConnectedTo; }
    void setCConnectedTo(const QStringList& v) { m_cConnectedTo = v; }
    QString ConnectedTo() const { return m_connectedTo; }
    void setConnectedTo(const QString& v) { m_connectedTo = v; }
    QString RowName() const { return m_rowName; }
    void setRowName(const QString& v) { m_rowName = v; }
    qint32 StateCount() const { return m_stateCount; }
    void setStateCount(qint32 v) { m_stateCount = v; }
    double Probability() const { return m_probability; }
    void setProbability(double v) { m_probability = v; }

    // Back to empty texts, an empty list and zeros.
    void ResetObj()
    {
        m_name.clear();
        m_colName.clear();
        m_tag.clear();
        m_cConnectedTo.clear();
        m_connectedTo.clear();
        m_rowName.clear();
        m_stateCount = 0;
        m_probability = 0;
    }

private:
    QString m_name;
    QString m_colName;
    QString m_tag;
    QStringList m_cConnectedTo;
    QString m_connectedTo;
    QString m_rowName;
    qint32 m_stateCount = 0;
    double m_probability = 0;
};

using cObjectPtr = std::shared_ptr<cObject>;
