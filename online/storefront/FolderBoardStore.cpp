// The leaderboards of the storefront's folder: leaderboards/NAME, one file
// per board (StorefrontBoards.h). Every user of the folder is a friend.

#include "core/Scalar.h"
#include "online/storefront/SteamUserStats.h"
#include "online/storefront/StorefrontStoreMakers.h"

#include <algorithm>
#include <sys/stat.h>

namespace
{
// Turns the entry at a 0-based place into a ranked entry whose rank is place plus 1. The file's
// entry order is taken as rank order.
RankedEntry Ranked(const BoardFile& file, int index)
{
    const BoardEntry& entry = file.entries[static_cast<size_t>(index)];
    return {entry.user, index + 1, entry.score, entry.persona};
}

class FolderBoardStore : public BoardStore
{
public:
    // Every board is a file named after it under the leaderboards subfolder.
    explicit FolderBoardStore(const std::string& folder) : m_folder(folder + "/leaderboards") {}

    bool Find(const char* name, bool create, int32_t sort, int32_t& boardSort) override
    {
        struct stat info;
        // The folder store keeps no sort of its own, so it echoes the requested one.
        boardSort = sort;
        // An existing file counts as found without being read. A board is created only when asked.
        return stat(Path(name).c_str(), &info) == 0 || (create && BoardCreate(Path(name).c_str(), sort));
    }

    bool Post(const char* name, int32_t, uint64_t user, const char* persona, int32_t score, bool keepBest,
              BoardPostResult& result) override
    {
        return BoardPostScore(Path(name).c_str(), user, persona, score, keepBest, result);
    }

    bool Count(const char* name, int32_t& count) override
    {
        BoardFile file;
        if (!BoardRead(Path(name).c_str(), file))
            return false;
        count = static_cast<int32_t>(file.entries.size());
        return true;
    }

    bool Range(const char* name, int32_t, int first, int last, std::vector<RankedEntry>& entries) override
    {
        BoardFile file;
        if (!BoardRead(Path(name).c_str(), file))
            return false;
        // Ranks are 1-based, places 0-based; the ends may be any ints.
        const int from = std::max(SaturatingAdd(first, -1), 0);
        // For example, first 0 and last 50 on a 10-entry board give places 0 to 9. An empty board
        // gives to -1 and no entries.
        const int to = std::min(SaturatingAdd(last, -1), static_cast<int>(file.entries.size()) - 1);
        for (int i = from; i <= to; ++i)
            entries.push_back(Ranked(file, i));
        return true;
    }

    bool Rank(const char* name, int32_t, uint64_t user, int32_t& rank) override
    {
        BoardFile file;
        if (!BoardRead(Path(name).c_str(), file))
            return false;
        rank = 0;
        // rank stays 0 when the user is absent, and the first match ends the loop.
        for (size_t i = 0; i < file.entries.size() && rank == 0; ++i)
            if (file.entries[i].user == user)
                rank = static_cast<int32_t>(i) + 1;
        return true;
    }

    bool Friends(const char* name, int32_t sort, const std::vector<uint64_t>&,
                 std::vector<RankedEntry>& entries) override
    {
        // The friend list is ignored because every folder user is a friend, so the whole board is
        // returned from rank 1.
        return Range(name, sort, 1, INT32_MAX, entries);
    }

private:
    std::string Path(const char* name) const { return m_folder + "/" + name; }

    std::string m_folder;
};
} // namespace

std::unique_ptr<BoardStore> MakeFolderBoardStore(const std::string& folder)
{
    return std::make_unique<FolderBoardStore>(folder);
}
