#pragma once
#include "ado/Connection.h"
#include "runtime/RtError.h"

#include <optional>

class cConnectionDB;

namespace tessaro {

// A reading of what tells that the draw archive changed: the archive's change counter (a draw
// stored, edited or deleted by this program or another), the opening of the database and the
// transactions this connection rolled back (a roll-back takes back draws it wrote without moving
// the counter past where it was). Two equal marks of one connection mean that the draws stayed as
// they were in between. A database without the counter (read-only, made by an older build, or one
// whose counter another program dropped, from that moment) falls back on the connection's mark of
// any change. A mark that could not be read equals no mark: it keeps the refusal instead; a
// counter without its row is refused as a damaged file.
class ArchiveMark {
public:
    // The mark of `cn` now; a closed connection gives a mark of its own.
    static ArchiveMark of(const ado::Connection& cn);
    static ArchiveMark of(cConnectionDB* connection);

    // The refusal of the read of the mark, when it failed.
    const std::optional<RtError>& refusal() const { return m_refusal; }

    bool operator==(const ArchiveMark& other) const;

private:
    quint64 m_opening = 0;
    quint64 m_rollbacks = 0;
    qint64 m_changes = -1;
    std::optional<ado::ChangeMark> m_anyChange; // without the counter
    std::optional<RtError> m_refusal;
};

// Makes what the counter lacks (its table, its row, its triggers) in one transaction; true when
// the counter is whole, as found or as made. Start-up calls it once per opening. A refusal (a
// read-only database, another program's lock) leaves the database as it was: the marks then fall
// back on any change where the table is missing, and are refused where only its row is.
bool keepArchiveCounter(cConnectionDB& cn);

} // namespace tessaro
