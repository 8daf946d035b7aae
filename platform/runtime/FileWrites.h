#pragma once
#include <QtGlobal>
#include <functional>

// The writes of the files the program fetches and unpacks, through one call that tells why a
// write failed (a full disk above all) by the system's error number.
namespace rt {

// Writes the `count` bytes at `data` to the open file `fd`, going on after a short write or an
// interrupted call. 0 once all are written, else the system's error number (what was written
// before it stays in the file).
int writeAll(int fd, const void* data, qint64 count);

// Called before each write that writeAll asks of the system, with the bytes it is about to
// write: it may lower the count (a short write, as a disk about to fill gives) or return an error
// number, which fails that write as the system would. Tests set it; empty is the default.
using WriteFault = std::function<int(qint64& count)>;
void setWriteFault(WriteFault fault);

} // namespace rt
