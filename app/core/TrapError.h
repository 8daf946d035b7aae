#pragma once
#include <utility>

// The trap of the program's procedures: a failure is logged under the procedure's label
// (with the error box) and the procedure returns its neutral result.
namespace core {

// Logs the failure being handled; call it inside a catch block.
void logTrapped(const char* label);

template <class T, class F>
T trapped(const char* label, T neutral, F&& body)
{
    try {
        return body();
    } catch (...) {
        logTrapped(label);
        return neutral;
    }
}

} // namespace core
