// The storefront's services on a Redis server the test starts: players sign
// in one after another in this process, each with its own account.

#include "online/PlatformServices.h"
#include "online/storefront/RedisConnection.h"
#include "online/storefront/SteamCallback.h"
#include "online/storefront/SteamInterfaces.h"
#include "online/storefront/SteamMatchmaking.h"
#include "online/storefront/SteamUserStats.h"
#include "online/storefront/Storefront.h"
#include "online/storefront/StorefrontStores.h"

#include "support/LogCapture.h"
#include "support/RedisServer.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Waits for one call result, pumping the callbacks.
template <class Result> struct Awaited
{
    Result result = {};
    bool done = false;
    bool ioFailure = false;
    void On(Result* value, bool failure)
    {
        result = *value;
        ioFailure = failure;
        done = true;
    }
};

template <class Result> Awaited<Result> Await(SteamAPICall_t call)
{
    Awaited<Result> awaited;
    CCallResult<Awaited<Result>, Result> receiver;
    receiver.Set(call, &awaited, &Awaited<Result>::On);
    for (int frame = 0; frame < 4 && !awaited.done; ++frame)
        SteamAPI_RunCallbacks();
    return awaited;
}

// Catches the broadcast callbacks of statistics.
struct StatsListener
{
    StatsListener() : stored(this, &StatsListener::OnStored) {}
    void OnStored(UserStatsStored_t* value) { results.push_back(value->m_eResult); }
    std::vector<int32_t> results;
    CCallback<StatsListener, UserStatsStored_t> stored;
};

std::vector<LeaderboardEntry_t> Download(SteamLeaderboard_t board, ELeaderboardDataRequest request, int first,
                                         int last, bool* failed = nullptr)
{
    const auto downloaded = Await<LeaderboardScoresDownloaded_t>(
        SteamUserStats()->DownloadLeaderboardEntries(board, request, first, last));
    if (failed)
        *failed = !downloaded.done || downloaded.ioFailure;
    std::vector<LeaderboardEntry_t> entries(static_cast<size_t>(downloaded.result.m_cEntryCount));
    for (int i = 0; i < downloaded.result.m_cEntryCount; ++i)
        SteamUserStats()->GetDownloadedLeaderboardEntry(downloaded.result.m_hSteamLeaderboardEntries, i,
                                                        &entries[static_cast<size_t>(i)], nullptr, 0);
    return entries;
}

SteamLeaderboard_t FindBoard(const char* name, ELeaderboardSortMethod sort)
{
    return Await<LeaderboardFindResult_t>(
               SteamUserStats()->FindOrCreateLeaderboard(name, sort, k_ELeaderboardDisplayTypeNumeric))
        .result.m_hSteamLeaderboard;
}

LeaderboardScoreUploaded_t
Upload(SteamLeaderboard_t board, int32_t score,
       ELeaderboardUploadScoreMethod method = k_ELeaderboardUploadScoreMethodKeepBest)
{
    return Await<LeaderboardScoreUploaded_t>(
               SteamUserStats()->UploadLeaderboardScore(board, method, score, nullptr, 0))
        .result;
}

class StorefrontServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start(PENDREL_SOURCE_DIR, dir.Path(), {"alice", "bob", "carol"}));
        unsetenv("PENDREL_PLATFORM_DIR");
        unsetenv("PENDREL_PLATFORM_ADDRESS");
    }
    void TearDown() override
    {
        PlatformShutdown();
        unsetenv("PENDREL_PLATFORM");
        unsetenv("PENDREL_PLATFORM_USER");
    }
    // Signs the player in with its own account, after whoever was signed in.
    bool SignIn(const std::string& player)
    {
        PlatformShutdown();
        setenv("PENDREL_PLATFORM", server.Url(player).c_str(), 1);
        setenv("PENDREL_PLATFORM_USER", player.c_str(), 1);
        return PlatformInit();
    }
    // Opens a connection of the player's own account straight to the server.
    void OpenAccount(RedisConnection& connection, const std::string& player)
    {
        RedisAddress address;
        EXPECT_TRUE(ParseRedisAddress(server.Url(player).c_str(), address));
        EXPECT_TRUE(connection.Open(address));
    }

    TempDir dir;
    RedisServer server;
};
} // namespace

