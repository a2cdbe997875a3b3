// The reliable channel over a simulated link on a stepped clock: goodput of a
// saturating sender against what the link can carry, and the latency of a
// light stream against the link delay plus half a tick, each at 0, 5 and 20%
// loss: the bare protocol with and without the spare-room resends, and the
// engine's own settings (the "engine" rows), the loss-free row their anchor.
// Last, two processes of the tests' peer program (the engine's network layer
// and settings) in lock-step through a relay that loses datagrams: steps
// released a second, the loss-free row the anchor.
// Measured (Release, a loaded 8-core machine): light stream mean 91.7 ms
// loss-free; at 5% loss bare 495 ms, spare room 177 ms, engine 97.5 ms
// (1.06x); engine at 15% 165 ms (1.81x), at 20% 279 ms (3.0x). Saturating
// goodput of capacity, bare 46/13/6% at 0/5/20% loss, engine 91/88/55%.
// Lock-step 10.2 steps/s loss-free, 8.5 at 15% loss (the old settings 10.3
// and 4.3).

#include "core/Clock.h"
#include "online/Connection.h"
#include "online/ConnectionManager.h"
#include "online/PeerLink.h"
#include "online/Receiver.h"
#include "online/SimulatedLink.h"

#include "support/LossyRelay.h"
#include "support/PeerSpawn.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
constexpr uint64_t kUserA = 1;
constexpr uint64_t kUserB = 2;
constexpr uint64_t kTick = 50000;
constexpr int kFramesPerTick = 6;

int64_t g_now = 1000000;
int64_t BenchCounter()
{
    return g_now;
}
int64_t BenchFrequency()
{
    return 1000000;
}
const ClockSource kBenchClock = {BenchCounter, BenchFrequency};

class Sink : public Receiver
{
public:
    void OnReceive(const uint8_t* bytes, int length) override
    {
        bytesReceived += static_cast<uint64_t>(length);
        if (length >= 8)
        {
            int64_t sentAt;
            memcpy(&sentAt, bytes, sizeof sentAt);
            latencies.push_back(static_cast<double>(g_now - sentAt));
        }
    }
    void OnConnectionLost(int) override { lost = true; }

    uint64_t bytesReceived = 0;
    std::vector<double> latencies;
    bool lost = false;
};

struct Pair
{
    Pair(const LinkConditions& conditions)
        : link(kUserA, conditions, 99), a(1, 0x1111, kUserB, &sinkA), b(1, 0x2222, kUserA, &sinkB)
    {
        SetPeerLink(&link);
    }
    ~Pair() { SetPeerLink(nullptr); }

    // One tick of time in six frames: what is due is delivered every frame,
    // the channels tick once.
    void Step()
    {
        for (int frame = 0; frame < kFramesPerTick; ++frame)
            Frame(frame == kFramesPerTick - 1);
    }

    void Frame(bool tick)
    {
        g_now += kTick / kFramesPerTick;
        uint8_t buffer[512];
        int length = 0;
        uint64_t sender = 0;
        while (link.Take(kUserA, buffer, sizeof buffer, length, sender))
            a.Receive(buffer, length);
        while (link.Take(kUserB, buffer, sizeof buffer, length, sender))
            b.Receive(buffer, length);
        if (!tick)
            return;
        link.SetSender(kUserA);
        a.Channel().Tick();
        link.SetSender(kUserB);
        b.Channel().Tick();
    }

    SimulatedLink link;
    Sink sinkA;
    Sink sinkB;
    Connection a;
    Connection b;
};

void Send(Connection& connection, int length)
{
    uint8_t bytes[kMaxPayloadBytes] = {};
    memcpy(bytes, &g_now, sizeof g_now);
    connection.Send(bytes, length, true);
}

// The bare protocol, with or without the spare-room resends.
ChannelSettings Bare(int64_t spare)
{
    ChannelSettings settings;
    settings.spareRoomResends = spare != 0;
    settings.paced = false;
    settings.askForMissing = false;
    return settings;
}

