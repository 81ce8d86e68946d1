#pragma once
// Work run in a child process of its own, measured there: how much the child's peak resident memory grew
// above its resident memory before the work, so that what the work takes is counted whatever the test
// process held or freed before, and a work that takes gigabytes or crashes never takes the test with it.

#include "tests/platform/system/ResidentMemory.h"

#include <optional>
#include <sys/wait.h>
#include <unistd.h>

struct ChildRun
{
    // What the work returned.
    long long Value = 0;
    // The child's peak resident growth while the work ran, in bytes.
    long long PeakGrowth = 0;
};

// Runs work (returning a number) in a forked child; nothing when the child did not end normally.
template <class Work> std::optional<ChildRun> RunInChild(Work&& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0)
    {
        ::close(channel[0]);
        ResetPeakResident();
        ChildRun run;
        const double before = ResidentBytes();
        run.Value = work();
        run.PeakGrowth = static_cast<long long>(PeakResidentBytes() - before);
        const ssize_t written = ::write(channel[1], &run, sizeof run);
        ::_exit(written == ssize_t(sizeof run) ? 0 : 1);
    }
    ::close(channel[1]);
    ChildRun run;
    const ssize_t got = ::read(channel[0], &run, sizeof run);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got != ssize_t(sizeof run) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return run;
}