TEST(RedisAddressTest, ParsesTheAddressForms)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* user;
        const char* password;
        const char* host;
        int port;
        int database;
    };
    const Case cases[] = {
        {"redis://10.0.0.5:6379", true, "", "", "10.0.0.5", 6379, 0},
        {"redis://ann:s3:cret@host.lan:7000/3", true, "ann", "s3:cret", "host.lan", 7000, 3},
        {"redis://host:0", false, "", "", "", 0, 0},
        {"redis://host:70000", false, "", "", "", 0, 0},
        {"redis://host", false, "", "", "", 0, 0},
        {"redis://host:6379/16", false, "", "", "", 0, 0},
        {"redis://:pw@host:6379", false, "", "", "", 0, 0},
        {"http://host:6379", false, "", "", "", 0, 0},
    };
    for (const Case& c : cases)
    {
        RedisAddress address;
        ASSERT_EQ(ParseRedisAddress(c.text, address), c.valid) << c.text;
        if (!c.valid)
            continue;
        EXPECT_EQ(address.user, c.user);
        EXPECT_EQ(address.password, c.password);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.database, c.database);
    }
}

TEST_F(StorefrontServerTest, WithoutAServerThePlatformIsDown)
{
    LogCapture log;
    server.Kill();
    EXPECT_FALSE(SignIn("alice"));
    EXPECT_FALSE(PlatformIsUp());
    EXPECT_NE(log.Text().find("Pendrel Platform is down"), std::string::npos) << log.Text();
}

// A wait that is no number of milliseconds is named in the log, and the
// engine signs in with its own wait.
TEST_F(StorefrontServerTest, AWaitThatIsNoNumberOfMillisecondsIsReported)
{
    for (const char* wait : {"soon", "0", "-5", "12ms", "60001"})
    {
        LogCapture log;
        setenv("PENDREL_PLATFORM_WAIT", wait, 1);
        EXPECT_TRUE(SignIn("alice")) << wait;
        EXPECT_NE(log.Text().find("PENDREL_PLATFORM_WAIT is not a number of milliseconds"), std::string::npos)
            << wait << ": " << log.Text();
    }
    LogCapture log;
    setenv("PENDREL_PLATFORM_WAIT", "250", 1);
    EXPECT_TRUE(SignIn("alice"));
    EXPECT_EQ(log.Text().find("PENDREL_PLATFORM_WAIT"), std::string::npos) << log.Text();
}

TEST_F(StorefrontServerTest, AnAccountSignsInOnlyAsItsOwnPlayer)
{
    LogCapture log;
    setenv("PENDREL_PLATFORM", server.Url("bob").c_str(), 1);
    setenv("PENDREL_PLATFORM_USER", "alice", 1);
    EXPECT_FALSE(PlatformInit());
    EXPECT_NE(log.Text().find("refused"), std::string::npos) << log.Text();
    ASSERT_TRUE(SignIn("alice"));
    const uint64_t alice = SteamUser()->GetSteamID();
    ASSERT_TRUE(SignIn("bob"));
    EXPECT_NE(SteamUser()->GetSteamID(), alice);
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(alice), "alice");
    ASSERT_TRUE(SignIn("alice"));
    EXPECT_EQ(SteamUser()->GetSteamID(), alice) << "a player keeps its id";
}

TEST_F(StorefrontServerTest, StatisticsAndAchievementsComeBackInTheNextSession)
{
    ASSERT_TRUE(SignIn("alice"));
    StatsListener listener;
    EXPECT_TRUE(SteamUserStats()->SetStat("kills", 12));
    EXPECT_TRUE(SteamUserStats()->SetStat("accuracy", 0.75f));
    EXPECT_TRUE(SteamUserStats()->SetAchievement("FIRST_WIN"));
    EXPECT_TRUE(SteamUserStats()->StoreStats());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.results, std::vector<int32_t>{k_EResultOK});

    ASSERT_TRUE(SignIn("bob"));
    int32_t kills = -1;
    bool achieved = true;
    EXPECT_TRUE(SteamUserStats()->GetStat("kills", &kills));
    EXPECT_TRUE(SteamUserStats()->GetAchievement("FIRST_WIN", &achieved));
    EXPECT_EQ(kills, 0);
    EXPECT_FALSE(achieved);

    ASSERT_TRUE(SignIn("alice"));
    float accuracy = 0;
    EXPECT_TRUE(SteamUserStats()->GetStat("kills", &kills));
    EXPECT_TRUE(SteamUserStats()->GetStat("accuracy", &accuracy));
    EXPECT_TRUE(SteamUserStats()->GetAchievement("FIRST_WIN", &achieved));
    EXPECT_EQ(kills, 12);
    EXPECT_FLOAT_EQ(accuracy, 0.75f);
    EXPECT_TRUE(achieved);
}

