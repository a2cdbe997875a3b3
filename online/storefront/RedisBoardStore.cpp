// Leaderboards on the storefront's server: a sorted set per board whose
// members are user ids, a hash of the personas seen on it, and the boards'
// sort methods in one shared hash. A set's score holds the board's score
// above 21 bits that order equal scores by when they were reached, so the
// server's own order is the board's.

#include "core/LogError.h"
#include "core/Scalar.h"
#include "online/storefront/RedisLink.h"
#include "online/storefront/SteamUserStats.h"
#include "online/storefront/StorefrontKeys.h"
#include "online/storefront/StorefrontStoreMakers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Board scores are int32, so a score times 2^21 plus a tie stays within 2^53, and %.0f prints it
// as an exact integer.
constexpr double kTieSpan = 2097152.0; // 2^21: scores and ties stay exact in a double
// Only the low 21 bits of a board's post sequence go into the tie.
constexpr long long kTieMask = 2097151;
constexpr int kMaxDownloadEntries = 10000;
constexpr size_t kMaxPersonaBytes = 127;

bool Descending(int32_t sort)
{
    return sort == k_ELeaderboardSortMethodDescending;
}

std::string SetScore(int32_t sort, int32_t score, long long sequence)
{
    // Descending boards are read highest first, so an earlier post must get the larger tie. Score
    // 100 at sequence 5 becomes 211812346 and at sequence 6 becomes 211812345, so the earlier post
    // ranks first. Ascending boards take the sequence as it is, so there too the earlier post is
    // smaller and comes first.
    const long long tie = Descending(sort) ? kTieMask - (sequence & kTieMask) : (sequence & kTieMask);
    char text[40];
    snprintf(text, sizeof text, "%.0f", static_cast<double>(score) * kTieSpan + static_cast<double>(tie));
    return text;
}

bool BoardScore(const redisReply* reply, int32_t& score)
{
    std::string text;
    if (!RedisText(reply, 40, text))
        return false;
    // Floor, not truncation, undoes negative scores: -3 with tie 10 is stored as -6291446, which
    // divides to about -2.99999 and floors back to -3.
    const double value = std::floor(strtod(text.c_str(), nullptr) / kTieSpan);
    // The negated test also refuses a NaN or an infinite value.
    if (!(value >= INT32_MIN && value <= INT32_MAX))
        return false;
    score = static_cast<int32_t>(value);
    return true;
}

bool ParseUser(const redisReply* reply, uint64_t& user)
{
    long long value = 0;
    // User ids must be positive integers; zero, negatives and non-numbers are refused.
    if (!RedisInteger(reply, value) || value <= 0)
        return false;
    user = static_cast<uint64_t>(value);
    return true;
}

const char* RankCommand(int32_t sort)
{
    return Descending(sort) ? "ZREVRANK" : "ZRANK";
}

// A rank reply: 1-based, 0 for a user not on the board.
int32_t RankOf(const redisReply* reply)
{
    long long rank = -1;
    return RedisInteger(reply, rank) && rank >= 0 && rank < INT32_MAX ? static_cast<int32_t>(rank + 1) : 0;
}

class RedisBoardStore : public BoardStore
{
public:
    explicit RedisBoardStore(RedisLink& server) : m_server(server) {}

    bool Find(const char* name, bool create, int32_t sort, int32_t& boardSort) override
    {
        // HSETNX keeps the sort of whoever created the board first, and the HGET below then
        // reports that stored sort, not the one asked for.
        if (create && !m_server.Run({"HSETNX", StorefrontKeys::BoardSorts(), name, std::to_string(sort)}))
            return false;
        long long stored = 0;
        const RedisReply reply = m_server.Run({"HGET", StorefrontKeys::BoardSorts(), name});
        if (!RedisInteger(reply.get(), stored))
            return false;
        // Any stored value other than descending reads as ascending.
        boardSort = Descending(static_cast<int32_t>(stored)) ? k_ELeaderboardSortMethodDescending
                                                             : k_ELeaderboardSortMethodAscending;
        return true;
    }

    bool Post(const char* name, int32_t sort, uint64_t user, const char* persona, int32_t score,
              bool keepBest, BoardPostResult& result) override
    {
        result = BoardPostResult();
        const std::string key = StorefrontKeys::BoardScores(name), member = std::to_string(user);
        long long sequence = 0;
        // The sequence is taken outside the transaction below, so every post uses one up, whether
        // or not its score is kept.
        const RedisReply counted = m_server.Run({"INCR", StorefrontKeys::BoardSequence(name)});
        if (!RedisInteger(counted.get(), sequence))
            return false;
        RedisCommand add = {"ZADD", key};
        // GT or LT keeps the better of the old and new set scores. A later post of an equal board
        // score carries a worse tie, so it does not replace the earlier one.
        if (keepBest)
            add.push_back(Descending(sort) ? "GT" : "LT");
        add.insert(add.end(), {"CH", SetScore(sort, score, sequence), member});
        const std::string shownPersona = std::string(persona).substr(0, kMaxPersonaBytes);
        // The rank before, the add, the rank after and the persona run as one transaction, so no
        // other post lands between the two ranks.
        const std::vector<RedisReply> replies =
            m_server.RunAtomically({{RankCommand(sort), key, member},
                                    add,
                                    {RankCommand(sort), key, member},
                                    {"HSET", StorefrontKeys::BoardPersonas(name), member, shownPersona}});
        long long changed = 0;
        // With CH the ZADD reply counts changed members, which is 0 or 1 here.
        if (replies.size() != 4 || !RedisInteger(replies[1].get(), changed))
            return false;
        result.rankPrevious = RankOf(replies[0].get());
        result.rankNew = RankOf(replies[2].get());
        result.changed = changed > 0;
        return true;
    }

