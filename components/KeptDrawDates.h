#pragma once
#include "runtime/Variant.h"

#include <QtGlobal>
#include <memory>
#include <optional>
#include <span>

class cConnectionDB;

namespace tessaro {

// The draw dates of the whole archive as the statements that list every draw date give them (one
// per date and contest number), newest first, as Julian days. Read once and kept, shared by every
// object of the process, while the database stays as it was read; kept only when every date is
// stored as 'YYYY-MM-DD' text, where comparing texts is comparing dates.
class KeptDrawDates {
public:
    // The dates from `from` to `to`, bounds as a statement's date range puts them (Empty or Null:
    // no bound), when they answer exactly as that statement would; nothing otherwise, and the
    // caller runs its statement.
    static std::optional<KeptDrawDates> between(cConnectionDB* connection, const Variant& from, const Variant& to);

    // Newest first; valid while this object lives.
    std::span<const qint64> days() const { return m_days; }

private:
    std::shared_ptr<const void> m_keep;
    std::span<const qint64> m_days;
};

} // namespace tessaro
