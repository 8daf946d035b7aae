#pragma once

namespace rt {

// Makes the process keep the memory it frees for its next allocations instead of handing blocks
// of some hundred KiB and more back to the system at once. An analysis allocates and frees
// buffers of megabytes on every run, and memory fresh from the system costs a page fault for
// every page touched; kept memory is reused without one. Called once, first thing in main().
void keepFreedMemory();

} // namespace rt