    bool Count(const char* name, int32_t& count) override
    {
        long long value = 0;
        const RedisReply reply = m_server.Run({"ZCARD", StorefrontKeys::BoardScores(name)});
        if (!RedisInteger(reply.get(), value) || value < 0)
            return false;
        count = static_cast<int32_t>(std::min<long long>(value, INT32_MAX));
        return true;
    }

    bool Range(const char* name, int32_t sort, int first, int last,
               std::vector<RankedEntry>& entries) override
    {
        // Ranks are 1-based and inclusive, while the server's range is 0-based, hence the minus
        // one below.
        first = std::max(first, 1);
        if (last < first)
            return true;
        if (last - first >= kMaxDownloadEntries)
        {
            LogError("Pendrel Platform downloads at most %d leaderboard entries at once\n",
                     kMaxDownloadEntries);
            // For example, first 5 and last 20004 becomes last 10004, which is ten thousand
            // entries.
            last = first + kMaxDownloadEntries - 1;
        }
        const RedisReply reply =
            m_server.Run({Descending(sort) ? "ZREVRANGE" : "ZRANGE", StorefrontKeys::BoardScores(name),
                          std::to_string(first - 1), std::to_string(last - 1), "WITHSCORES"});
        // Each entry arrives as a member and its score, so the reply holds up to twice the entry
        // cap.
        if (!RedisIsArray(reply.get(), 2 * static_cast<size_t>(kMaxDownloadEntries)))
            return false;
        for (size_t i = 0; i + 1 < reply->elements; i += 2)
        {
            RankedEntry entry;
            // The rank comes from the position in the reply, so an entry skipped for an unreadable
            // user or score leaves the other entries' ranks true.
            entry.rank = first + static_cast<int32_t>(i / 2);
            if (ParseUser(reply->element[i], entry.user) && BoardScore(reply->element[i + 1], entry.score))
                entries.push_back(entry);
        }
        AddPersonas(name, entries);
        return true;
    }

    bool Rank(const char* name, int32_t sort, uint64_t user, int32_t& rank) override
    {
        const RedisReply reply =
            m_server.Run({RankCommand(sort), StorefrontKeys::BoardScores(name), std::to_string(user)});
        // Only a failed command fails here; a user not on the board gets a nil reply, which RankOf
        // turns into 0.
        if (!reply)
            return false;
        rank = RankOf(reply.get());
        return true;
    }

    bool Friends(const char* name, int32_t sort, const std::vector<uint64_t>& users,
                 std::vector<RankedEntry>& entries) override
    {
        std::vector<RedisCommand> commands;
        const std::string key = StorefrontKeys::BoardScores(name);
        for (uint64_t user : users)
        {
            commands.push_back({RankCommand(sort), key, std::to_string(user)});
            commands.push_back({"ZSCORE", key, std::to_string(user)});
        }
        // The commands are pipelined without a transaction, so another post may land between one
        // user's rank and score.
        const std::vector<RedisReply> replies = m_server.RunAll(commands);
        if (replies.size() != commands.size())
            return commands.empty();
        for (size_t i = 0; i < users.size(); ++i)
        {
            RankedEntry entry{users[i], RankOf(replies[2 * i].get()), 0, {}};
            // Users not on the board are left out of the entries.
            if (entry.rank > 0 && BoardScore(replies[2 * i + 1].get(), entry.score))
                entries.push_back(entry);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const RankedEntry& a, const RankedEntry& b) { return a.rank < b.rank; });
        AddPersonas(name, entries);
        return true;
    }

private:
    // The personas of the entries' users, as uploaded with their scores.
    void AddPersonas(const char* name, std::vector<RankedEntry>& entries)
    {
        if (entries.empty())
            return;
        // HMGET answers in the order the fields were asked, so element i is the persona of
        // entries[i]; a missing persona is nil and leaves that entry's persona as it was.
        RedisCommand get = {"HMGET", StorefrontKeys::BoardPersonas(name)};
        for (const RankedEntry& entry : entries)
            get.push_back(std::to_string(entry.user));
        const RedisReply reply = m_server.Run(get);
        if (!RedisIsArray(reply.get(), entries.size()))
            return;
        for (size_t i = 0; i < reply->elements; ++i)
            RedisText(reply->element[i], kMaxPersonaBytes, entries[i].persona);
    }

    RedisLink& m_server;
};
} // namespace

std::unique_ptr<BoardStore> MakeRedisBoardStore(RedisLink& server)
{
    return std::make_unique<RedisBoardStore>(server);
}
