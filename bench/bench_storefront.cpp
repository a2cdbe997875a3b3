// The storefront's two homes on the same work: the local folder service (the
// anchor) and a Redis server started here with the shipped configuration.
// An upload (keep best) and the download of 11 rows around the user on a
// board of 1,000,000 entries, and a filtered listing among 10,000 lobbies
// of which 10 match (on the server, a listing reads the 1,000 lobbies
// renewed last; the 10 are among them).
// The frame of an engine that lists games while the server is quiet, holds
// four lobbies of 100 MB, or is paused (SIGSTOP): a listing and the pump.
// Measured (Release, loopback, a loaded 8-core machine): upload 1394 ms on
// the folder, 4.8 ms on the server (its fsync before each answer); 11 rows
// around the user 1012 ms and 0.14 ms; listing 117 ms and 41 ms.
// The listing frame, before the server's commands left the frame thread
// (Release, load 14-22): quiet 4.6 ms mean (worst 24 ms), four 100 MB lobbies
// 4.1 ms (worst 22 ms), paused 0.003 ms mean but worst 1024 ms. With the
// worker and a 50 ms wait for the next byte (Release, load 19-22, 8 cores):
// quiet 7.4 ms mean (worst 163 ms), four 100 MB lobbies 6.9 ms (0.93x; worst
// 64 ms), paused 0.002 ms mean (worst 5.7 ms). The server's listing, which
// reads the 1,000 lobbies renewed last, 4.6 ms.

#include "online/PlatformServices.h"
#include "online/storefront/RedisConnection.h"
#include "online/storefront/SteamCallback.h"
#include "online/storefront/SteamInterfaces.h"
#include "online/storefront/SteamMatchmaking.h"
#include "online/storefront/SteamUserStats.h"
#include "online/storefront/Storefront.h"
#include "online/storefront/StorefrontBoards.h"

#include "support/RedisServer.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kBoardEntries = 1000000;
constexpr int kLobbies = 10000;
constexpr uint64_t kFirstLobbyId = 109775240917663744ull;
constexpr uint64_t kFirstOtherUser = 76561198000000000ull;

struct Homes
{
    TempDir folder;
    RedisServer server;
    bool serverUp = false;
    int current = -1; // 0 folder, 1 server
    bool filled[2] = {false, false};
};

Homes& GetHomes()
{
    static Homes homes;
    return homes;
}

template <class Result> struct Awaited
{
    Result result = {};
    void On(Result* value, bool) { result = *value; }
};

template <class Result> Result Await(SteamAPICall_t call)
{
    Awaited<Result> awaited;
    CCallResult<Awaited<Result>, Result> receiver;
    receiver.Set(call, &awaited, &Awaited<Result>::On);
    SteamAPI_RunCallbacks();
    return awaited.result;
}

// Our own score sits mid-board: the board is descending, others score 0..N-1.
int32_t OtherScore(int index)
{
    return index;
}

std::string LobbyText(uint64_t owner, int index)
{
    return "type\t2\njoinable\t1\nlimit\t4\nowner\t" + std::to_string(owner) + "\nmember\t" +
           std::to_string(owner) + "\tbench\nkey\tnetversion\t005\nkey\tgametype\t" +
           std::to_string(index % 1000) + "\n";
}

void FillFolder(uint64_t self)
{
    Homes& homes = GetHomes();
    BoardFile board;
    board.sort = k_ELeaderboardSortMethodDescending;
    for (int i = kBoardEntries - 1; i >= 0; --i)
    {
        board.entries.push_back({OtherScore(i), kFirstOtherUser + static_cast<uint64_t>(i), "other"});
        if (i == kBoardEntries / 2)
            board.entries.push_back({OtherScore(i), self, "bench"});
    }
    homes.folder.MakeFolder("platform/leaderboards");
    BoardWrite(homes.folder.PathOf("platform/leaderboards/big").c_str(), board);
    for (int i = 0; i < kLobbies; ++i)
        homes.folder.WriteFile("platform/lobbies/" +
                                   std::to_string(kFirstLobbyId + 1000 + static_cast<uint64_t>(i)),
                               LobbyText(self, i));
}

