#pragma once
#include "runtime/Yield.h"

// A scope that belongs to the action that opened it (a click's handler, a window's opening): an
// action run in one of its yields sees none of it and opens its own. Scopes begun in a yield end
// before it returns, so those open form a stack, the newest on top, and the action running now
// owns those opened at the current depth of the yields. T derives from ActionScope<T>.
template <class T>
class ActionScope {
public:
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

protected:
    ActionScope() : m_outer(s_newest), m_depth(rt::yieldDepth()) { s_newest = this; }
    ~ActionScope() { s_newest = m_outer; }

    // The newest, or the oldest, of the scopes the action running now opened; nullptr when none.
    static T* newestOfAction() { return ofAction(true); }
    static T* oldestOfAction() { return ofAction(false); }

private:
    static T* ofAction(bool newest)
    {
        const int depth = rt::yieldDepth();
        ActionScope* found = nullptr;
        for (ActionScope* s = s_newest; s && s->m_depth >= depth; s = s->m_outer) {
            if (s->m_depth != depth)
                continue;
            found = s;
            if (newest)
                break;
        }
        return static_cast<T*>(found);
    }

    static inline ActionScope* s_newest = nullptr;
    ActionScope* m_outer;
    int m_depth; // of the yields, where the action runs
};
