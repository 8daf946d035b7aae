#include "ArchiveTry.h"
#include "mFunctions.h"
#include "mMain.h"

#include "runtime/Yield.h"

namespace {
ArchiveTry* g_current = nullptr;
quint64 g_begun = 0;
} // namespace

ArchiveTry::ArchiveTry()
    : m_mark(tessaro::ArchiveMark::of(gConnection.get())), m_reads(gConnection.get()), m_outer(g_current),
      m_depth(rt::yieldDepth())
{
    m_markRefusal = m_mark.refusal();
    g_current = this;
    ++g_begun;
}

ArchiveTry::~ArchiveTry() { g_current = m_outer; }

ArchiveTry::Outcome ArchiveTry::check()
{
    if (refused())
        return Outcome::Refused;
    const tessaro::ArchiveMark now = tessaro::ArchiveMark::of(gConnection.get());
    m_markRefusal = now.refusal();
    if (refused())
        return Outcome::Refused;
    return now == m_mark ? Outcome::Stands : Outcome::Changed;
}

QString ArchiveTry::reason() const
{
    if (m_reads.refused())
        return m_reads.refusalReason();
    return m_markRefusal ? WriteFailure::reasonLine(*m_markRefusal) : QString();
}

void ArchiveTry::sayRefused(const QString& reason)
{
    const QString text = QStringLiteral("Errore durante la lettura dell'archivio storico: l'elaborazione è stata interrotta.");
    mFunctions::MsgError(WriteStood::told(reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason));
}

ArchiveTry* ArchiveTry::current()
{
    // A try begun in a yield ends before the yield returns, so tries end newest first: the newest
    // on is the one to look at, and only the action that began it, at its yield depth, is in it.
    return g_current && g_current->m_depth == rt::yieldDepth() ? g_current : nullptr;
}

quint64 ArchiveTry::begun() { return g_begun; }
