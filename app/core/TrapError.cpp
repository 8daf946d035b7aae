/*
 * Passes a trapped failure's label, read as UTF-8, to the error log.
 */
#include "TrapError.h"
#include "mFunctions.h"

namespace core {

void logTrapped(const char* label)
{
    QString text = QString::fromUtf8(label);
    mFunctions::LogError(text);
}

} // namespace core
