#pragma once
#include "runtime/RtError.h"
#include <QString>

// The error log of the two libraries. Each library compiles its own copy of LibLogError.cpp
// with its log file name (LIBLOG_FILE_NAME); the copies are hidden, so each library writes
// into "<its own folder>/<its file name>".
#define LIBLOG_HIDDEN __attribute__((visibility("hidden")))

// Appends one record for `err` under `label`. Never throws: when the library's folder cannot
// be written the record goes to the program folder, else to standard error.
LIBLOG_HIDDEN void LibLogError(const QString& label, const RtError& err);
LIBLOG_HIDDEN void LibLogError(const QString& label, const std::exception& err);
// Path of this library's log file.
LIBLOG_HIDDEN QString LibLogPath();

// Runs `body`; on failure logs it under `label` and returns `neutral`.
template <class T, class F>
LIBLOG_HIDDEN T LibTrap(const QString& label, T neutral, F&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        LibLogError(label, e);
        return neutral;
    }
}