TEST_F(StorefrontServerTest, LeaderboardsKeepTheBestAndAnswerTheThreeDownloads)
{
    const struct
    {
        const char* player;
        int32_t score;
    } uploads[] = {{"alice", 300}, {"bob", 500}, {"carol", 300}};
    uint64_t ids[3] = {};
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(SignIn(uploads[i].player));
        ids[i] = SteamUser()->GetSteamID();
        const SteamLeaderboard_t board = FindBoard("laps", k_ELeaderboardSortMethodDescending);
        ASSERT_NE(board, 0u);
        EXPECT_EQ(Upload(board, uploads[i].score).m_bSuccess, 1);
    }
    // carol reached 300 after alice: alice keeps the better rank.
    const LeaderboardScoreUploaded_t worse =
        Upload(FindBoard("laps", k_ELeaderboardSortMethodDescending), 100);
    EXPECT_EQ(worse.m_bSuccess, 1);
    EXPECT_EQ(worse.m_bScoreChanged, 0);
    EXPECT_EQ(worse.m_nGlobalRankNew, 3);

    ASSERT_TRUE(SignIn("alice"));
    const SteamLeaderboard_t board = FindBoard("laps", k_ELeaderboardSortMethodAscending);
    EXPECT_EQ(SteamUserStats()->GetLeaderboardEntryCount(board), 3);
    const std::vector<LeaderboardEntry_t> global = Download(board, k_ELeaderboardDataRequestGlobal, 1, 10);
    ASSERT_EQ(global.size(), 3u);
    const uint64_t order[3] = {ids[1], ids[0], ids[2]};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(global[i].m_steamIDUser, order[i]) << i;
        EXPECT_EQ(global[i].m_nGlobalRank, static_cast<int32_t>(i + 1));
    }
    EXPECT_EQ(global[0].m_nScore, 500);
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(ids[1]), "bob");

    const std::vector<LeaderboardEntry_t> around =
        Download(board, k_ELeaderboardDataRequestGlobalAroundUser, 0, 1);
    ASSERT_EQ(around.size(), 2u);
    EXPECT_EQ(around[0].m_steamIDUser, ids[0]);
    EXPECT_EQ(around[0].m_nGlobalRank, 2);
    EXPECT_EQ(around[1].m_steamIDUser, ids[2]);

    const std::vector<LeaderboardEntry_t> friends = Download(board, k_ELeaderboardDataRequestFriends, 0, 0);
    ASSERT_EQ(friends.size(), 3u);
    EXPECT_EQ(friends[0].m_nGlobalRank, 1);
    EXPECT_EQ(friends[2].m_steamIDUser, ids[2]);

    const LeaderboardScoreUploaded_t better = Upload(board, 900);
    EXPECT_EQ(better.m_bScoreChanged, 1);
    EXPECT_EQ(better.m_nGlobalRankPrevious, 2);
    EXPECT_EQ(better.m_nGlobalRankNew, 1);
    EXPECT_EQ(Upload(board, 10, k_ELeaderboardUploadScoreMethodForceUpdate).m_nGlobalRankNew, 3);
}

TEST_F(StorefrontServerTest, CloudFilesAreEachPlayersOwn)
{
    ASSERT_TRUE(SignIn("alice"));
    const std::string save = "alice's save";
    EXPECT_TRUE(
        SteamRemoteStorage()->FileWrite("saves/slot1", save.data(), static_cast<int32_t>(save.size())));
    EXPECT_FALSE(SteamRemoteStorage()->FileWrite("../escape", "x", 1));
    ASSERT_TRUE(SignIn("bob"));
    EXPECT_FALSE(SteamRemoteStorage()->FileExists("saves/slot1"));
    EXPECT_TRUE(SteamRemoteStorage()->FileWrite("saves/slot1", "bob", 3));
    ASSERT_TRUE(SignIn("alice"));
    char bytes[64] = {};
    EXPECT_EQ(SteamRemoteStorage()->GetFileSize("saves/slot1"), static_cast<int32_t>(save.size()));
    EXPECT_EQ(SteamRemoteStorage()->FileRead("saves/slot1", bytes, sizeof bytes),
              static_cast<int32_t>(save.size()));
    EXPECT_EQ(std::string(bytes), save);
}

TEST_F(StorefrontServerTest, AnAccountCannotWriteAnotherPlayersKeys)
{
    ASSERT_TRUE(SignIn("alice"));
    EXPECT_TRUE(SteamRemoteStorage()->FileWrite("slot", "mine", 4));
    PlatformShutdown();
    LogCapture log;
    RedisConnection bob;
    OpenAccount(bob, "bob");
    for (const char* key :
         {"pendrel:user:alice:cloud", "pendrel:user:alice:stats", "pendrel:user:alice:record"})
        EXPECT_EQ(bob.Run({"HSET", key, "slot", "bob's"}), nullptr) << key;
    EXPECT_EQ(bob.Run({"DEL", "pendrel:user:alice:cloud"}), nullptr);
    EXPECT_EQ(bob.Run({"HSET", "pendrel:ids", "76561197960265729", "bob"}), nullptr);
    EXPECT_NE(log.Text().find("NOPERM"), std::string::npos) << log.Text();
    // Shared: leaderboards and lobbies.
    EXPECT_NE(bob.Run({"ZADD", "pendrel:board:scores:laps", "1", "2"}), nullptr);
    EXPECT_NE(bob.Run({"SET", "pendrel:lobby:1", "type\t2"}), nullptr);
    ASSERT_TRUE(SignIn("alice"));
    char bytes[8] = {};
    EXPECT_EQ(SteamRemoteStorage()->FileRead("slot", bytes, sizeof bytes), 4);
    EXPECT_STREQ(bytes, "mine");
}

