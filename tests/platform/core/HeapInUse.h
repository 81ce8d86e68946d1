#pragma once
// The bytes this process holds allocated on the heap, for tests that compare what a step leaves
// allocated. glibc's counters (mallinfo2) are used where glibc's allocator serves the process. A sanitizer
// that brings an allocator of its own (AddressSanitizer, ThreadSanitizer, MemorySanitizer, HWAddress-
// Sanitizer) leaves glibc's counters at 0; there the sanitizer's allocator counts the bytes in use.

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
#define VELMO_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                                   \
    __has_feature(memory_sanitizer) || __has_feature(hwaddress_sanitizer)
#define VELMO_SANITIZER_ALLOCATOR 1
#endif
#endif

// A sanitizer's allocator serves the process: it keeps freed blocks in quarantine, maps shadow memory of
// its own, and by default ends the process where an allocation fails.
#ifdef VELMO_SANITIZER_ALLOCATOR
inline constexpr bool SanitizerAllocatorServes = true;
#else
inline constexpr bool SanitizerAllocatorServes = false;
#endif

#ifdef VELMO_SANITIZER_ALLOCATOR
// Every sanitizer runtime with an allocator of its own exports this count.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// The bytes of the heap in use by the program: blocks handed out and not yet freed (with glibc: those in
// its arenas, as mallinfo2 counts them; under a sanitizer: every block its allocator has handed out).
inline double HeapInUse()
{
#ifdef VELMO_SANITIZER_ALLOCATOR
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<double>(mallinfo2().uordblks);
#endif
}

// Why HeapInUse cannot be read in this process, or nullptr when it can: an allocator that keeps neither
// glibc's counters nor a sanitizer's (one loaded ahead of glibc's, or a sanitizer not recognised when
// this was compiled) makes the count read 0 however much is allocated.
inline const char* HeapInUseUnreadable()
{
    static const bool counted = []
    {
        volatile char* probe = new char[1 << 16];
        probe[0] = 1;
        const bool seen = HeapInUse() >= static_cast<double>(1 << 16);
        delete[] probe;
        return seen;
    }();
    return counted ? nullptr
                   : "the heap's allocator keeps no count of the bytes in use that this test can read "
                     "(glibc's mallinfo2 reads 0 under it)";
}
