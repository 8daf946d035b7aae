#pragma once
#include <QString>
#include <functional>
#include <optional>

class QObject;

// Reads of the draw archive that a click makes outside a window's run: they end as a run's reads
// do, with one box that says why when the database refused them or the draws kept changing, and
// with what the window showed left as it was.
namespace ClickReads {

// Runs `read`, the click's reads (they may raise boxes), again until the draws stayed as they
// were from its first read to its last, a few times at most, as a run of its own on `window`
// (closing the window meanwhile waits for it). False when they never did or the database refused
// one of them: one box has said why, and `putBack` has first given back whatever `read` changed.
bool readOneState(QObject* window, const std::function<void()>& read, const std::function<void()>& putBack = {});

// The first and the last draw date of the archive, as the period boxes show them (empty texts
// for an empty archive or a query that failed). Nothing when the database refused the read,
// which one box says, or when there is no database to ask.
struct ArchiveRange {
    QString first, last;
};
std::optional<ArchiveRange> archiveRange();

} // namespace ClickReads