TEST_F(StorefrontServerTest, ALostServerFailsCallsAndKeepsWhatItAcknowledged)
{
    ASSERT_TRUE(SignIn("alice"));
    StatsListener listener;
    const SteamLeaderboard_t board = FindBoard("laps", k_ELeaderboardSortMethodDescending);
    ASSERT_EQ(Upload(board, 40).m_bSuccess, 1);
    EXPECT_TRUE(SteamUserStats()->SetStat("kills", 7));
    EXPECT_TRUE(SteamUserStats()->StoreStats());
    EXPECT_TRUE(SteamRemoteStorage()->FileWrite("slot", "kept", 4));

    LogCapture log;
    server.Kill();
    EXPECT_TRUE(SteamUserStats()->SetStat("kills", 8));
    EXPECT_TRUE(SteamUserStats()->StoreStats());
    EXPECT_FALSE(SteamRemoteStorage()->FileWrite("slot", "lost", 4));
    EXPECT_EQ(Upload(board, 90).m_bSuccess, 0);
    bool failed = false;
    EXPECT_TRUE(Download(board, k_ELeaderboardDataRequestGlobal, 1, 10, &failed).empty());
    EXPECT_TRUE(failed);
    const auto created = Await<LobbyCreated_t>(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4));
    EXPECT_EQ(created.result.m_eResult, k_EResultFail);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.results, (std::vector<int32_t>{k_EResultOK, k_EResultFail}));
    EXPECT_NE(log.Text().find("lost its server"), std::string::npos) << log.Text();

    ASSERT_TRUE(server.Restart());
    PlatformShutdown();
    ASSERT_TRUE(SignIn("alice"));
    int32_t kills = 0;
    EXPECT_TRUE(SteamUserStats()->GetStat("kills", &kills));
    EXPECT_EQ(kills, 7);
    char bytes[8] = {};
    EXPECT_EQ(SteamRemoteStorage()->FileRead("slot", bytes, sizeof bytes), 4);
    EXPECT_STREQ(bytes, "kept");
    const std::vector<LeaderboardEntry_t> global = Download(
        FindBoard("laps", k_ELeaderboardSortMethodDescending), k_ELeaderboardDataRequestGlobal, 1, 10);
    ASSERT_EQ(global.size(), 1u) << dir.ReadFile("redis.log");
    EXPECT_EQ(global[0].m_nScore, 40);
}

// A lobby's key lives ten seconds on the server and its owner renews it: one
// that lapsed (a longer outage, or a server that lost it) is made again from
// the owner's last reading, and only by its owner.
struct LapsedLobbyCase
{
    const char* name;
    bool ownerMoved; // the lobby names another owner before it lapses
};

class LapsedLobbyTest : public StorefrontServerTest, public ::testing::WithParamInterface<LapsedLobbyCase>
{
};

// Catches the lobby's member changes.
struct LapsedLobbyMembers
{
    LapsedLobbyMembers() : update(this, &LapsedLobbyMembers::OnUpdate) {}
    void OnUpdate(LobbyChatUpdate_t* value) { changes.push_back(value->m_rgfChatMemberStateChange); }
    std::vector<uint32_t> changes;
    CCallback<LapsedLobbyMembers, LobbyChatUpdate_t> update;
};

