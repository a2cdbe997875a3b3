/*
 * Tests the leaderboard stack at three levels: the board file routines on their own, the
 * storefront user-stats interface on top of them, and the CSteamLeaderboards object behind the
 * Leaderboards* script facade. The fixture works in a platform folder and keeps one board file per
 * board name under leaderboards/. Finds, downloads and uploads finish only as PlatformRunCallbacks
 * pumps frames, so most cases start a request and then pump until a done condition holds. Board
 * files are also written and posted to directly, to set up a known board or to check what an
 * upload left behind.
 */
#include "online/LeaderboardFacade.h"
#include "online/PlatformServices.h"
#include "online/SteamLeaderboards.h"
#include "online/storefront/SteamCallback.h"
#include "online/storefront/SteamInterfaces.h"
#include "online/storefront/SteamUserStats.h"
#include "online/storefront/StorefrontBoards.h"
#include "online/storefront/StorefrontUser.h"

#include "PlatformFolderTest.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
class LeaderboardsTest : public PlatformFolderTest
{
protected:
    LeaderboardsTest() : PlatformFolderTest("racer") {}

    // Each board is a file named after the board under the test folder's leaderboards/ directory.
    std::string BoardPath(const char* name) const { return dir.PathOf(std::string("leaderboards/") + name); }
    // Frames until the condition holds; everything completes within a few.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // The condition is checked before every pump, so one that already holds costs no
        // callbacks. It is checked one last time after the 50th frame.
        for (int frame = 0; frame < 50; ++frame)
        {
            if (done())
                return true;
            PlatformRunCallbacks();
        }
        return done();
    }
    // A board of `count` other users, scores 10, 20, 30, ...
    void WriteBoard(const char* name, int count)
    {
        // User ids start at 1000 and personas run user0, user1, and so on. For example, 30 entries
        // give scores 10 to 300.
        BoardFile board;
        for (int i = 0; i < count; ++i)
            board.entries.push_back(
                {10 * (i + 1), 1000 + static_cast<uint64_t>(i), "user" + std::to_string(i)});
        ASSERT_TRUE(dir.MakeFolder("leaderboards"));
        ASSERT_TRUE(BoardWrite(BoardPath(name).c_str(), board));
    }
    // Creates the facade's object, starts a find for name and pumps until it stops finding. The
    // object is returned even if the find never ends; that case is only recorded as a failure.
    CSteamLeaderboards& FoundBoard(const char* name)
    {
        LeaderboardsCreate();
        CSteamLeaderboards& object = *GetSteamLeaderboards();
        object.FindLeaderboard(name);
        EXPECT_TRUE(PumpUntil([&] { return !object.IsFinding(); }));
        return object;
    }
    // LeaderboardsWaitForAsync answers 1 while mode's work is still running. The result stays 1 if
    // 50 frames pass without another answer.
    int WaitForAsync(int mode)
    {
        int result = 1;
        PumpUntil([&] { return (result = LeaderboardsWaitForAsync(mode)) != 1; });
        return result;
    }
    // Scores come back in file order. A board that can't be read is recorded as a failure and
    // gives an empty list.
    std::vector<int32_t> Scores(const char* name)
    {
        BoardFile board;
        EXPECT_TRUE(BoardRead(BoardPath(name).c_str(), board));
        std::vector<int32_t> scores;
        for (const BoardEntry& entry : board.entries)
            scores.push_back(entry.score);
        return scores;
    }
};

struct PostCase
{
    // The cases show the two orders: sort 1 lists 30, 40, 50 (lowest first) and sort 2 lists 50,
    // 40, 30.
    int32_t sort;
    std::vector<std::pair<uint64_t, int32_t>> posts; // (user, score), keep best
    std::vector<std::pair<uint64_t, int32_t>> board; // best first
};

class BoardPostTest : public ::testing::TestWithParam<PostCase>
{
};
} // namespace

