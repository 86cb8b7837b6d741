// The test binary's allocation functions count the allocations made while counting is on
// (see counting_new.h).
#include "platform/host/report/tests/counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counting stays off until Start, so the allocations of start-up and test set-up pass uncounted.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

}  // namespace

namespace countingnew {

void Start()
{
    // Cleared before counting turns on; the other way round, an allocation made in between would
    // be counted and then wiped.
    g_allocations = 0;
    g_counting = true;
}

long Stop()
{
    g_counting = false;
    return g_allocations.exchange(0);
}

}  // namespace countingnew

void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may answer null, which would read as a failure here, so an empty request takes one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Goes through the scalar form, so an array allocation is counted too, and only once.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
