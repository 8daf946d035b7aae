#pragma once
#include "BoxesAndLog.h"
#include "numeric/cAIFunctions.h"
#include "runtime/RtError.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

// Sends "Err.log" into a temporary folder and records the boxes instead of showing them.
class ErrLogCapture {
public:
    // The bytes of the log file ("" when nothing was logged).
    QByteArray bytes() const { return m_log.bytes(); }
    // The labels of the records, in order, exactly as written (trailing blanks kept).
    QStringList labels() const
    {
        QStringList out;
        static const QRegularExpression re(QStringLiteral("- Procedura: ([^\\r]*)\\r\\nDesc\\.: [^\\r]*\\r\\nErrore N\\.: (-?\\d+)\\r\\n"));
        for (auto it = re.globalMatch(QString::fromUtf8(bytes())); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }
    // The error numbers of the records, in order.
    std::vector<long> numbers() const
    {
        std::vector<long> out;
        static const QRegularExpression re(QStringLiteral("\\r\\nErrore N\\.: (-?\\d+)\\r\\n"));
        for (auto it = re.globalMatch(QString::fromUtf8(bytes())); it.hasNext();)
            out.push_back(it.next().captured(1).toLong());
        return out;
    }

    coretest::Boxes boxes;

private:
    coretest::ErrLogHere m_log;
};

// The error number a call fails with (0 when it does not fail).
template <class F>
long failureNumber(F&& f)
{
    try {
        f();
    } catch (const RtError& e) {
        return e.number();
    }
    return 0;
}

// Sets the program-wide activation type for a scope.
struct ActTypeScope {
    explicit ActTypeScope(qint32 v) : old(gActType) { gActType = v; }
    ~ActTypeScope() { gActType = old; }
    ActTypeScope(const ActTypeScope&) = delete;
    ActTypeScope& operator=(const ActTypeScope&) = delete;
    qint32 old;
};
