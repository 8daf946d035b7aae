#pragma once
#include "ActionScope.h"
#include "runtime/RtError.h"

#include <QMetaObject>
#include <QString>
#include <optional>
#include <vector>

class cConnectionDB;

// Why the database refused a write, or a read another program shut out, for the box that says it
// was not done. The library's readers and writers answer only yes or no, so while a WriteFailure
// lives it keeps the first failure the connector reports (statements, the start and the commit of
// a transaction) for the action that made it: a failure met by another action that ran in one of
// its yields is that action's own. The user reads one Italian line when another program holds the
// archive, the archive cannot be written, the disk is full or the archive is damaged; the engine's
// own text stays in the connector's log.
class WriteFailure {
public:
    explicit WriteFailure(cConnectionDB* connection);
    ~WriteFailure();
    WriteFailure(const WriteFailure&) = delete;
    WriteFailure& operator=(const WriteFailure&) = delete;

    // `text`, and under it the reason line when the first failure has one.
    QString explain(const QString& text) const;
    // The reason line alone; empty when there is none.
    QString reason() const;
    // Whether the first failure is the archive that cannot be written (its file or its folder).
    bool readOnly() const;
    // Whether a failure was reported that has a reason line: the database refused the statement
    // (another program holds it, it cannot be written, the disk is full, it is damaged).
    bool refused() const { return m_refusal.has_value(); }
    // The reason line of the first such failure.
    QString refusalReason() const { return m_refusal ? reasonLine(*m_refusal) : QString(); }

    // The Italian line for an error; empty when it is none of the four.
    static QString reasonLine(const RtError& error);
    // The line of a disk with no room left.
    static QString diskFullLine() { return QStringLiteral("Il disco è pieno."); }

private:
    std::optional<RtError> m_first;
    std::optional<RtError> m_refusal;
    int m_depth; // of the yields, where the action runs
    std::vector<QMetaObject::Connection> m_watches;
};

// A write that stood, while the window reads again what it changed (the list that shows it): the
// box that says why that read could not be made (the database refused it, the draws kept
// changing) first says what the write did, so that the user knows it was done. Only the action
// that made it is told: another action, run in one of its yields, is not.
class WriteStood : public ActionScope<WriteStood> {
public:
    explicit WriteStood(const QString& done) : m_done(done) {}

    // `text` under what the write on for the action running now did, if any; else `text`.
    static QString told(const QString& text);

private:
    QString m_done;
};