void FillServer(uint64_t self)
{
    Homes& homes = GetHomes();
    RedisConnection admin;
    RedisAddress address;
    if (!ParseRedisAddress(homes.server.AdminUrl().c_str(), address) || !admin.Open(address))
        return;
    admin.Run({"HSET", "pendrel:board:sorts", "big", "2"});
    for (int start = 0; start < kBoardEntries; start += 1000)
    {
        RedisCommand add = {"ZADD", "pendrel:board:scores:big"};
        for (int i = start; i < start + 1000; ++i)
        {
            add.push_back(std::to_string(static_cast<double>(OtherScore(i)) * 2097152.0 + 1000.0));
            add.push_back(std::to_string(kFirstOtherUser + static_cast<uint64_t>(i)));
        }
        admin.Run(add);
    }
    admin.Run({"ZADD", "pendrel:board:scores:big",
               std::to_string(static_cast<double>(OtherScore(kBoardEntries / 2)) * 2097152.0),
               std::to_string(self)});
    for (int start = 0; start < kLobbies; start += 500)
    {
        std::vector<RedisCommand> commands;
        for (int i = start; i < start + 500; ++i)
        {
            const std::string id = std::to_string(kFirstLobbyId + 1000 + static_cast<uint64_t>(i));
            commands.push_back({"SET", "pendrel:lobby:" + id, LobbyText(self, i), "EX", "3600"});
        }
        admin.RunAll(commands);
    }
}

RedisConnection& Admin()
{
    static RedisConnection admin;
    RedisAddress address;
    if (!admin.IsUp() && ParseRedisAddress(GetHomes().server.AdminUrl().c_str(), address))
        admin.Open(address);
    return admin;
}

// Owners renew their lobbies every two seconds: the bench renews them all
// now, the ten that match a moment later than the rest.
void RenewServerLobbies()
{
    RedisConnection& admin = Admin();
    const RedisReply time = admin.Run({"TIME"});
    long long seconds = 0, micros = 0;
    if (!RedisIsArray(time.get(), 2) || !RedisInteger(time->element[0], seconds) ||
        !RedisInteger(time->element[1], micros))
        return;
    const long long now = seconds * 1000 + micros / 1000;
    for (int start = 0; start < kLobbies; start += 1000)
    {
        RedisCommand add = {"ZADD", "pendrel:lobbies"};
        for (int i = start; i < start + 1000; ++i)
        {
            add.push_back(std::to_string(i % 1000 == 7 ? now + 1 : now));
            add.push_back(std::to_string(kFirstLobbyId + 1000 + static_cast<uint64_t>(i)));
        }
        admin.Run(add);
    }
}

// Signs in on the wanted home, filling it on first use.
bool Use(int home)
{
    Homes& homes = GetHomes();
    if (homes.current == home)
        return true;
    PlatformShutdown();
    setenv("PENDREL_PLATFORM_USER", "bench", 1);
    setenv("PENDREL_PLATFORM_DIR", homes.folder.PathOf("platform").c_str(), 1);
    if (home == 1)
    {
        if (!homes.serverUp)
        {
            homes.folder.MakeFolder("server");
            homes.serverUp = homes.server.Start(PENDREL_SOURCE_DIR, homes.folder.PathOf("server"), {"bench"});
        }
        setenv("PENDREL_PLATFORM", homes.server.Url("bench").c_str(), 1);
    }
    else
        unsetenv("PENDREL_PLATFORM");
    if (!PlatformInit())
        return false;
    homes.current = home;
    if (!homes.filled[home])
    {
        home == 1 ? FillServer(SteamUser()->GetSteamID()) : FillFolder(SteamUser()->GetSteamID());
        homes.filled[home] = true;
    }
    return true;
}

// Signs in on the home the benchmark's argument names; false (the run skipped) when it cannot.
bool Started(benchmark::State& state)
{
    if (Use(static_cast<int>(state.range(0))))
        return true;
    state.SkipWithError("the storefront did not start");
    return false;
}

SteamLeaderboard_t BigBoard()
{
    return Await<LeaderboardFindResult_t>(
               SteamUserStats()->FindOrCreateLeaderboard("big", k_ELeaderboardSortMethodDescending,
                                                         k_ELeaderboardDisplayTypeNumeric))
        .m_hSteamLeaderboard;
}

