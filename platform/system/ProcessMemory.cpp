#include "platform/system/ProcessMemory.h"

#include <malloc.h>

void ShareOneHeapAmongThreads()
{
#if defined(M_ARENA_MAX)
    mallopt(M_ARENA_MAX, 1);
#endif
}

FreeMemoryReturnedAtEnd::~FreeMemoryReturnedAtEnd()
{
    malloc_trim(0);
}