TEST_P(LapsedLobbyTest, OnlyItsOwnerMakesItAgainAsItWas)
{
    ASSERT_TRUE(SignIn("bob"));
    const uint64_t bob = SteamUser()->GetSteamID();
    ASSERT_TRUE(SignIn("alice"));
    const uint64_t alice = SteamUser()->GetSteamID();
    const auto created = Await<LobbyCreated_t>(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4));
    ASSERT_EQ(created.result.m_eResult, k_EResultOK);
    const uint64_t lobby = created.result.m_ulSteamIDLobby;
    ASSERT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "gametype", "7"));
    const std::string key = "pendrel:lobby:" + std::to_string(lobby);

    RedisConnection admin;
    RedisAddress address;
    ASSERT_TRUE(ParseRedisAddress(server.AdminUrl().c_str(), address));
    ASSERT_TRUE(admin.Open(address));
    const auto text = [&]
    {
        std::string found;
        return RedisText(admin.Run({"GET", key}).get(), 4096, found) ? found : std::string();
    };
    // 100 frames of 20 ms: twenty of the lobbies' pumps
    const auto pumpUntil = [](const std::function<bool()>& done)
    {
        for (int i = 0; i < 100 && !done(); ++i)
        {
            SteamAPI_RunCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    };
    const auto never = [] { return false; };
    const std::string before = text();
    ASSERT_NE(before.find("key\tgametype\t7\n"), std::string::npos) << before;
    if (GetParam().ownerMoved)
    {
        std::string moved = before;
        const std::string owner = "owner\t" + std::to_string(alice);
        moved.replace(moved.find(owner), owner.size(), "owner\t" + std::to_string(bob));
        ASSERT_NE(admin.Run({"SET", key, moved, "EX", "10"}), nullptr);
        pumpUntil(never); // alice reads it
    }
    else
    {
        SteamAPI_RunCallbacks();
    }

    LogCapture log;
    LapsedLobbyMembers members;
    ASSERT_NE(admin.Run({"DEL", key}), nullptr);
    if (GetParam().ownerMoved)
    {
        EXPECT_FALSE(pumpUntil([&] { return !text().empty(); })) << text();
        return;
    }
    ASSERT_TRUE(pumpUntil([&] { return !text().empty(); }));
    EXPECT_EQ(text(), before);
    long long listed = 0;
    // the lobby index holds each lobby with the time it was renewed
    EXPECT_TRUE(RedisInteger(admin.Run({"ZSCORE", "pendrel:lobbies", std::to_string(lobby)}).get(), listed));
    EXPECT_GT(listed, 0);
    long long seconds = 0;
    EXPECT_TRUE(RedisInteger(admin.Run({"TTL", key}).get(), seconds));
    EXPECT_GT(seconds, 0) << "it still lapses when nobody renews it";
    EXPECT_NE(log.Text().find("made lobby " + std::to_string(lobby) + " again"), std::string::npos)
        << log.Text();
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(members.changes.empty()) << "the owner saw nobody leave";
}

INSTANTIATE_TEST_SUITE_P(Lobbies, LapsedLobbyTest,
                         ::testing::Values(LapsedLobbyCase{"OwnedByThePlayer", false},
                                           LapsedLobbyCase{"OwnedByAnother", true}),
                         [](const ::testing::TestParamInfo<LapsedLobbyCase>& info)
                         { return info.param.name; });

// Every account may claim unclaimed ids in the shared id table: a newcomer's
// id is only one its own claim made, and an id whose claim and record name
// different players resolves to nobody, so no peer sends there.
TEST_F(StorefrontServerTest, AnIdAnotherPlayerClaimedIsNeverANewcomersIdentity)
{
    ASSERT_TRUE(SignIn("bob"));
    const uint64_t bob = SteamUser()->GetSteamID();
    PlatformShutdown();
    RedisConnection squatter;
    OpenAccount(squatter, "bob");
    for (uint64_t id = bob + 1; id <= bob + 4; ++id)
        ASSERT_NE(squatter.Run({"HSETNX", "pendrel:ids", std::to_string(id), "bob"}), nullptr);

    ASSERT_TRUE(SignIn("alice"));
    const uint64_t alice = SteamUser()->GetSteamID();
    ASSERT_TRUE(SignIn("carol"));
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(alice), "alice");
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(bob + 1), "") << "bob's record does not hold that id";

    // A record that holds an id claimed by another (as one taken before the
    // claims were checked) gets a new id.
    RedisConnection admin;
    RedisAddress address;
    ASSERT_TRUE(ParseRedisAddress(server.AdminUrl().c_str(), address));
    ASSERT_TRUE(admin.Open(address));
    PlatformShutdown();
    ASSERT_NE(admin.Run({"HSET", "pendrel:user:alice:record", "id", std::to_string(bob + 2)}), nullptr);
    LogCapture log;
    ASSERT_TRUE(SignIn("alice"));
    const uint64_t again = SteamUser()->GetSteamID();
    EXPECT_NE(again, bob + 2);
    EXPECT_NE(log.Text().find("names another player"), std::string::npos) << log.Text();
    ASSERT_TRUE(SignIn("carol"));
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(again), "alice");
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(bob + 2), "");
}

// A record id that is not a number is the administrator's to mend: the
// sign-in is refused with one line naming the key, and the record is kept.
TEST_F(StorefrontServerTest, ARecordIdThatIsNoIdIsRefusedWithALine)
{
    ASSERT_TRUE(SignIn("alice"));
    PlatformShutdown();
    RedisConnection alice;
    OpenAccount(alice, "alice");
    for (const char* bad : {"abc", "-5", "12abc", "0"})
    {
        SCOPED_TRACE(bad);
        ASSERT_NE(alice.Run({"HSET", "pendrel:user:alice:record", "id", bad}), nullptr);
        LogCapture log;
        EXPECT_FALSE(SignIn("alice"));
        EXPECT_NE(log.Text().find("pendrel:user:alice:record is not an id"), std::string::npos) << log.Text();
        std::string kept;
        EXPECT_TRUE(RedisText(alice.Run({"HGET", "pendrel:user:alice:record", "id"}).get(), 16, kept));
        EXPECT_EQ(kept, bad);
    }
}