// Posts every (user, score) pair in turn, with persona "u" plus the id, then reads the file back
// and compares (user, score) rows in file order.
TEST_P(BoardPostTest, KeepsEachUsersBestInOrder)
{
    TempDir dir;
    const std::string path = dir.PathOf("board");
    ASSERT_TRUE(BoardCreate(path.c_str(), GetParam().sort));
    for (const auto& [user, score] : GetParam().posts)
    {
        BoardPostResult result;
        ASSERT_TRUE(
            BoardPostScore(path.c_str(), user, ("u" + std::to_string(user)).c_str(), score, true, result));
    }
    BoardFile board;
    ASSERT_TRUE(BoardRead(path.c_str(), board));
    std::vector<std::pair<uint64_t, int32_t>> got;
    for (const BoardEntry& entry : board.entries)
        got.push_back({entry.user, entry.score});
    EXPECT_EQ(got, GetParam().board);
}

// In the third case user 1 posts 50, 60 and 20. 60 is worse than 50 and is dropped; 20 is better
// and moves user 1 ahead of user 2's 30. The last case puts INT32_MIN and INT32_MAX on one board
// and expects them in plain order.
INSTANTIATE_TEST_SUITE_P(
    Boards, BoardPostTest,
    ::testing::Values(PostCase{1, {{1, 50}, {2, 30}, {3, 40}}, {{2, 30}, {3, 40}, {1, 50}}},
                      PostCase{2, {{1, 50}, {2, 30}, {3, 40}}, {{1, 50}, {3, 40}, {2, 30}}},
                      // a worse score leaves the best; a better one moves the user
                      PostCase{1, {{1, 50}, {2, 30}, {1, 60}, {1, 20}}, {{1, 20}, {2, 30}}},
                      // equal scores: who reached it first stays ahead
                      PostCase{1, {{1, 30}, {2, 30}, {3, 30}, {1, 30}}, {{1, 30}, {2, 30}, {3, 30}}},
                      PostCase{1, {{1, INT32_MIN}, {2, INT32_MAX}}, {{1, INT32_MIN}, {2, INT32_MAX}}}));

// After the header line, each line is score, user id and persona. Three lines are bad: "x" is not
// a number, user id 0 is refused, and 99999999999 is out of range for a score. Only ann and bob
// are kept, so bob is second.
TEST(BoardFileTest, DamagedLinesAreSkippedAndOthersRefused)
{
    TempDir dir;
    LogCapture log;
    ASSERT_TRUE(dir.WriteFile(
        "board", "board\t1\n5\t77\tann\nx\t1\tbad\n9\t0\tzero id\n99999999999\t2\tbig\n7\t78\tbob"));
    BoardFile board;
    ASSERT_TRUE(BoardRead(dir.PathOf("board").c_str(), board));
    ASSERT_EQ(board.entries.size(), 2u);
    EXPECT_EQ(board.entries[1].persona, "bob");
    EXPECT_TRUE(log.Contains("3 bad lines"));
    // A file without the header is refused, and so is a missing file.
    ASSERT_TRUE(dir.WriteFile("other", "not a board\n"));
    EXPECT_FALSE(BoardRead(dir.PathOf("other").c_str(), board));
    EXPECT_FALSE(BoardRead(dir.PathOf("missing").c_str(), board));
}

TEST(BoardFileTest, NamesAreFileNames)
{
    for (const char* name : {"1", "Level 12", "a.b"})
        EXPECT_TRUE(IsBoardName(name)) << name;
    // Empty names, dot names, path separators, a newline, and names of the ".lock" or "1.77-3.tmp"
    // forms cannot be board names.
    for (const char* name : {"", ".", "..", "a/b", "../1", "a\nb", "a\\b", "1.lock", "1.77-3.tmp"})
        EXPECT_FALSE(IsBoardName(name)) << name;
}