LinkConditions Lossy(int64_t lossPercent)
{
    LinkConditions conditions;
    conditions.lossPercent = static_cast<float>(lossPercent);
    conditions.delayMicroseconds = 50000;
    return conditions;
}

void SaturatingGoodput(benchmark::State& state, const ChannelSettings& settings)
{
    ClockSetSource(&kBenchClock);
    GetConnectionManager().SetSettings(settings);
    constexpr uint64_t kCapacity = 256 * 1024;
    constexpr int kSteps = 1200; // one minute of ticks
    double goodput = 0.0;
    for (auto _ : state)
    {
        LinkConditions conditions = Lossy(state.range(0));
        conditions.capacityBytesPerSecond = kCapacity;
        Pair pair(conditions);
        const uint64_t start = static_cast<uint64_t>(g_now);
        for (int step = 0; step < kSteps && !pair.sinkB.lost; ++step)
        {
            // Each tick is offered a quarter more than the link carries.
            const int perTick = static_cast<int>(kCapacity * 5 / 4 / 20 / 400);
            for (int k = 0; k < perTick && pair.a.Channel().ReliableWaiting() < kReliableSendRecords - 64;
                 ++k)
                Send(pair.a, 400);
            pair.Step();
        }
        state.counters["sent"] = static_cast<double>(pair.link.Sent());
        state.counters["dropped"] = static_cast<double>(pair.link.Dropped());
        state.counters["failed"] = pair.sinkA.lost ? 1.0 : 0.0;
        goodput = static_cast<double>(pair.sinkB.bytesReceived) * 1e6 / static_cast<double>(g_now - start);
    }
    const double ideal = (1.0 - static_cast<double>(state.range(0)) / 100.0) * kCapacity;
    state.counters["goodput_Bps"] = goodput;
    state.counters["ideal_Bps"] = ideal;
    state.counters["ratio"] = goodput / ideal;
    GetConnectionManager().SetSettings(ChannelSettings());
    ClockSetSource(nullptr);
}

// The latencies, sorted, of 100 s of a light stream at that loss.
std::vector<double> LightStream(int64_t lossPercent)
{
    constexpr int kFrames = 12000; // 100 s at 120 frames a second
    Pair pair(Lossy(lossPercent));
    for (int frame = 0; frame < kFrames; ++frame)
    {
        // A fixed step every fourth frame (1/30 s): three messages, and
        // the peer says something back, as a game does.
        if (frame % 4 == 0)
        {
            for (int k = 0; k < 3; ++k)
                Send(pair.a, 100);
            pair.b.Send("x", 1, false);
        }
        pair.Frame(frame % kFramesPerTick == kFramesPerTick - 1);
    }
    for (int step = 0; step < 100; ++step)
        pair.Step();
    std::vector<double> latencies = pair.sinkB.latencies;
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

double MeanMilliseconds(const std::vector<double>& latencies)
{
    double sum = 0.0;
    for (const double latency : latencies)
        sum += latency;
    return latencies.empty() ? 0.0 : sum / static_cast<double>(latencies.size()) / 1000.0;
}

// With an anchor, the same settings' loss-free mean is measured beside the
// row's own and the ratio given.
void LightStreamLatency(benchmark::State& state, const ChannelSettings& settings, bool anchor)
{
    ClockSetSource(&kBenchClock);
    GetConnectionManager().SetSettings(settings);
    std::vector<double> latencies;
    double lossFree = 0.0;
    for (auto _ : state)
    {
        latencies = LightStream(state.range(0));
        if (anchor)
            lossFree = MeanMilliseconds(LightStream(0));
    }
    const double mean = MeanMilliseconds(latencies);
    state.counters["mean_ms"] = mean;
    state.counters["p99_ms"] = latencies.empty() ? 0.0 : latencies[latencies.size() * 99 / 100] / 1000.0;
    state.counters["delay_plus_half_tick_ms"] = 50.0 + 25.0;
    if (anchor)
    {
        state.counters["loss_free_mean_ms"] = lossFree;
        state.counters["ratio"] = lossFree > 0.0 ? mean / lossFree : 0.0;
    }
    GetConnectionManager().SetSettings(ChannelSettings());
    ClockSetSource(nullptr);
}

void BM_SaturatingGoodput(benchmark::State& state)
{
    SaturatingGoodput(state, Bare(state.range(1)));
}

void BM_SaturatingGoodputEngine(benchmark::State& state)
{
    SaturatingGoodput(state, ChannelSettings());
}

void BM_LightStreamLatency(benchmark::State& state)
{
    LightStreamLatency(state, Bare(state.range(1)), false);
}

void BM_LightStreamLatencyEngine(benchmark::State& state)
{
    LightStreamLatency(state, ChannelSettings(), true);
}

pid_t StartPeer(const TempDir& dir, const LossyRelay& relay, const std::string& name,
                const std::vector<std::string>& arguments)
{
    return SpawnPeer(PENDREL_BINARY_DIR, arguments,
                     {"PENDREL_PLATFORM_DIR=" + dir.PathOf("platform"), "PENDREL_PLATFORM_USER=" + name,
                      "PENDREL_PLATFORM_RELAY=" + std::to_string(relay.Port())},
                     dir.PathOf(name + ".err"));
}

// The last step a peer's log says it released, or -2.
int LastRelease(const std::string& log)
{
    std::ifstream in(log);
    int last = -2;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("release ", 0) == 0)
            last = std::stoi(line.substr(8));
    return last;
}

