/*
 * Looks up which counter triggers the database has, drops those and remembers the statements that
 * make them; restore runs these again and then raises the counter, so it relies on an earlier drop
 * by the same object.
 */
#include "ArchiveCounterAside.h"
#include "ArchiveCounter.h"
#include "connector/cConnectionDB.h"

#include <QStringList>

namespace tessaro {

bool ArchiveCounterAside::drop(cConnectionDB& cn)
{
    QStringList names;
    for (const archivecounter::Trigger& t : archivecounter::kTriggers)
        names << u'\'' + QString::fromLatin1(t.name) + u'\'';
    const ado::RecordsetPtr rs = cn.rsGetSQL(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND name IN (%1)").arg(names.join(u',')));
    if (!rs)
        return false;
    QStringList present;
    for (; !rs->EOF_(); rs->MoveNext())
        present << rs->value(0).toText();
    for (const archivecounter::Trigger& t : archivecounter::kTriggers) {
        const QString name = QString::fromLatin1(t.name);
        if (!present.contains(name))
            continue;
        if (!cn.Execute(QStringLiteral("DROP TRIGGER ") + name))
            return false;
        // Noted only once its DROP succeeded, so restore makes no trigger that was absent before.
        m_make.push_back(t.make);
    }
    return true;
}

bool ArchiveCounterAside::restore(cConnectionDB& cn)
{
    // Without a dropped trigger the counter's table may be missing too, and raising it would fail.
    if (m_make.empty())
        return true;
    for (const char* make : m_make)
        if (!cn.Execute(QString::fromLatin1(make)))
            return false;
    return cn.Execute(QString::fromLatin1(archivecounter::kRaise));
}

} // namespace tessaro
