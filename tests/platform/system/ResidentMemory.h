#pragma once
// The resident memory of the process as the kernel counts it: now, and its high-water mark since the
// last reset, for tests and benchmarks that measure what the process really holds.

#include <fstream>
#include <string>

#include <unistd.h>

// The bytes resident now.
inline double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

// The most bytes resident at once since ResetPeakResident (or the start).
inline double PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0.0;
}

// The high-water mark starts again from the bytes resident now.
inline void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
