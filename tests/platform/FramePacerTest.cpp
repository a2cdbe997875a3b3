/*
 * Checks that FramePacer makes the shell hold frames to the display's refresh only when the driver
 * does not keep to it. RunPaced simulates a game on a microsecond clock. Each frame adds its work
 * time, asks WaitBeforePresent how long to hold, and adds that wait plus any oversleep. It then
 * adds the swap time and reports the present through Presented, whose true results are counted as
 * pacing found.
 */
#include "platform/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A game whose frames take workUs of drawing, whose buffer swap blocks for
// swapUs (a driver keeping to the refresh) and whose waits oversleep by
// oversleepUs, run for two seconds of the clock.
struct PacedRun
{
    const char* what;
    int interval;
    int refreshRate;
    bool driverTook;
    uint64_t workUs;
    uint64_t swapUs;
    uint64_t oversleepUs;
    int fewestInSecondSecond;
    // Bounds on the frames presented in the second second of the run.
    int mostInSecondSecond;
    // Whether ShellPaces should be true once the run ends.
    bool shellPacesAtEnd;
};

struct RunResult
{
    int framesInSecondSecond = 0;
    int pacingFound = 0;
    uint64_t longestWait = 0;
    bool shellPaces = false;
};

RunResult RunPaced(const PacedRun& run)
{
    FramePacer pacer;
    pacer.Start(run.interval, run.refreshRate, run.driverTook);
    RunResult result;
    const uint64_t start = 10000000;
    uint64_t now = start;
    while (now < start + 2000000)
    {
        now += run.workUs;
        const uint64_t wait = pacer.WaitBeforePresent(now);
        // The longest wait is kept to check that no single wait exceeds the requested number of
        // refresh periods.
        result.longestWait = std::max(result.longestWait, wait);
        if (wait > 0)
            now += wait + run.oversleepUs;
        now += run.swapUs;
        if (pacer.Presented(now))
            ++result.pacingFound;
        // Only presents landing in [start + 1 s, start + 2 s) count, so a 50000 µs frame gives 20
        // there and an unpaced 2000 µs frame gives 500.
        if (now >= start + 1000000 && now < start + 2000000)
            ++result.framesInSecondSecond;
    }
    result.shellPaces = pacer.ShellPaces();
    return result;
}

TEST(FramePacerTest, PacesToTheRefreshOnlyWhereTheDriverDoesNot)
{
    // In the kept case, 2000 µs of work plus a 14667 µs swap already spans the 16666 µs period at
    // 60 Hz, so the shell must not pace. In the ignored case the swap is instant and the shell has
    // to take over.
    const PacedRun runs[] = {
        {"refused, 60 Hz display", 1, 60, false, 2000, 0, 0, 59, 61, true},
        {"refused, no rate reported: 60 Hz", 1, 0, false, 2000, 0, 0, 59, 61, true},
        {"refused, two refreshes of 120 Hz", 2, 120, false, 2000, 0, 0, 59, 61, true},
        {"refused, waits oversleeping a millisecond", 1, 60, false, 2000, 0, 1000, 59, 61, true},
        {"refused, frames slower than the refresh", 1, 60, false, 50000, 0, 0, 20, 20, true},
        {"sync 0 stays unpaced", 0, 60, false, 2000, 0, 0, 500, 500, false},
        {"taken and kept by the driver", 1, 60, true, 2000, 14667, 0, 59, 61, false},
        {"taken and ignored by the driver", 1, 60, true, 2000, 0, 0, 59, 61, true},
        {"taken, frames slower than the refresh", 1, 60, true, 40000, 0, 0, 25, 25, false},
    };
    for (const PacedRun& run : runs)
    {
        SCOPED_TRACE(run.what);
        const RunResult result = RunPaced(run);
        EXPECT_GE(result.framesInSecondSecond, run.fewestInSecondSecond);
        EXPECT_LE(result.framesInSecondSecond, run.mostInSecondSecond);
        EXPECT_EQ(result.shellPaces, run.shellPacesAtEnd);
        // Presented reports true once, and only in a run where the driver took the interval yet
        // the shell ends up pacing.
        EXPECT_EQ(result.pacingFound, run.driverTook && run.shellPacesAtEnd ? 1 : 0);
        // Integer bound on one wait. At 60 Hz it is 1 × 1000000 / 60 = 16666 µs, and for two 120
        // Hz refreshes 2 × 1000000 / 120 = 16666 µs. A reported rate of 0 falls back to 60.
        EXPECT_LE(result.longestWait, run.interval * 1000000u / (run.refreshRate > 0 ? run.refreshRate : 60));
    }
}

TEST(FramePacerTest, TheShellPacesFromTheStartOnlyWhenTheDriverRefused)
{
    FramePacer pacer;
    pacer.Start(1, 60, false);
    EXPECT_TRUE(pacer.ShellPaces());
    // The period is in microseconds and truncated: 1000000 / 60 = 16666.
    EXPECT_EQ(pacer.Period(), 16666u);
    pacer.Start(1, 60, true);
    EXPECT_FALSE(pacer.ShellPaces());
    pacer.Start(0, 60, false);
    EXPECT_FALSE(pacer.ShellPaces());
    // With interval 0 nothing is paced, so even a first frame gets no wait.
    EXPECT_EQ(pacer.WaitBeforePresent(1000), 0u);
}

// A test's clock set back between frames never makes the game wait long.
TEST(FramePacerTest, AClockSetBackWaitsAtMostOnePeriod)
{
    FramePacer pacer;
    pacer.Start(1, 60, false);
    EXPECT_EQ(pacer.WaitBeforePresent(5000000), 0u) << "the first frame waits for nothing";
    pacer.Presented(5000000);
    // After a present at 5000000, a frame at +6666 waits out the rest of the period: 16666 − 6666
    // = 10000.
    EXPECT_EQ(pacer.WaitBeforePresent(5000000 + 6666), 10000u);
    // A time earlier than the last present yields exactly one period.
    EXPECT_EQ(pacer.WaitBeforePresent(1000), pacer.Period());
    // A frame a full period after the present needs no wait.
    EXPECT_EQ(pacer.WaitBeforePresent(5000000 + 16666), 0u);
}
} // namespace
