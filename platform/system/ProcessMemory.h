#pragma once
// How the process's heap gives memory back to the system.

// Every thread started from now on allocates from the process's one heap. glibc gives a thread that
// allocates while others do a heap of its own, which keeps what it once held: with a heap a thread, the
// pictures decoded on the decoding threads for an output leave 17 to 20 MB resident after every export
// or print of a page of camera photos, against under 8 MB with one heap. The one heap costs the decoding
// threads time where they allocate much at once: a page of eight detailed 8000 x 6000 PNG photos decodes
// ahead in about 2.1 to 2.4 s with it, against 1.2 s with a heap a thread (8 s one after another), and a
// page of eight camera photos at zoom 4 peaks 28 MB above what the process held before, against 9 MB
// with a heap a thread, whose heaps held on to the memory of the draws before. What an output leaves is
// kept for the rest of the session, a peak only while it lasts: the one heap is the better. Called before
// the process starts its other threads.
void ShareOneHeapAmongThreads();

// Gives the memory the heap holds free back to the system.
void ReturnFreeMemory();

// Gives the memory the heap holds free back to the system when the scope ends, however it ends: for work
// that passes through tens of megabytes (a save, an export, a print) and leaves them free.
class FreeMemoryReturnedAtEnd
{
public:
    FreeMemoryReturnedAtEnd() = default;
    ~FreeMemoryReturnedAtEnd();
    FreeMemoryReturnedAtEnd(const FreeMemoryReturnedAtEnd&) = delete;
    FreeMemoryReturnedAtEnd& operator=(const FreeMemoryReturnedAtEnd&) = delete;
};
