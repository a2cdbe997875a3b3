// Frames a second and CPU of the demo in a 320 x 180 window (run it under
// Xvfb), with "-sync 1" against "-sync 0". Where the driver does not take the
// swap interval (a software driver under Xvfb), "-sync 1" is paced by the
// shell to the display's refresh. A wrapper script runs the demo and counts
// the frames from 3 to 13 seconds of the wall clock after the first; the CPU
// is the engine's own (user and system) over a window inside that span.

#include "BenchEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kLimit(120);
constexpr const char kCountLine[] = "Squirrel error : drew ";

constexpr const char kPacedScript[] = R"(dofile("enums.nut");
dofile("game.nut");
pacingTimer <- RealTimer();
pacingFrames <- 0;
pacingGameViewUpdate <- ViewUpdate;
function ViewUpdate(dt)
{
    ::pacingGameViewUpdate(dt);
    if (!::pacingTimer.IsStarted()) { ::pacingTimer.Start(); return; }
    local seconds = ::pacingTimer.GetTime();
    if (seconds >= 3.0)
        ::pacingFrames += 1;
    if (seconds >= 13.0)
        throw "drew " + ::pacingFrames + " frames in " + (seconds - 3.0) + " seconds";
}
)";

// The process's user and system time so far, in seconds; negative when unread.
double CpuSeconds(pid_t child)
{
    const std::string stat = BenchReadWhole("/proc/" + std::to_string(child) + "/stat");
    const size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return -1.0;
    std::istringstream fields(stat.substr(name + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // From the state (the third field) to utime (the 14th) and stime.
    for (int i = 3; i < 14 && fields >> field; ++i)
    {
    }
    if (!(fields >> user >> system))
        return -1.0;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

class DemoRun
{
public:
    DemoRun()
    {
        char pattern[] = "/tmp/pendrel-bench-pacing-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_root = pattern;
        std::error_code error;
        fs::copy(PENDREL_BENCH_DEMO, m_root / "demo", fs::copy_options::recursive, error);
        std::ofstream(m_root / "demo" / "data" / "paced.nut") << kPacedScript;
        m_ready = !error;
    }
    ~DemoRun()
    {
        if (!m_root.empty())
            fs::remove_all(m_root);
    }
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    bool Ready() const { return m_ready; }

    // One run: the frames a second the script counted, and the engine's CPU
    // seconds per wall second over six seconds inside the counted span.
    bool Measure(const char* sync, double& framesPerSecond, double& cpuShare, double& wallSeconds) const
    {
        const fs::path log = m_root / "demo" / "tolvan.log";
        fs::remove(log);
        const pid_t child = Spawn(sync);
        if (child <= 0)
            return false;
        const Clock::time_point start = Clock::now();
        bool counted = WaitFor(child, log, "First frame drawn ", start);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double cpuBefore = CpuSeconds(child);
        const Clock::time_point before = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(6));
        const double cpuAfter = CpuSeconds(child);
        wallSeconds = std::chrono::duration<double>(Clock::now() - before).count();
        counted = counted && WaitFor(child, log, " seconds.\n", start);
        BenchStopEngine(child, kLimit);
        const std::string text = BenchReadWhole(log);
        const size_t at = text.find(kCountLine);
        int frames = 0;
        float seconds = 0.0f;
        if (!counted || at == std::string::npos || cpuBefore < 0.0 || cpuAfter < 0.0 ||
            sscanf(text.c_str() + at, "Squirrel error : drew %d frames in %f seconds", &frames, &seconds) !=
                2 ||
            seconds <= 0.0f)
            return false;
        framesPerSecond = double(frames) / double(seconds);
        cpuShare = (cpuAfter - cpuBefore) / wallSeconds;
        return true;
    }

private:
    pid_t Spawn(const char* sync) const
    {
        return BenchSpawnEngine(m_root,
                                {"-nosound", "-sync", sync, "-rsize", "320", "180", "-startup", "paced.nut"});
    }

    static bool WaitFor(pid_t child, const fs::path& log, const char* text, Clock::time_point start)
    {
        while (Clock::now() - start < kLimit)
        {
            if (BenchReadWhole(log).find(text) != std::string::npos)
                return true;
            if (waitpid(child, nullptr, WNOHANG) == child)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    fs::path m_root;
    bool m_ready = false;
};

void DemoFrames(benchmark::State& state, const char* sync)
{
    if (!getenv("DISPLAY"))
    {
        state.SkipWithError("no display");
        return;
    }
    static const DemoRun demo;
    double framesSum = 0.0, cpuSum = 0.0;
    for (auto _ : state)
    {
        double framesPerSecond = 0.0, cpuShare = 0.0, wallSeconds = 0.0;
        if (!demo.Ready() || !demo.Measure(sync, framesPerSecond, cpuShare, wallSeconds))
        {
            state.SkipWithError("the engine counted no frames (is the demo tree built?)");
            return;
        }
        state.SetIterationTime(wallSeconds);
        framesSum += framesPerSecond;
        cpuSum += cpuShare;
    }
    state.counters["frames_per_s"] = framesSum / double(state.iterations());
    state.counters["cpu_cores"] = cpuSum / double(state.iterations());
}

void BM_DemoFramesSync1(benchmark::State& state)
{
    DemoFrames(state, "1");
}
BENCHMARK(BM_DemoFramesSync1)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

void BM_DemoFramesSync0(benchmark::State& state)
{
    DemoFrames(state, "0");
}
BENCHMARK(BM_DemoFramesSync0)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
