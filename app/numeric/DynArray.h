#pragma once
#include "runtime/RtError.h"

#include <QtGlobal>
#include <initializer_list>
#include <utility>
#include <vector>

// A one-dimensional array with a lower bound, as the numeric code passes them around.
// An array that was never given bounds is "not dimensioned": asking for its bounds fails (9).
// A dimensioned array may hold no element (upper bound = lower bound - 1), as splitting an
// empty text gives. Element access is checked; hot loops use data() between the bounds.
template <class T>
class DynArray {
public:
    DynArray() = default; // not dimensioned
    DynArray(std::initializer_list<T> values, qint32 lower = 0) : m_values(values), m_lower(lower), m_dimensioned(true) {}
    explicit DynArray(std::vector<T> values, qint32 lower = 0) : m_values(std::move(values)), m_lower(lower), m_dimensioned(true) {}

    // An array with the bounds lower..upper (upper = lower - 1 gives an empty dimensioned array).
    static DynArray bounds(qint32 lower, qint32 upper)
    {
        if (qint64(upper) < qint64(lower) - 1)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        DynArray a;
        a.m_values.resize(size_t(qint64(upper) - lower + 1));
        a.m_lower = lower;
        a.m_dimensioned = true;
        return a;
    }

    bool isDimensioned() const { return m_dimensioned; }
    qint32 lbound() const
    {
        requireDimensioned();
        return m_lower;
    }
    qint32 ubound() const
    {
        requireDimensioned();
        return qint32(qint64(m_lower) + qint64(m_values.size()) - 1);
    }
    // Number of elements (0 when not dimensioned).
    qint32 count() const { return qint32(m_values.size()); }
    bool isEmpty() const { return m_values.empty(); }

    T& operator()(qint64 i) { return m_values[offset(i)]; }
    const T& operator()(qint64 i) const { return m_values[offset(i)]; }

    T* data() { return m_values.data(); }
    const T* data() const { return m_values.data(); }
    std::vector<T>& values() { return m_values; }
    const std::vector<T>& values() const { return m_values; }

    // New bounds, contents cleared.
    void redim(qint32 lower, qint32 upper) { *this = bounds(lower, upper); }
    // New upper bound, lower bound and contents kept.
    void redimPreserve(qint32 upper)
    {
        requireDimensioned();
        if (qint64(upper) < qint64(m_lower) - 1)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        m_values.resize(size_t(qint64(upper) - m_lower + 1));
    }
    // Back to not dimensioned.
    void erase()
    {
        m_values.clear();
        m_lower = 0;
        m_dimensioned = false;
    }
    void append(const T& v)
    {
        if (!m_dimensioned) {
            m_dimensioned = true;
            m_lower = 0;
        }
        m_values.push_back(v);
    }

    bool operator==(const DynArray& o) const
    {
        return m_dimensioned == o.m_dimensioned && (!m_dimensioned || (m_lower == o.m_lower && m_values == o.m_values));
    }

private:
    void requireDimensioned() const
    {
        if (!m_dimensioned)
            throw RtError::standard(RtError::SubscriptOutOfRange);
    }
    size_t offset(qint64 i) const
    {
        const qint64 k = i - m_lower;
        if (!m_dimensioned || k < 0 || k >= qint64(m_values.size()))
            throw RtError::standard(RtError::SubscriptOutOfRange);
        return size_t(k);
    }

    std::vector<T> m_values;
    qint32 m_lower = 0;
    bool m_dimensioned = false;
};

namespace mFunctions {
// An array that was never given bounds is not dimensioned; one made empty (upper bound -1)
// still is.
template <class T>
bool IsArrayDimensioned(const DynArray<T>& array)
{
    return array.isDimensioned();
}
} // namespace mFunctions
