// The demo's start to its first drawn frame: the built engine run on a copy
// of the built demo tree (run it under Xvfb), timed from the fork to the line
// the engine writes in its log once the first frame is drawn; beside it the
// same start with an empty game script, which leaves the engine's own start
// (window, GL, shader programs, data tree, fonts and screens). Both run on
// one copy and read the option file an unmeasured first start of the demo
// wrote, so both open the same window. The engine's own figure (from its
// logs opening) is given as a counter.

#include "BenchDataTree.h"
#include "BenchEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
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

constexpr const char kFirstFrameLine[] = "First frame drawn ";
constexpr std::chrono::seconds kStartLimit(120);

class DemoCopy
{
public:
    DemoCopy()
    {
        if (m_tree.Root().empty())
            return;
        m_root = m_tree.Root();
        std::error_code error;
        fs::copy(PENDREL_BENCH_DEMO, m_root / "demo", fs::copy_options::recursive, error);
        m_tree.Write("demo/data/empty.nut", "// nothing\n");
        m_ready = !error;
    }
    ~DemoCopy()
    {
        if (!m_root.empty())
            fs::remove_all(m_root);
    }
    DemoCopy(const DemoCopy&) = delete;
    DemoCopy& operator=(const DemoCopy&) = delete;

    bool Ready() const { return m_ready; }
    bool HasOptionFile() const { return fs::exists(m_root / "demo" / "OptionData.txt"); }

    // Starts the engine, waits for its first frame and ends it; the seconds
    // from the fork to the line, and the engine's own milliseconds, or false.
    bool TimeOneStart(bool emptyScript, double& seconds, double& engineMilliseconds) const
    {
        const fs::path log = m_root / "demo" / "tolvan.log";
        fs::remove(log);
        const Clock::time_point start = Clock::now();
        const pid_t child = Spawn(emptyScript);
        if (child <= 0)
            return false;
        std::string text;
        size_t at = std::string::npos;
        while (at == std::string::npos && Clock::now() - start < kStartLimit && !Ended(child))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            text = BenchReadWhole(log);
            at = text.find(kFirstFrameLine);
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (at != std::string::npos)
            engineMilliseconds = atof(text.c_str() + at + sizeof kFirstFrameLine - 1);
        BenchStopEngine(child, kStartLimit);
        return at != std::string::npos;
    }

private:
    pid_t Spawn(bool emptyScript) const
    {
        if (emptyScript)
            return BenchSpawnEngine(m_root, {"-nosound", "-startup", "empty.nut"});
        return BenchSpawnEngine(m_root, {"-nosound"});
    }

    static bool Ended(pid_t child)
    {
        return kill(child, 0) != 0 || waitpid(child, nullptr, WNOHANG) == child;
    }

    BenchDataTree m_tree{"start"};
    fs::path m_root;
    bool m_ready = false;
};

void StartToFirstFrame(benchmark::State& state, bool emptyScript)
{
    if (!getenv("DISPLAY"))
    {
        state.SkipWithError("no display");
        return;
    }
    static const DemoCopy demo;
    double seconds = 0.0, engineMilliseconds = 0.0;
    // The demo's first start writes the option file every later start reads;
    // each benchmark's first start warms what it reads.
    if (!demo.Ready() || (!demo.HasOptionFile() && !demo.TimeOneStart(false, seconds, engineMilliseconds)) ||
        !demo.TimeOneStart(emptyScript, seconds, engineMilliseconds) || !demo.HasOptionFile())
    {
        state.SkipWithError("the engine drew no frame or wrote no option file (is the demo tree built?)");
        return;
    }
    double engineSum = 0.0;
    for (auto _ : state)
    {
        if (!demo.TimeOneStart(emptyScript, seconds, engineMilliseconds))
        {
            state.SkipWithError("the engine drew no frame");
            return;
        }
        state.SetIterationTime(seconds);
        engineSum += engineMilliseconds;
    }
    state.counters["engine_ms"] = engineSum / double(state.iterations());
}

void BM_DemoStartToFirstFrame(benchmark::State& state)
{
    StartToFirstFrame(state, false);
}
BENCHMARK(BM_DemoStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_EmptyScriptStartToFirstFrame(benchmark::State& state)
{
    StartToFirstFrame(state, true);
}
BENCHMARK(BM_EmptyScriptStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