namespace
{
// Lobbies other players' engines keep, written straight to the server with
// the administrator's account, and junk any account may add beside them.
class SharedLobbiesTest : public StorefrontServerTest
{
protected:
    void SetUp() override
    {
        StorefrontServerTest::SetUp();
        RedisAddress address;
        ASSERT_TRUE(ParseRedisAddress(server.AdminUrl().c_str(), address));
        ASSERT_TRUE(admin.Open(address));
        // The lobby index is of the engine's own kind: one lobby made and left shows it.
        ASSERT_TRUE(SignIn("carol"));
        carol = SteamUser()->GetSteamID();
        const auto created = Await<LobbyCreated_t>(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4));
        ASSERT_EQ(created.result.m_eResult, k_EResultOK);
        RedisText(admin.Run({"TYPE", "pendrel:lobbies"}).get(), 16, indexType);
        PlatformShutdown();
        ASSERT_TRUE(indexType == "set" || indexType == "zset") << indexType;
    }

    // Adds ids to the index as a player would, the sorted set's at the
    // given age in milliseconds.
    void Index(RedisConnection& account, const std::vector<std::string>& ids, long long ageMilliseconds = 0)
    {
        const RedisReply time = admin.Run({"TIME"});
        long long seconds = 0, micros = 0;
        ASSERT_TRUE(RedisIsArray(time.get(), 2));
        ASSERT_TRUE(RedisInteger(time->element[0], seconds) && RedisInteger(time->element[1], micros));
        const std::string score = std::to_string(seconds * 1000 + micros / 1000 - ageMilliseconds);
        for (size_t start = 0; start < ids.size(); start += 1000)
        {
            RedisCommand add = {indexType == "set" ? "SADD" : "ZADD", "pendrel:lobbies"};
            for (size_t i = start; i < ids.size() && i < start + 1000; ++i)
            {
                if (indexType == "zset")
                    add.push_back(score);
                add.push_back(ids[i]);
            }
            ASSERT_NE(account.Run(add), nullptr);
        }
    }

    // carol's open public lobby, as her running engine keeps it.
    std::string MakeCarolsLobby(uint64_t lobby)
    {
        const std::string id = std::to_string(lobby), member = std::to_string(carol);
        const std::string text =
            "type\t2\njoinable\t1\nlimit\t4\nowner\t" + member + "\nmember\t" + member + "\tcarol\n";
        EXPECT_NE(admin.Run({"SET", "pendrel:lobby:" + id, text, "EX", "60"}), nullptr);
        EXPECT_NE(admin.Run({"SET", "pendrel:user:carol:live", "x", "EX", "60"}), nullptr);
        Index(admin, {id});
        return id;
    }

    std::vector<uint64_t> List()
    {
        std::vector<uint64_t> found;
        const auto listed = Await<LobbyMatchList_t>(SteamMatchmaking()->RequestLobbyList());
        EXPECT_TRUE(listed.done);
        for (uint32_t i = 0; i < listed.result.m_nLobbiesMatching; ++i)
            found.push_back(SteamMatchmaking()->GetLobbyByIndex(static_cast<int>(i)));
        return found;
    }

    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    static constexpr uint64_t kFirstLobby = 109775240917663744ull;
    RedisConnection admin;
    std::string indexType;
    uint64_t carol = 0;
};

// Catches the invitations the storefront accepts.
struct InviteListener
{
    InviteListener() : requested(this, &InviteListener::OnRequest) {}
    void OnRequest(GameLobbyJoinRequested_t* value) { lobbies.push_back(value->m_steamIDLobby); }
    std::vector<uint64_t> lobbies;
    CCallback<InviteListener, GameLobbyJoinRequested_t> requested;
};
} // namespace

// 101,000 ids that name no lobby, added by a player: the listing still finds
// the open lobby, drops junk as it reads it, and says so in one line.
TEST_F(SharedLobbiesTest, JunkIdsInTheIndexHideNoLobby)
{
    const std::string lobby = MakeCarolsLobby(kFirstLobby + 7);
    RedisConnection bob;
    OpenAccount(bob, "bob");
    std::vector<std::string> junk;
    for (uint64_t i = 0; i < 101000; ++i)
        junk.push_back(std::to_string(kFirstLobby + 1000000000ull + i));
    Index(bob, junk, 3000);
    ASSERT_TRUE(SignIn("alice"));
    LogCapture log;
    EXPECT_EQ(List(), std::vector<uint64_t>{std::stoull(lobby)});
    EXPECT_EQ(List(), std::vector<uint64_t>{std::stoull(lobby)});
    long long left = 0;
    EXPECT_TRUE(
        RedisInteger(admin.Run({indexType == "set" ? "SCARD" : "ZCARD", "pendrel:lobbies"}).get(), left));
    EXPECT_LT(left, 101000) << "the junk read is dropped";
    EXPECT_GE(Count(log.Text(), "named no lobby from pendrel:lobbies"), 1u) << log.Text();
    EXPECT_LE(Count(log.Text(), "named no lobby from pendrel:lobbies"), 2u) << "one line a listing";
}

