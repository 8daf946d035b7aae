#pragma once
// Heap accounting for a benchmark program: included by its one source file, it puts the
// functions below in place of the C library's, so that every allocation of the process (the
// libraries' and the database engine's included) is counted and the heap a load takes can be
// measured: heap::live now, heap::peak the most since it was last set.
#include <atomic>
#include <cstddef>
#include <malloc.h>

namespace heap {
std::atomic<long long> live{0}, peak{0};
void add(long long bytes)
{
    const long long now = live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long p = peak.load(std::memory_order_relaxed);
    while (now > p && !peak.compare_exchange_weak(p, now, std::memory_order_relaxed)) {
    }
}
long long size(void* p) { return p ? (long long)malloc_usable_size(p) : 0; }
} // namespace heap

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    heap::add(heap::size(p));
    return p;
}
void* calloc(size_t count, size_t n)
{
    void* p = __libc_calloc(count, n);
    heap::add(heap::size(p));
    return p;
}
void* realloc(void* p, size_t n)
{
    const long long before = heap::size(p);
    void* q = __libc_realloc(p, n);
    if (q)
        heap::add(heap::size(q) - before);
    else if (n == 0)
        heap::add(-before);
    return q;
}
void free(void* p)
{
    heap::add(-heap::size(p));
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    heap::add(heap::size(p));
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n)
{
    *out = memalign(alignment, n);
    return *out ? 0 : 12; // ENOMEM
}
}

