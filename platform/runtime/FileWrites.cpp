/*
 * Writes a whole buffer to a file descriptor, with a replaceable hook that can shorten or fail
 * each write.
 */
#include "FileWrites.h"

#include <cerrno>
#include <unistd.h>

namespace rt {
namespace {
WriteFault& fault()
{
    static WriteFault f;
    return f;
}
} // namespace

int writeAll(int fd, const void* data, qint64 count)
{
    const char* at = static_cast<const char*>(data);
    while (count > 0) {
        // The hook lowers only this copy: if 60 of 100 bytes are written, the next round asks for
        // 40.
        qint64 chunk = count;
        if (fault()) {
            if (const int error = fault()(chunk))
                return error;
        }
        const ssize_t n = ::write(fd, at, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        at += n;
        count -= n;
    }
    return 0;
}

void setWriteFault(WriteFault f) { fault() = std::move(f); }

} // namespace rt