void BM_UploadKeepBest(benchmark::State& state)
{
    if (!Started(state))
        return;
    const SteamLeaderboard_t board = BigBoard();
    int32_t score = 0;
    for (auto _ : state)
    {
        const auto uploaded = Await<LeaderboardScoreUploaded_t>(SteamUserStats()->UploadLeaderboardScore(
            board, k_ELeaderboardUploadScoreMethodKeepBest, score++ % 7, nullptr, 0));
        benchmark::DoNotOptimize(uploaded.m_nGlobalRankNew);
    }
}
BENCHMARK(BM_UploadKeepBest)->ArgName("server")->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadKeepBest)->ArgName("server")->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AroundUserDownload(benchmark::State& state)
{
    if (!Started(state))
        return;
    const SteamLeaderboard_t board = BigBoard();
    int32_t count = 0;
    for (auto _ : state)
    {
        count =
            Await<LeaderboardScoresDownloaded_t>(SteamUserStats()->DownloadLeaderboardEntries(
                                                     board, k_ELeaderboardDataRequestGlobalAroundUser, -5, 5))
                .m_cEntryCount;
        benchmark::DoNotOptimize(count);
    }
    if (count != 11)
        state.SkipWithError("the download did not hold 11 rows");
}
BENCHMARK(BM_AroundUserDownload)->ArgName("server")->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AroundUserDownload)->ArgName("server")->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ListAmongLobbies(benchmark::State& state)
{
    if (!Started(state))
        return;
    if (state.range(0) == 1)
        RenewServerLobbies();
    uint32_t found = 0;
    for (auto _ : state)
    {
        SteamMatchmaking()->AddRequestLobbyListStringFilter("gametype", "7", k_ELobbyComparisonEqual);
        found = Await<LobbyMatchList_t>(SteamMatchmaking()->RequestLobbyList()).m_nLobbiesMatching;
        benchmark::DoNotOptimize(found);
    }
    if (found != kLobbies / 1000)
        state.SkipWithError("the listing did not find the 10 matching lobbies");
}
BENCHMARK(BM_ListAmongLobbies)->ArgName("server")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAmongLobbies)->ArgName("server")->Arg(1)->Unit(benchmark::kMillisecond);

enum ServerState
{
    kQuiet,
    kHugeValues,
    kPaused,
};

// Four lobbies of 100 MB among the listed ones, as a player could write them.
void GrowHugeLobbies()
{
    RedisConnection& admin = Admin();
    for (uint64_t i = 0; i < 4; ++i)
    {
        const std::string key = "pendrel:lobby:" + std::to_string(kFirstLobbyId + 1000 + i * 1000 + 7);
        for (int attempt = 0; attempt < 5 && !admin.Run({"SETRANGE", key, std::to_string(100 << 20), "h"});
             ++attempt)
            admin.RetryNow();
    }
}

void BM_ListingFrame(benchmark::State& state)
{
    if (!Use(1))
    {
        state.SkipWithError("the storefront did not start");
        return;
    }
    RenewServerLobbies();
    if (state.range(0) == kHugeValues)
        GrowHugeLobbies();
    if (state.range(0) == kPaused)
        GetHomes().server.Pause();
    // The mean hides a stall: the worst frame is what a player sees.
    double worst = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        SteamMatchmaking()->AddRequestLobbyListStringFilter("gametype", "7", k_ELobbyComparisonEqual);
        benchmark::DoNotOptimize(
            Await<LobbyMatchList_t>(SteamMatchmaking()->RequestLobbyList()).m_nLobbiesMatching);
        worst = std::max(
            worst,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_ms"] = worst;
    if (state.range(0) == kPaused)
        GetHomes().server.Resume();
}
// A paused server is met again every two seconds, when the engine tries it again.
BENCHMARK(BM_ListingFrame)
    ->ArgName("state")
    ->Arg(kQuiet)
    ->Arg(kHugeValues)
    ->Arg(kPaused)
    ->MinTime(6.0)
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PlatformShutdown();
    benchmark::Shutdown();
    return 0;
}
