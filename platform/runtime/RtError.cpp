/*
 * Gives run-time error numbers their standard texts and folds any standard exception into an
 * RtError, so that a trap has one type to deal with.
 */
#include "RtError.h"

QString RtError::standardText(long number)
{
    switch (number) {
    case InvalidCall: return QStringLiteral("Invalid procedure call or argument");
    case Overflow: return QStringLiteral("Overflow");
    case OutOfMemory: return QStringLiteral("Out of memory");
    case SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case DivisionByZero: return QStringLiteral("Division by zero");
    case TypeMismatch: return QStringLiteral("Type mismatch");
    case FileNotFound: return QStringLiteral("File not found");
    case FileAlreadyOpen: return QStringLiteral("File already open");
    case DiskFull: return QStringLiteral("Disk full");
    case PathFileAccess: return QStringLiteral("Path/File access error");
    case PathNotFound: return QStringLiteral("Path not found");
    case ObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    // ProviderError has no case of its own and lands here, as does any number not listed.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

RtError toRtError(const std::exception& e)
{
    // Tested first, so that a failure that is an RtError already keeps its number, source and
    // native code.
    if (auto rt = dynamic_cast<const RtError*>(&e))
        return *rt;
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return RtError::standard(RtError::OutOfMemory);
    // Any other exception is given number 5, with its own message, read as UTF-8, as the
    // description.
    return RtError(RtError::InvalidCall, QString::fromUtf8(e.what()));
}
