// A leaderboard file of the local storefront: read, a score posted (which reads, sorts and writes it back),
// and read again; then the same file as the signed-in user's board "fuzz", driven through the game's calls.
// The input is the board file up to a zero byte ("$me" in it stands for the signed-in user's id, so the
// board can hold the live user), then the calls, one byte each with the bytes they take: find or create a
// board by name and sort method, find, count, name, download a range (global, around the user, friends,
// or a request no caller makes), read a downloaded entry, upload a score (keep best, force, or a method no
// caller gives), and a pump of callbacks.
#include "FuzzTarget.h"

#include "online/PlatformServices.h"
#include "online/storefront/SteamUserStats.h"
#include "online/storefront/Storefront.h"
#include "online/storefront/StorefrontBoards.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
void ReadAndPost(const std::string& text)
{
    const std::string& folder = FuzzFreshFolder();
    if (!FuzzWriteFile(folder, "board", text.data(), text.size()))
        return;
    const std::string path = folder + "/board";
    BoardFile board;
    if (!BoardRead(path.c_str(), board))
        return;
    const uint64_t user = board.entries.empty() ? 1 : board.entries.back().user;
    BoardPostResult result;
    BoardPostScore(path.c_str(), user, "fuzz", static_cast<int32_t>(text.size()), true, result);
    BoardPostScore(path.c_str(), user + 1, "", -static_cast<int32_t>(text.size()), false, result);
    BoardRead(path.c_str(), board);
}

// The board's own name, one made by the calls, and names no board may have.
constexpr const char* kBoardNames[] = {"fuzz", "made", "", "a/b", "fuzz.lock", "..", "\x01"};

class BoardCalls
{
public:
    explicit BoardCalls(const std::string& bytes) : m_bytes(bytes) {}

    // A few dozen calls reach every state; more only post and read the same board again.
    void Run()
    {
        for (int count = 0; count < kMaxCalls && m_at < m_bytes.size(); ++count)
            RunOne(Next());
    }

private:
    static constexpr int kMaxCalls = 32;

    uint8_t Next() { return m_at < m_bytes.size() ? uint8_t(m_bytes[m_at++]) : 0; }

    // Small numbers round zero mostly, and now and then the ends of the range.
    int Number()
    {
        const uint8_t pick = Next();
        if (pick == 0xFF)
            return INT32_MAX;
        if (pick == 0xFE)
            return INT32_MIN;
        return int(pick) - 64;
    }

    const char* Name() { return kBoardNames[Next() % (sizeof kBoardNames / sizeof kBoardNames[0])]; }

    // Handles are given in the order names are found: 0 is none, and a few past the last.
    SteamLeaderboard_t Board() { return Next() % 5; }

    void RunOne(uint8_t op)
    {
        ISteamUserStats* stats = SteamUserStats();
        switch (op % 9)
        {
        case 0:
        {
            const char* name = Name();
            stats->FindOrCreateLeaderboard(name, ELeaderboardSortMethod(Next() % 4),
                                           k_ELeaderboardDisplayTypeNumeric);
            break;
        }
        case 1:
            stats->FindLeaderboard(Name());
            break;
        case 2:
            stats->GetLeaderboardEntryCount(Board());
            break;
        case 3:
            stats->GetLeaderboardName(Board());
            break;
        case 4:
        {
            const SteamLeaderboard_t board = Board();
            const ELeaderboardDataRequest request = ELeaderboardDataRequest(Next() % 4);
            const int first = Number();
            stats->DownloadLeaderboardEntries(board, request, first, Number());
            break;
        }
        case 5:
        {
            // Downloads are numbered from 1 within an input; the last few are kept.
            const SteamLeaderboardEntries_t entries = Next() % 20;
            LeaderboardEntry_t entry{};
            // Each read on its own line, as the order of a call's arguments is the compiler's.
            const int index = Number();
            stats->GetDownloadedLeaderboardEntry(entries, index, (Next() & 1) ? &entry : nullptr, nullptr, 0);
            StorefrontBoardPersona(entry.m_steamIDUser);
            break;
        }
        case 6:
        {
            const SteamLeaderboard_t board = Board();
            const ELeaderboardUploadScoreMethod method = ELeaderboardUploadScoreMethod(Next() % 4);
            stats->UploadLeaderboardScore(board, method, Number(), nullptr, 0);
            break;
        }
        case 7:
            IsBoardName(m_bytes.c_str() + m_at);
            break;
        default:
            PlatformRunCallbacks();
            break;
        }
    }

    const std::string& m_bytes;
    size_t m_at = 0;
};

// Each input starts from no boards known and none on file, and no call's result waiting for a pump.
void ResetBetweenInputs()
{
    StorefrontBoardsForget();
    std::error_code ignored;
    std::filesystem::remove_all(std::string(StorefrontFolder()) + "/leaderboards", ignored);
    PlatformRunCallbacks();
}
} // namespace

FUZZ_TARGET(leaderboard)(const uint8_t* data, size_t size)
{
    FuzzSilenceReports();
    if (!FuzzStartStorefront())
        abort();
    const FuzzSplit input = FuzzSplitAtZero(data, size);
    ReadAndPost(input.first);
    const std::string board = FuzzWithUserId(input.first);
    if (FuzzWriteFile(StorefrontFolder(), "leaderboards/fuzz", board.data(), board.size()))
        BoardCalls(input.rest).Run();
    ResetBetweenInputs();
    return 0;
}
