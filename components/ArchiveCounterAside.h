#pragma once
#include <vector>

class cConnectionDB;

namespace tessaro {

// The triggers of the archive's change counter, set aside while a bulk write fills or replaces
// storico, made again before it commits, with the counter raised once for the whole write: a
// trigger fires once per row, and one on storico also costs its DELETE the engine's fast emptying.
// Both steps run inside the caller's transaction, so no other program ever sees the draws changed
// with the counter unmoved, and a failure undoes them too. A database without the counter has
// nothing to set aside and nothing to raise.
class ArchiveCounterAside {
public:
    bool drop(cConnectionDB& cn);
    bool restore(cConnectionDB& cn);

private:
    std::vector<const char*> m_make; // of the triggers set aside
};

} // namespace tessaro
