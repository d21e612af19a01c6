/*
 * Replaces the C allocation functions and the global operator new and delete forms with versions
 * that forward to glibc's __libc_ entry points and, while the current thread's counting flag is
 * raised, record each request's size and the usable size of each block gained or given back.
 * ScopedAllocationCount's constructor zeroes the thread-local tallies and raises the flag, its
 * destructor lowers it, and its accessors read the tallies. When ROVUROD3_SANITIZED is defined the
 * replacements are compiled out, the accessors return zero and isAvailable() returns false.
 */
#include "ScopedAllocationCount.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#include <malloc.h>

#if ! defined(ROVUROD3_SANITIZED)

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    // Thread-local, so an allocation counts only on a thread that currently holds an instance.
    thread_local bool counting = false;
    thread_local long allocations = 0;
    thread_local std::size_t largestSize = 0;

    // Bytes held now and at most, both from the start of the count (frees of older blocks take
    // the balance below zero).
    thread_local long long heldBytes = 0;
    thread_local long long peakHeldBytes = 0;

    // Records the size asked for, not the block's usable size, and does so before the allocation
    // is tried, so a failing request still counts.
    void note (std::size_t size) noexcept
    {
        if (counting)
        {
            ++allocations;
            largestSize = std::max (largestSize, size);
        }
    }

    // Both take the block's size from the allocator, so that a block counts the same both ways.
    void* held (void* p) noexcept
    {
        // A null result adds nothing; the peak is the highest balance since construction and
        // starts at zero, so frees of older blocks pull the balance below zero without lowering
        // the peak.
        if (counting && p != nullptr)
        {
            heldBytes += (long long) malloc_usable_size (p);
            peakHeldBytes = std::max (peakHeldBytes, heldBytes);
        }
        return p;
    }

    void release (void* p) noexcept
    {
        // The size must be read before __libc_free, while the block is still live.
        if (counting && p != nullptr)
            heldBytes -= (long long) malloc_usable_size (p);
        __libc_free (p);
    }

    void* allocate (std::size_t size)
    {
        note (size);
        // A zero-byte request is sent as one byte so that operator new yields a non-null pointer,
        // while the noted size stays 0; a null result becomes std::bad_alloc.
        if (auto* p = held (__libc_malloc (size == 0 ? 1 : size)))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        note (size);
        // The alignment enum is passed to memalign as its plain size_t value.
        if (auto* p = held (__libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size)))
            return p;
        throw std::bad_alloc();
    }

}

extern "C"
{
    // The C entry points pass the size through unchanged and never throw; failure is a null
    // return.
    void* malloc (std::size_t size) noexcept
    {
        note (size);
        return held (__libc_malloc (size));
    }
    void* calloc (std::size_t n, std::size_t size) noexcept
    {
        // The noted size is the product of count and element size, computed in size_t.
        note (n * size);
        return held (__libc_calloc (n, size));
    }
    void* realloc (void* p, std::size_t size) noexcept
    {
        note (size);
        // The old block's bytes come off before the call and the new block's go on after it, so
        // growing a block adds only the difference to the balance.
        if (counting && p != nullptr)
            heldBytes -= (long long) malloc_usable_size (p);
        return held (__libc_realloc (p, size));
    }
    void free (void* p) noexcept
    {
        release (p);
    }
    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        note (size);
        return held (__libc_memalign (alignment, size));
    }
    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        note (size);
        return held (__libc_memalign (alignment, size));
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        note (size);
        *result = held (__libc_memalign (alignment, size));
        // Reports failure through the return value, as posix_memalign does, and leaves null in
        // *result.
        return *result != nullptr ? 0 : ENOMEM;
    }
}

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
// The nothrow forms turn the std::bad_alloc from allocate into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, a);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, a);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Every delete form ignores the size and alignment it is given, because release takes the size
// from the allocator.
void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete[] (void* p) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    release (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    release (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (p);
}

// Tallies are per thread, not per instance: a nested instance zeroes the outer one's counts, and
// its destructor stops counting for both.
ScopedAllocationCount::ScopedAllocationCount()
{
    allocations = 0;
    largestSize = 0;
    heldBytes = 0;
    peakHeldBytes = 0;
    counting = true;
}

// The tallies keep their values after counting stops, until the next instance on this thread
// zeroes them.
ScopedAllocationCount::~ScopedAllocationCount()
{
    counting = false;
}
long ScopedAllocationCount::count() const noexcept
{
    return allocations;
}
std::size_t ScopedAllocationCount::largest() const noexcept
{
    return largestSize;
}
std::size_t ScopedAllocationCount::peakBytes() const noexcept
{
    // The peak starts at zero and only grows through std::max, so the cast never sees a negative
    // value.
    return (std::size_t) peakHeldBytes;
}
bool ScopedAllocationCount::isAvailable() noexcept
{
    return true;
}

#else

// Without the replacements nothing is counted; tests that rely on the count check isAvailable()
// and skip.
ScopedAllocationCount::ScopedAllocationCount() = default;
ScopedAllocationCount::~ScopedAllocationCount() = default;
long ScopedAllocationCount::count() const noexcept
{
    return 0;
}
std::size_t ScopedAllocationCount::largest() const noexcept
{
    return 0;
}
std::size_t ScopedAllocationCount::peakBytes() const noexcept
{
    return 0;
}
bool ScopedAllocationCount::isAvailable() noexcept
{
    return false;
}

#endif
