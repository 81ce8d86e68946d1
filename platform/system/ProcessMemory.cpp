/*
 * Limits glibc's malloc to one arena and trims free heap memory on request.
 */
#include "platform/system/ProcessMemory.h"

#include <malloc.h>

void ShareOneHeapAmongThreads()
{
#if defined(M_ARENA_MAX)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void ReturnFreeMemory()
{
    malloc_trim(0);
}

FreeMemoryReturnedAtEnd::~FreeMemoryReturnedAtEnd()
{
    ReturnFreeMemory();
}
