#pragma once

// While the program waits for the archive another program holds, the pointer is the hourglass.
namespace ArchiveWaits {

// Plugs the hourglass into the run time's waits; the program does it once at start.
void install();

} // namespace ArchiveWaits
