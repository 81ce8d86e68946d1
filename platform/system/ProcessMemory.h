#pragma once
// How the process's heap gives memory back to the system.

// Every thread started from now on allocates from the process's one heap. glibc gives a thread that
// allocates while others do a heap of its own, whose free top goes back to the system neither through
// malloc_trim nor, once a large block has been freed, at free: the pictures decoded on worker threads for
// an output would stay resident output after output. Sharing one heap costs the few threads the designer
// runs nothing measurable. Called before the process starts its other threads.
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