// A player may overwrite a shared lobby with anything: garbage and a 10 MB
// value are each refused with one line however often they are met, and are
// not listed.
TEST_F(SharedLobbiesTest, GarbageAndHugeLobbiesAreRefusedOnceAndNotListed)
{
    const std::string good = MakeCarolsLobby(kFirstLobby + 1);
    const std::string garbage = MakeCarolsLobby(kFirstLobby + 2), huge = MakeCarolsLobby(kFirstLobby + 3);
    RedisConnection bob;
    OpenAccount(bob, "bob");
    ASSERT_NE(bob.Run({"SET", "pendrel:lobby:" + garbage, std::string("\x01\xff garbage\nmember\tx\n", 20)}),
              nullptr);
    ASSERT_NE(bob.Run({"SET", "pendrel:lobby:" + huge, std::string(10 * 1024 * 1024, 'm')}), nullptr);
    ASSERT_TRUE(SignIn("alice"));
    LogCapture log;
    for (int listing = 0; listing < 3; ++listing)
        EXPECT_EQ(List(), std::vector<uint64_t>{std::stoull(good)});
    EXPECT_EQ(Count(log.Text(), "refused lobby " + garbage), 1u) << log.Text();
    EXPECT_EQ(Count(log.Text(), "refused lobby " + huge), 1u) << log.Text();
    EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(std::stoull(huge)), 0);
}

// Any player may push invitations: only one to a lobby that exists, from
// one of its members, is taken; the rest are refused with a line.
TEST_F(SharedLobbiesTest, OnlyAnInvitationFromAMemberOfALiveLobbyCounts)
{
    const std::string lobby = MakeCarolsLobby(kFirstLobby + 4);
    ASSERT_TRUE(SignIn("bob"));
    const std::string bob = std::to_string(SteamUser()->GetSteamID());
    PlatformShutdown();
    RedisConnection account;
    OpenAccount(account, "bob");
    const std::string carolId = std::to_string(carol);
    for (const std::string& invite : std::vector<std::string>{
             "-1 " + carolId, "abc def", std::to_string(kFirstLobby + 99) + " " + carolId, lobby + " " + bob,
             lobby + " -" + carolId, lobby + " " + carolId})
        ASSERT_NE(account.Run({"RPUSH", "pendrel:invite:alice", invite}), nullptr);
    LogCapture log;
    ASSERT_TRUE(SignIn("alice"));
    InviteListener listener;
    SteamAPI_RunCallbacks();
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.lobbies, std::vector<uint64_t>{std::stoull(lobby)});
    EXPECT_NE(log.Text().find("refused 5 invitations"), std::string::npos) << log.Text();
}

// A loaded machine may take longer over a big value than the connection waits:
// the server does the work all the same, so a command that takes effect once is tried again.
namespace
{
bool RunPatiently(RedisConnection& connection, const RedisCommand& command)
{
    for (int attempt = 0; attempt < 5; ++attempt, connection.RetryNow())
        if (connection.Run(command) != nullptr)
            return true;
    return false;
}
} // namespace

// Values of 100 MB in lobbies, and of megabytes in an invitation and an id
// claim (keys any player writes), are refused before they are read whole, each with a line naming
// its key, and the server is never taken as lost.
TEST_F(SharedLobbiesTest, HundredMegabyteValuesAreRefusedWithoutLosingTheServer)
{
    const std::string good = MakeCarolsLobby(kFirstLobby + 1);
    RedisConnection bob;
    OpenAccount(bob, "bob");
    // The server grows a lobby to 100 MB from a short command.
    std::vector<std::string> hugeLobbies;
    for (uint64_t i = 2; i <= 5; ++i)
    {
        hugeLobbies.push_back(MakeCarolsLobby(kFirstLobby + i));
        ASSERT_TRUE(RunPatiently(
            bob, {"SETRANGE", "pendrel:lobby:" + hugeLobbies.back(), std::to_string(100 << 20), "h"}));
    }
    const std::string large(8 << 20, 'h');
    const std::string squatted = std::to_string(carol + 1000);
    ASSERT_TRUE(RunPatiently(bob, {"HSETNX", "pendrel:ids", squatted, large}));
    ASSERT_TRUE(RunPatiently(bob, {"RPUSH", "pendrel:invite:alice", large}));
    ASSERT_TRUE(SignIn("alice"));
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(List(), std::vector<uint64_t>{std::stoull(good)});
        SteamAPI_RunCallbacks();
    }
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(std::stoull(squatted)), "");
    for (const std::string& lobby : hugeLobbies)
        EXPECT_EQ(Count(log.Text(), "refused lobby " + lobby), 1u) << log.Text();
    EXPECT_NE(log.Text().find("pendrel:ids"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("pendrel:invite:alice"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("lost its server"), std::string::npos) << log.Text();
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(carol), "carol") << "the server still answers";
}

