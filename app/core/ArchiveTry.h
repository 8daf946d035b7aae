#pragma once
#include "WriteFailure.h"
#include "components/ArchiveMark.h"

#include <optional>

// One try of a run's reads of the draw archive: the archive's mark when it began, and the first
// read of the run that the database refused during it. A statement that fails for a reason of its
// own (one that names no table of the file, say) is no refusal: the run reports it as before.
// While a try is on it is the current one for the action that began it (another action, run in
// one of its yields, is not in it); once a try begun inside it ends, it is the current one again.
class ArchiveTry {
public:
    ArchiveTry();
    ~ArchiveTry();
    ArchiveTry(const ArchiveTry&) = delete;
    ArchiveTry& operator=(const ArchiveTry&) = delete;

    // What the try read amounts to, as the archive stands now.
    enum class Outcome {
        Stands,  // the draws are as they were when it began
        Changed, // the draws changed since it began
        Refused, // the database refused a read of it, or the read of its mark
    };
    // Reads the archive's mark now and tells whether what the try read still stands. A mark that
    // cannot be read never counts as unchanged: its refusal is kept as the try's.
    Outcome check();
    // Whether a refusal was met so far, by a read of the try or by a check of its mark (nothing
    // is read here).
    bool refused() const { return m_reads.refused() || m_markRefusal.has_value(); }
    // The reason line of the refusal (empty when the engine gave none of the known obstacles).
    QString reason() const;
    // Shows the one box that says a run ended for a read the database refused, with `reason`
    // (after what a write that stood did, WriteStood).
    static void sayRefused(const QString& reason);

    // The try on for the action that runs now, if any.
    static ArchiveTry* current();
    // How many tries the process began, each counted, one begun while another is on too.
    static quint64 begun();

private:
    tessaro::ArchiveMark m_mark;
    WriteFailure m_reads;
    std::optional<RtError> m_markRefusal;
    ArchiveTry* m_outer;
    int m_depth; // of the yields, where the action that began the try runs
};
