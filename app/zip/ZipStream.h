#pragma once
#include <QString>
#include <QtGlobal>

// What an archive can be read from or extracted to besides a file or a byte array: any object
// that can be positioned, read, written and told where its data ends.
class ZipStream {
public:
    virtual ~ZipStream() = default;
    // Moves to `distance` from the start (method 0), the current position (1) or the end (2);
    // returns the new position.
    virtual qint64 VfsSetFilePointer(qint64 distance, int moveMethod) = 0;
    virtual qint32 VfsReadFile(void* destination, qint32 count) = 0;
    virtual qint32 VfsWriteFile(const void* source, qint32 count) = 0;
    // The data written for the entry named `fileName` ends at the current position.
    virtual void VfsSetEndOfFile(const QString& fileName) = 0;
};