// While the server is paused, the getters of a listed lobby and of a joined
// one answer at once what was last read of them, not the failure of a read.
TEST_F(SharedLobbiesTest, APausedServerLeavesTheLobbyGettersTheirLastAnswers)
{
    const std::string listed = MakeCarolsLobby(kFirstLobby + 9), joined = MakeCarolsLobby(kFirstLobby + 10);
    for (const std::string& lobby : {listed, joined})
        ASSERT_NE(admin.Run({"APPEND", "pendrel:lobby:" + lobby, "key\tgametype\t7\n"}), nullptr);
    unsetenv("PENDREL_PLATFORM_WAIT");
    ASSERT_TRUE(SignIn("alice"));
    const uint64_t alice = SteamUser()->GetSteamID();
    ASSERT_EQ(List(), (std::vector<uint64_t>{std::stoull(listed), std::stoull(joined)}));
    const auto entered = Await<LobbyEnter_t>(SteamMatchmaking()->JoinLobby(std::stoull(joined)));
    ASSERT_EQ(entered.result.m_EChatRoomEnterResponse, k_EChatRoomEnterResponseSuccess);

    server.Pause();
    for (int frame = 0; frame < 3; ++frame)
    {
        // A listing the server does not answer finds it away.
        SteamAPI_RunCallbacks();
        SteamMatchmaking()->RequestLobbyList();
        for (const std::string& lobby : {listed, joined})
        {
            const uint64_t id = std::stoull(lobby);
            const int members = lobby == joined ? 2 : 1;
            SCOPED_TRACE(lobby == joined ? "joined" : "listed");
            EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(id, "gametype"), "7");
            EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(id), members);
            EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberByIndex(id, members - 1),
                      lobby == joined ? alice : carol);
            EXPECT_EQ(SteamMatchmaking()->GetLobbyOwner(id), carol);
            EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberLimit(id), 4);
        }
    }
    EXPECT_TRUE(StorefrontStoreIsDown()) << "the getters ran while the server was away";
    server.Resume();
}

// A paused server (SIGSTOP) holds no frame: a frame's calls wait a moment at
// most once, then fail at once, and the cloud load fails; once the server
// goes on, the engine reaches it again and lists its lobbies.
TEST_F(SharedLobbiesTest, APausedServerHoldsNoFrame)
{
    const std::string lobby = MakeCarolsLobby(kFirstLobby + 8);
    // The engine's own wait, not the patient one the other tests take.
    unsetenv("PENDREL_PLATFORM_WAIT");
    ASSERT_TRUE(SignIn("alice"));
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite("slot", "kept", 4));
    int32_t kills = -1;
    EXPECT_TRUE(SteamUserStats()->GetStat("kills", &kills));
    ASSERT_EQ(List(), std::vector<uint64_t>{std::stoull(lobby)});

    LogCapture log;
    server.Pause();
    using Clock = std::chrono::steady_clock;
    double worst = 0;
    int loaded = 0;
    // Past the connection's own timeout and one attempt to reconnect.
    for (const auto until = Clock::now() + std::chrono::milliseconds(3500); Clock::now() < until;)
    {
        const auto start = Clock::now();
        SteamAPI_RunCallbacks();
        SteamMatchmaking()->AddRequestLobbyListStringFilter("gametype", "7", k_ELobbyComparisonEqual);
        SteamMatchmaking()->RequestLobbyList();
        SteamMatchmaking()->GetLobbyData(std::stoull(lobby), "gametype");
        SteamUserStats()->GetStat("kills", &kills);
        char bytes[8] = {};
        loaded += SteamRemoteStorage()->FileRead("slot", bytes, sizeof bytes) > 0 ? 1 : 0;
        worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One frame waits the engine's short wait; a loaded machine may stretch
    // it, but nowhere near the connection's second.
    EXPECT_LT(worst, 400.0) << "a frame waited on the paused server";
    EXPECT_EQ(loaded, 0) << "the cloud load fails while the server is paused";

    server.Resume();
    bool listed = false;
    for (int frame = 0; frame < 500 && !listed; ++frame)
    {
        listed = List() == std::vector<uint64_t>{std::stoull(lobby)};
        if (!listed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(listed);
    EXPECT_NE(log.Text().find("lost its server"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("reached its server"), std::string::npos) << log.Text();
}
