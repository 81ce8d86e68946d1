#pragma once
// The resident memory of the process as the kernel counts it: now, and its high-water mark since the
// last reset, for tests and benchmarks that measure what the process really holds.

#include "tests/platform/core/HeapInUse.h"

#include <fstream>
#include <string>

#include <unistd.h>

// Why the resident memory of this process cannot be compared with what a step should hold, or nullptr
// when it can: a test that compares it skips with this message.
inline const char* ResidentMemoryIncomparable()
{
    return SanitizerAllocatorServes ? "a sanitizer's allocator keeps freed memory in quarantine and its "
                                      "shadow memory resident beside the program's"
                                    : nullptr;
}

// The bytes resident now.
inline double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

// A field of the process's status that the kernel gives in kilobytes ("VmHWM:", "VmSize:", "RssAnon:" ...),
// in bytes; 0 when it is not there.
inline double ProcessStatusBytes(const char* field)
{
    const std::string name = field;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name, 0) == 0)
            return std::stod(line.substr(name.size())) * 1024.0;
    return 0.0;
}

// The most bytes resident at once since ResetPeakResident (or the start).
inline double PeakResidentBytes()
{
    return ProcessStatusBytes("VmHWM:");
}

// The high-water mark starts again from the bytes resident now.
inline void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
