/*
 * Replaces the global operator new with one that counts allocations per thread while a
 * ScopedAllocationCount lives there. Each scope reports the growth since its own construction, so
 * scopes can nest.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local long allocations = 0;
    thread_local int counting = 0;
} // namespace

namespace brulator::test
{

ScopedAllocationCount::ScopedAllocationCount() : start (allocations) { ++counting; }
ScopedAllocationCount::~ScopedAllocationCount() { --counting; }
long ScopedAllocationCount::count() const { return allocations - start; }

} // namespace brulator::test

// The test binary's global allocator: plain malloc/free, counting on threads that asked.
void* operator new (std::size_t size)
{
    if (counting > 0)
        ++allocations;

    // malloc (0) may return null, which would look like exhaustion and throw.
    if (auto* p = std::malloc (size != 0 ? size : 1))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
