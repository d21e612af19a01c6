#pragma once

#include <cstddef>

// Counts the heap allocations the current thread makes while an instance exists, the size of the
// largest, and the most heap memory the thread held at once beyond what it held at the start (its
// allocations less its frees, as the allocator sizes the blocks). Every heap allocation of the engine test program passes through replacements of
// the global operator new family and of the C allocation functions (the framework's buffers and
// arrays take their memory with malloc). Other threads, such as the framework's timer thread, are
// not counted.
//
// Under a sanitizer, which brings its own allocator, the replacements are compiled out and
// isAvailable() is false: tests that rest on the count skip.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    long count() const noexcept;
    std::size_t largest() const noexcept;
    std::size_t peakBytes() const noexcept;

    static bool isAvailable() noexcept;

private:
    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};
