/*
 * Listens to the connector's completion signals and keeps two errors: the first of any kind, and
 * the first that ado::obstacleOf maps to an obstacle. The constructor hooks the signals, the
 * destructor unhooks them, and the query methods turn what was kept into a line for a message box.
 * Apart from that, WriteStood::told puts what a finished write did above such a message.
 */
#include "WriteFailure.h"

#include "ado/Connection.h"
#include "connector/cConnectionDB.h"
#include "runtime/Yield.h"

WriteFailure::WriteFailure(cConnectionDB* connection) : m_depth(rt::yieldDepth())
{
    if (!connection)
        return;
    const auto keep = [this](const RtError* err) {
        // No error means the step succeeded; another yield depth means another action made it.
        if (!err || rt::yieldDepth() != m_depth)
            return;
        if (!m_first)
            m_first = *err;
        // Kept apart from m_first: when an error without an obstacle comes before a Busy one,
        // reason() is empty while refusalReason() gives the busy line.
        if (!m_refusal && ado::obstacleOf(*err) != ado::Obstacle::None)
            m_refusal = *err;
    };
    m_watches = {
        QObject::connect(connection, &cConnectionDB::ExecuteComplete,
                         [keep](int, const RtError* err, int&, void*, ado::Recordset*, ado::Connection*) { keep(err); }),
        QObject::connect(connection, &cConnectionDB::BeginTransComplete,
                         [keep](int, const RtError* err, int&, ado::Connection*) { keep(err); }),
        QObject::connect(connection, &cConnectionDB::CommitTransComplete,
                         [keep](const RtError* err, int&, ado::Connection*) { keep(err); })};
}

WriteFailure::~WriteFailure()
{
    // The lambdas hold this and have no context object, so Qt would go on calling them after this
    // object is gone.
    for (const QMetaObject::Connection& watch : m_watches)
        QObject::disconnect(watch);
}

QString WriteFailure::explain(const QString& text) const
{
    const QString line = reason();
    return line.isEmpty() ? text : text + QStringLiteral("\r\n") + line;
}

QString WriteFailure::reason() const { return m_first ? reasonLine(*m_first) : QString(); }

bool WriteFailure::readOnly() const { return m_first && ado::obstacleOf(*m_first) == ado::Obstacle::ReadOnly; }

QString WriteFailure::reasonLine(const RtError& error)
{
    switch (ado::obstacleOf(error)) {
    case ado::Obstacle::Busy:
        return QStringLiteral("Un altro programma sta usando l'archivio: riprovare più tardi.");
    case ado::Obstacle::ReadOnly:
        return QStringLiteral("L'archivio non può essere scritto.");
    case ado::Obstacle::Full:
        return diskFullLine();
    case ado::Obstacle::Damaged:
        return QStringLiteral("L'archivio è danneggiato.");
    case ado::Obstacle::None:
        break;
    }
    return {};
}

QString WriteStood::told(const QString& text)
{
    // The newest is the one on for the read that says why it could not be made.
    const WriteStood* stood = newestOfAction();
    return stood ? stood->m_done + QStringLiteral("\r\n") + text : text;
}