// Processes posting to one board at once keep every user's best.
TEST(BoardFileTest, ProcessesPostingAtOnceKeepEveryBest)
{
    TempDir dir;
    const std::string path = dir.PathOf("board");
    ASSERT_TRUE(BoardCreate(path.c_str(), 1));
    // Three processes each post 60 times across their own 10 users, so every user gets 6 posts
    // with scores drawn from 0 to 100000.
    constexpr int kProcesses = 3;
    constexpr int kUsersEach = 10;
    constexpr int kPostsEach = 60;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::map<uint64_t, int32_t> best;
    std::vector<pid_t> children;
    for (int process = 0; process < kProcesses; ++process)
    {
        // Each process has a fixed seed, and its posts are drawn in the parent before the fork.
        // That way the parent knows each user's best without hearing from the child.
        std::mt19937 random(100 + process);
        std::vector<std::pair<uint64_t, int32_t>> posts;
        for (int post = 0; post < kPostsEach; ++post)
        {
            // Process p covers users p*10+1 to p*10+10; for example, process 1's post 13 is user
            // 14.
            const uint64_t user = 1 + process * kUsersEach + static_cast<uint64_t>(post % kUsersEach);
            const int32_t score = std::uniform_int_distribution<int32_t>(0, 100000)(random);
            posts.push_back({user, score});
            // Sort 1 keeps the lowest score, so the expected best is each user's minimum.
            if (!best.count(user) || score < best[user])
                best[user] = score;
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The child closes its copy of the write end. Otherwise its own open copy would keep
            // read from ever seeing end of file.
            close(gate[1]);
            char released;
            // Every child starts when the parent closes the gate's other end.
            while (read(gate[0], &released, 1) > 0)
            {
            }
            bool ok = true;
            for (const auto& [user, score] : posts)
            {
                BoardPostResult result;
                ok = BoardPostScore(path.c_str(), user, "p", score, true, result) && ok;
            }
            // _exit ends the child without running atexit handlers or flushing the stdio buffers
            // it inherited from the parent.
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    // Closing the last write end makes every child's blocked read return 0, so all posts start
    // together.
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    BoardFile board;
    ASSERT_TRUE(BoardRead(path.c_str(), board));
    std::map<uint64_t, int32_t> kept;
    // Rows must run in non-decreasing score order, and each user's row must hold their lowest
    // score.
    for (size_t i = 0; i < board.entries.size(); ++i)
    {
        kept[board.entries[i].user] = board.entries[i].score;
        if (i > 0)
        {
            EXPECT_LE(board.entries[i - 1].score, board.entries[i].score);
        }
    }
    EXPECT_EQ(kept, best);
    // The map would merge duplicate rows for one user, so the size check confirms each user
    // appears exactly once.
    EXPECT_EQ(board.entries.size(), best.size());
}

TEST_F(LeaderboardsTest, OfflineEverythingAnswersItsOfflineValue)
{
    // With the platform switched off, PlatformInit fails and LeaderboardsCreate makes no object.
    setenv("PENDREL_PLATFORM", "off", 1);
    ASSERT_FALSE(PlatformInit());
    LeaderboardsCreate();
    EXPECT_EQ(GetSteamLeaderboards(), nullptr);
    int count = 7;
    LeaderboardRow rows[2];
    // Each facade call returns its fixed offline answer. GetEntries leaves count at the 7 it was
    // given, and recording a score writes no board file.
    EXPECT_EQ(LeaderboardsDownloadState(), -1);
    EXPECT_EQ(LeaderboardsEntryCount(), 0);
    EXPECT_EQ(LeaderboardsTotalScores(), 1);
    EXPECT_EQ(LeaderboardsGetEntries(0, 2, &count, rows, 1, 1), 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(LeaderboardsWaitForAsync(0), -1);
    EXPECT_EQ(LeaderboardsCheckIfOnline(), 3);
    LeaderboardsRecordScore(5, 0);
    LeaderboardsFindForLevel(0);
    EXPECT_FALSE(dir.Exists("leaderboards/1"));
}

TEST_F(LeaderboardsTest, FacadeFunctionsMakeTheObject)
{
    ASSERT_TRUE(PlatformInit());
    EXPECT_EQ(GetSteamLeaderboards(), nullptr);
    // A facade call makes the object when none exists. Level 4 is found as the board named "5",
    // and the find creates that board's file.
    LeaderboardsFindForLevel(4);
    ASSERT_NE(GetSteamLeaderboards(), nullptr);
    EXPECT_TRUE(PumpUntil([] { return !GetSteamLeaderboards()->IsFinding(); }));
    EXPECT_STREQ(SteamUserStats()->GetLeaderboardName(GetSteamLeaderboards()->CurrentBoard()), "5");
    EXPECT_TRUE(dir.Exists("leaderboards/5"));
}

// A download from a 1500-entry board keeps kMaxEntries rows, and the test expects that to be 1000.
// Row 999 is rank 1000 with score 10 × 1000 = 10000. Reading a row before the download is done
// fails, and so do indices -1, 1000 and 5000.
TEST_F(LeaderboardsTest, ADownloadOf1500EntriesKeeps1000)
{
    ASSERT_TRUE(PlatformInit());
    WriteBoard("1", 1500);
    CSteamLeaderboards& object = FoundBoard("1");
    EXPECT_EQ(object.GetTotalNumberOfScore(), 1500);
    ASSERT_TRUE(object.DownloadMyFriendsScores());
    LeaderboardRow row;
    EXPECT_FALSE(object.GetMyFriendsScores(0, row));
    ASSERT_TRUE(PumpUntil([&] { return object.IsDownloadScoresDone(kDownloadFriends); }));
    EXPECT_EQ(object.DownloadedCount(), CSteamLeaderboards::kMaxEntries);
    ASSERT_TRUE(object.GetMyFriendsScores(999, row));
    EXPECT_EQ(row.rank, 1000);
    EXPECT_EQ(row.score, 10000);
    EXPECT_STREQ(row.name, "user999");
    for (int index : {-1, 1000, 5000})
        EXPECT_FALSE(object.GetMyFriendsScores(index, row)) << index;
}

TEST_F(LeaderboardsTest, GlobalDownloadsTakeTheirRankRange)
{
    ASSERT_TRUE(PlatformInit());
    WriteBoard("1", 30);
    CSteamLeaderboards& object = FoundBoard("1");
    // 7 is not a download kind, so it never reports as done.
    EXPECT_FALSE(object.IsDownloadScoresDone(7));
    // Starting at rank 11, the request covers ranks 11 to 16 and comes back as 6 rows. The last
    // row's score is 10 × 16 = 160.
    ASSERT_TRUE(object.DownloadGlobalScores(11, 5));
    ASSERT_TRUE(PumpUntil([&] { return object.IsDownloadScoresDone(kDownloadGlobal); }));
    ASSERT_EQ(object.DownloadedCount(), 6);
    LeaderboardRow first, last;
    ASSERT_TRUE(object.GetGlobalScores(0, first));
    ASSERT_TRUE(object.GetGlobalScores(5, last));
    EXPECT_EQ(first.rank, 11);
    EXPECT_EQ(last.rank, 16);
    EXPECT_EQ(last.score, 160);
}

TEST_F(LeaderboardsTest, RankRangesBeyondTheIntRangeSaturate)
{
    ASSERT_TRUE(PlatformInit());
    WriteBoard("1", 30);
    CSteamLeaderboards& object = FoundBoard("1");
    // The end of this range lies past the int range. Instead of wrapping around to low ranks, the
    // download comes back empty.
    ASSERT_TRUE(object.DownloadGlobalScores(2147483647, 5));
    ASSERT_TRUE(PumpUntil([&] { return object.IsDownloadScoresDone(kDownloadGlobal); }));
    EXPECT_EQ(object.DownloadedCount(), 0);
    ASSERT_TRUE(object.DownloadMyScores(-2147483647 - 1, 2));
    ASSERT_TRUE(PumpUntil([&] { return object.IsDownloadScoresDone(kDownloadAroundUser); }));
}

// One storefront download's result, caught through the pump.
struct BoardDownloadCatcher
{
    void On(LeaderboardScoresDownloaded_t* value, bool failure)
    {
        result = *value;
        failed = failure;
        done = true;
    }
    LeaderboardScoresDownloaded_t result = {};
    bool failed = false;
    bool done = false;
};

struct StorefrontRangeCase
{
    ELeaderboardDataRequest request;
    int first;
    int last;
    int count;     // entries downloaded
    int firstRank; // of the first entry, when any
};

// The storefront takes any range a script passes on: ends that pass the int range around the player's
// own place, or before the first rank, are cut to the board instead of wrapping.
TEST_F(LeaderboardsTest, StorefrontRangesPastTheIntRangeAreCutToTheBoard)
{
    ASSERT_TRUE(PlatformInit());
    WriteBoard("1", 30);
    // The player between the tenth and eleventh: rank 11 of 31.
    BoardPostResult posted;
    // On a board of 10 to 300, lowest first, a score of 105 sits after the ten scores 10 to 100,
    // at rank 11 of 31.
    ASSERT_TRUE(BoardPostScore(BoardPath("1").c_str(), StorefrontUserId(), "racer", 105, true, posted));
    ASSERT_EQ(posted.rankNew, 11);
    const SteamLeaderboard_t board = FoundBoard("1").CurrentBoard();
    ASSERT_NE(board, 0u);
    // Around the user at rank 11, INT_MIN..INT_MAX gives all 31 rows from rank 1, INT_MIN..0 gives
    // ranks 1 to 11, and 1..INT_MAX gives ranks 12 to 31, which is 20 rows. For a global request,
    // INT_MIN..3 gives ranks 1 to 3 and 29..INT_MAX gives ranks 29 to 31. Two ranges that lie
    // wholly outside the board give nothing.
    const StorefrontRangeCase cases[] = {
        {k_ELeaderboardDataRequestGlobalAroundUser, INT_MAX, INT_MAX, 0, 0},
        {k_ELeaderboardDataRequestGlobalAroundUser, INT_MIN, INT_MAX, 31, 1},
        {k_ELeaderboardDataRequestGlobalAroundUser, INT_MIN, 0, 11, 1},
        {k_ELeaderboardDataRequestGlobalAroundUser, 1, INT_MAX, 20, 12},
        {k_ELeaderboardDataRequestGlobalAroundUser, INT_MIN, INT_MIN, 0, 0},
        {k_ELeaderboardDataRequestGlobal, INT_MIN, 3, 3, 1},
        {k_ELeaderboardDataRequestGlobal, INT_MIN, INT_MIN, 0, 0},
        {k_ELeaderboardDataRequestGlobal, 29, INT_MAX, 3, 29},
    };
    for (const StorefrontRangeCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.request) + ": " + std::to_string(c.first) + ".." +
                     std::to_string(c.last));
        BoardDownloadCatcher catcher;
        CCallResult<BoardDownloadCatcher, LeaderboardScoresDownloaded_t> receiver;
        receiver.Set(SteamUserStats()->DownloadLeaderboardEntries(board, c.request, c.first, c.last),
                     &catcher, &BoardDownloadCatcher::On);
        ASSERT_TRUE(PumpUntil([&] { return catcher.done; }));
        EXPECT_FALSE(catcher.failed);
        ASSERT_EQ(catcher.result.m_cEntryCount, c.count);
        LeaderboardEntry_t entry{};
        if (c.count > 0)
        {
            ASSERT_TRUE(SteamUserStats()->GetDownloadedLeaderboardEntry(
                catcher.result.m_hSteamLeaderboardEntries, 0, &entry, nullptr, 0));
            EXPECT_EQ(entry.m_nGlobalRank, c.firstRank);
        }
    }
}

TEST_F(LeaderboardsTest, ABlockOf101RowsFillsATableOf100)
{
    ASSERT_TRUE(PlatformInit());
    WriteBoard("1", 150);
    LeaderboardsCreate();
    // Pumps all 50 frames so that any work started by creation has settled before the first facade
    // call.
    PumpUntil([] { return false; });
    int count = 0;
    std::vector<LeaderboardRow> rows(100);
    // The first call starts a download and answers 1. Waiting on mode 0 ends with 101 rows
    // downloaded, and the second call then fills exactly the 100 rows the table holds; row 99 is
    // rank 100 with score 1000.
    ASSERT_EQ(LeaderboardsGetEntries(0, 100, &count, rows.data(), 0, 1), 1);
    ASSERT_EQ(WaitForAsync(0), 0);
    EXPECT_EQ(GetSteamLeaderboards()->DownloadedCount(), 101);
    ASSERT_EQ(LeaderboardsGetEntries(0, 100, &count, rows.data(), 1, 1), 1);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(rows[99].rank, 100);
    EXPECT_EQ(rows[99].score, 1000);
    EXPECT_EQ(LeaderboardsTotalScores(), 150);
}

TEST_F(LeaderboardsTest, DownloadStateAlternatesAndAsksForThePlayersPlace)
{
    ASSERT_TRUE(PlatformInit());
    WriteBoard("1", 5);
    CSteamLeaderboards& object = FoundBoard("1");
    // Before any download the state reads 1 and then -1 on the next call, and no entries are
    // counted.
    EXPECT_EQ(LeaderboardsDownloadState(), 1);
    EXPECT_EQ(LeaderboardsDownloadState(), -1);
    EXPECT_EQ(LeaderboardsEntryCount(), 0);
    // Once the player is on the board, the around-user download tells its place.
    BoardPostResult posted;
    // Score 25 joins 10, 20, 30, 40 and 50 at rank 3. A request for two places on each side of
    // rank 3 then downloads ranks 1 to 5, which is 5 rows; the entry count reads 3, the player's
    // place, and row 2 is the player.
    ASSERT_TRUE(BoardPostScore(BoardPath("1").c_str(), SteamUser()->GetSteamID(), "racer", 25, true, posted));
    ASSERT_TRUE(object.DownloadMyScores(2, 2));
    EXPECT_EQ(LeaderboardsDownloadState(), 1);
    ASSERT_TRUE(PumpUntil([&] { return object.IsDownloadScoresDone(kDownloadAroundUser); }));
    EXPECT_EQ(object.DownloadedCount(), 5);
    EXPECT_EQ(LeaderboardsEntryCount(), 3);
    EXPECT_EQ(LeaderboardsDownloadState(), 1);
    EXPECT_EQ(LeaderboardsDownloadState(), 0);
    LeaderboardRow mine;
    ASSERT_TRUE(object.GetMyScore(2, mine));
    EXPECT_STREQ(mine.name, "racer");
}

TEST_F(LeaderboardsTest, RecordedScoresReachTheirBoardsAndOutliveARestart)
{
    ASSERT_TRUE(PlatformInit());
    // While a find runs, both records wait, and the last goes first.
    LeaderboardsFindForLevel(9);
    LeaderboardsRecordScore(500, 0);
    LeaderboardsRecordScore(300, 2);
    EXPECT_EQ(LeaderboardsQueuedScoreCount(), 2);
    EXPECT_EQ(LeaderboardsWaitForAsync(1), 1);
    EXPECT_EQ(WaitForAsync(1), 0);
    EXPECT_EQ(LeaderboardsQueuedScoreCount(), 1);
    ASSERT_TRUE(PumpUntil([] { return !GetSteamLeaderboards()->IsFinding(); }));
    EXPECT_STREQ(SteamUserStats()->GetLeaderboardName(GetSteamLeaderboards()->CurrentBoard()), "3");
    EXPECT_EQ(LeaderboardsWaitForAsync(1), 0);
    EXPECT_EQ(LeaderboardsQueuedScoreCount(), 0);
    // Mode 2 waits on uploads; the loop keeps asking it until no upload is pending.
    ASSERT_TRUE(PumpUntil(
        []
        {
            LeaderboardsWaitForAsync(2);
            return GetSteamLeaderboards()->PendingUploadCount() == 0;
        }));
    PlatformRunCallbacks();
    EXPECT_EQ(Scores("1"), std::vector<int32_t>{500});
    EXPECT_EQ(Scores("3"), std::vector<int32_t>{300});
    // A worse time keeps the best; a better one replaces it.
    LeaderboardsRecordScore(700, 0);
    ASSERT_TRUE(PumpUntil(
        [] { return LeaderboardsWaitForAsync(2) && GetSteamLeaderboards()->PendingUploadCount() == 0; }));
    LeaderboardsRecordScore(200, 0);
    ASSERT_TRUE(PumpUntil(
        [] { return LeaderboardsWaitForAsync(2) && GetSteamLeaderboards()->PendingUploadCount() == 0; }));
    PlatformShutdown();
    ASSERT_TRUE(PlatformInit());
    EXPECT_EQ(Scores("1"), std::vector<int32_t>{200});
    CSteamLeaderboards& object = FoundBoard("1");
    EXPECT_EQ(object.GetTotalNumberOfScore(), 1);
}

TEST_F(LeaderboardsTest, AScoreWaitsUntilItsBoardIsFound)
{
    ASSERT_TRUE(PlatformInit());
    CSteamLeaderboards& object = FoundBoard("1");
    // Boards "7" and "8" have not been found yet, so the first UpdateLeaderboard sends neither
    // upload. After a pump the second one sends both, and each upload creates its board file with
    // its score.
    object.UploadScore("7", 42);
    object.UploadScore("8", 43);
    object.UpdateLeaderboard();
    EXPECT_EQ(object.PendingUploadCount(), 2);
    PlatformRunCallbacks();
    object.UpdateLeaderboard();
    EXPECT_EQ(object.PendingUploadCount(), 0);
    PlatformRunCallbacks();
    EXPECT_EQ(Scores("7"), std::vector<int32_t>{42});
    EXPECT_EQ(Scores("8"), std::vector<int32_t>{43});
}

TEST_F(LeaderboardsTest, ADestroyedObjectHearsNoMore)
{
    ASSERT_TRUE(PlatformInit());
    WriteBoard("1", 3);
    CSteamLeaderboards& object = FoundBoard("1");
    object.DownloadGlobalScores(1, 3);
    object.UploadScore("1", 5);
    object.FindLeaderboard("2");
    // The download, the upload of 5 and the find for "2" are all still outstanding when the object
    // goes. Their callbacks run with no object to reach, and board "1" keeps its 3 entries.
    LeaderboardsCleanUp();
    EXPECT_EQ(GetSteamLeaderboards(), nullptr);
    PlatformRunCallbacks();
    PlatformRunCallbacks();
    EXPECT_EQ(Scores("1").size(), 3u);
}

TEST_F(LeaderboardsTest, BadBoardNamesAreNotFound)
{
    ASSERT_TRUE(PlatformInit());
    LeaderboardsCreate();
    CSteamLeaderboards& object = *GetSteamLeaderboards();
    // A name with a path in it still starts a find, but the find ends with no board (0). A
    // download is then refused, and nothing is created outside leaderboards/.
    object.FindLeaderboard("../escape");
    EXPECT_TRUE(object.IsFinding());
    PumpUntil([] { return false; });
    EXPECT_FALSE(object.IsFinding());
    EXPECT_EQ(object.CurrentBoard(), 0u);
    EXPECT_FALSE(object.DownloadGlobalScores(1, 10));
    EXPECT_FALSE(dir.Exists("escape"));
}
