#pragma once

namespace brulator::test
{

/** Counts heap allocations made on the calling thread while alive. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    long count() const;

private:
    long start;
};

} // namespace brulator::test