void BM_LockStepRate(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kWarmSteps = 30;
    constexpr auto kMeasured = std::chrono::seconds(20);
    double rate = 0.0;
    for (auto _ : state)
    {
        TempDir dir;
        LossyRelay relay(static_cast<int>(state.range(0)), 20261212);
        const std::vector<std::string> common = {"--last-release", "100000", "--seconds", "60"};
        std::vector<std::string> host = {"host", dir.PathOf("host.log"), "--clients",
                                         "c1",   "--start-at",           "2"};
        std::vector<std::string> client = {"client", dir.PathOf("c1.log"), "--host", "host"};
        host.insert(host.end(), common.begin(), common.end());
        client.insert(client.end(), common.begin(), common.end());
        const pid_t peers[2] = {StartPeer(dir, relay, "host", host), StartPeer(dir, relay, "c1", client)};
        auto pumpUntil = [&relay](Clock::time_point end, auto done)
        {
            while (Clock::now() < end && !done())
                relay.Pump(2);
        };
        const std::string log = dir.PathOf("host.log");
        pumpUntil(Clock::now() + std::chrono::seconds(30), [&log] { return LastRelease(log) >= kWarmSteps; });
        const int first = LastRelease(log);
        const auto start = Clock::now();
        pumpUntil(start + kMeasured, [] { return false; });
        const int last = LastRelease(log);
        rate = first >= kWarmSteps
                   ? (last - first) / std::chrono::duration<double>(Clock::now() - start).count()
                   : 0.0;
        for (const pid_t peer : peers)
            if (peer > 0)
            {
                kill(peer, SIGKILL);
                waitpid(peer, nullptr, 0);
            }
    }
    state.counters["steps_per_s"] = rate;
    state.counters["fixed_steps_per_s"] = 30.0;
}
} // namespace

BENCHMARK(BM_SaturatingGoodput)
    ->ArgsProduct({{0, 5, 20}, {0, 1}})
    ->ArgNames({"loss", "spare"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SaturatingGoodputEngine)
    ->Name("BM_SaturatingGoodput/engine")
    ->ArgName("loss")
    ->DenseRange(0, 20, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_LightStreamLatency)
    ->ArgsProduct({{0, 5, 20}, {0, 1}})
    ->ArgNames({"loss", "spare"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_LightStreamLatencyEngine)
    ->Name("BM_LightStreamLatency/engine")
    ->ArgName("loss")
    ->DenseRange(0, 20, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_LockStepRate)
    ->Name("BM_LockStepRate/engine")
    ->ArgName("loss")
    ->Arg(0)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
