#include "Memory.h"

#include <malloc.h>

namespace rt {

void keepFreedMemory()
{
    // Blocks up to 32 MiB (the most the allocator takes) come from the heap, and up to 128 MiB
    // freed at its top stay there.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

} // namespace rt
