// The lobbies on the storefront's server: each lobby's text under its key,
// living ten seconds unless its owner renews it, so the lobby of an owner
// that vanished goes by itself. A shared sorted set indexes them by the
// server's time of their last renewal: a listing reads the newest few, so
// ids any player may add there cost it a bounded read, and it drops those
// that name no lobby. A change reads, edits and writes a lobby in one
// transaction that starts over when another player changed it in between.

#include "core/LogError.h"
#include "online/storefront/RedisLink.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontKeys.h"
#include "online/storefront/StorefrontStoreMakers.h"

namespace
{
constexpr const char* kLobbySeconds = "10";
// A lobby is renewed every two seconds and lapses after ten: an index entry
// older than this names no lobby, and none is renewed in the future.
constexpr long long kIndexSlackMilliseconds = 30000;
constexpr size_t kMaxListed = 1000;
constexpr int kChangeAttempts = 16;

class RedisLobbyStore : public LobbyStore
{
public:
    explicit RedisLobbyStore(RedisLink& server) : m_server(server) {}

    bool TakeId(uint64_t& id) override
    {
        long long count = 0;
        const RedisReply reply = m_server.Run({"INCR", StorefrontKeys::NextLobbyId()});
        if (!RedisInteger(reply.get(), count) || count <= 0)
            return false;
        id = kFirstLobbyId + static_cast<uint64_t>(count) - 1;
        return true;
    }

    bool Create(uint64_t id, const std::string& text) override
    {
        std::string now;
        return ServerTime(now) &&
               !m_server
                    .RunAtomically({{"SET", StorefrontKeys::Lobby(id), text, "EX", kLobbySeconds},
                                    {"ZADD", StorefrontKeys::Lobbies(), now, std::to_string(id)}})
                    .empty();
    }

    bool Remake(uint64_t id, const std::string& text) override
    {
        std::string now;
        if (!ServerTime(now))
            return false;
        const std::vector<RedisReply> replies =
            m_server.RunAtomically({{"SET", StorefrontKeys::Lobby(id), text, "EX", kLobbySeconds, "NX"},
                                    {"ZADD", StorefrontKeys::Lobbies(), now, std::to_string(id)}});
        // a SET that NX refused answers nil
        return !replies.empty() && replies[0]->type == REDIS_REPLY_STATUS;
    }

    // The length first: a value larger than a lobby is never read whole.
    LobbyAnswer Read(uint64_t id, std::string& text) override
    {
        const std::vector<RedisReply> replies = m_server.RunAll(ReadCommands(id));
        return replies.size() == 2 ? Answer(replies[0].get(), replies[1].get(), text)
                                   : LobbyAnswer::Unreachable;
    }

    bool Change(uint64_t id, const LobbyEditor& edit) override
    {
        const std::string key = StorefrontKeys::Lobby(id);
        for (int attempt = 0; attempt < kChangeAttempts; ++attempt)
        {
            std::string before, after;
            if (!m_server.Run({"WATCH", key}) || Read(id, before) != LobbyAnswer::Found)
            {
                m_server.Run({"UNWATCH"});
                return false;
            }
            const LobbyEdit change = edit(before, after);
            if (change == LobbyEdit::Refuse || change == LobbyEdit::Keep)
            {
                m_server.Run({"UNWATCH"});
                return change == LobbyEdit::Keep;
            }
            std::vector<RedisCommand> commands = {{"SET", key, after, "KEEPTTL"}};
            if (change == LobbyEdit::Remove)
                commands = {{"DEL", key}, {"ZREM", StorefrontKeys::Lobbies(), std::to_string(id)}};
            bool aborted = false;
            if (!m_server.RunAtomically(commands, &aborted).empty())
                return true;
            if (!aborted)
                return false;
        }
        return false;
    }

    std::vector<ListedLobby> List() override
    {
        std::vector<ListedLobby> lobbies;
        long long junk = 0;
        std::vector<std::string> ids;
        if (!NewestIds(ids, junk))
            return lobbies;
        if (!ReadIssuedCount())
            return lobbies;
        std::vector<LobbyAnswer> answers;
        std::vector<std::string> texts;
        if (!ReadListed(ids, answers, texts))
            return lobbies;
        // A lobby that lapsed leaves its entry for a while: it goes without a
        // word, while an id that was never given out is junk.
        RedisCommand forget = {"ZREM", StorefrontKeys::Lobbies()};
        for (size_t i = 0; i < ids.size(); ++i)
        {
            ListedLobby lobby;
            lobby.id = StorefrontParseId(ids[i]);
            lobby.answer = answers[i];
            lobby.text = std::move(texts[i]);
            if (lobby.answer != LobbyAnswer::Missing)
            {
                lobbies.push_back(std::move(lobby));
                continue;
            }
            forget.push_back(ids[i]);
            junk += WasGivenOut(lobby.id) ? 0 : 1;
        }
        if (forget.size() > 2)
            m_server.Run(forget);
        if (junk > 0)
            LogError("Pendrel Platform dropped %lld ids that named no lobby from %s\n", junk,
                     StorefrontKeys::Lobbies().c_str());
        return lobbies;
    }

    void Renew(uint64_t id) override
    {
        std::string now;
        if (ServerTime(now))
            m_server.Send({{"EXPIRE", StorefrontKeys::Lobby(id), kLobbySeconds},
                           {"ZADD", StorefrontKeys::Lobbies(), now, std::to_string(id)}});
    }

private:
    // The lengths of all, then the texts of those no larger than a lobby: a
    // listing never reads what it would refuse.
    bool ReadListed(const std::vector<std::string>& ids, std::vector<LobbyAnswer>& answers,
                    std::vector<std::string>& texts)
    {
        std::vector<RedisCommand> lengths;
        for (const std::string& id : ids)
            lengths.push_back({"STRLEN", StorefrontKeys::Lobby(StorefrontParseId(id))});
        const std::vector<RedisReply> sizes = m_server.RunAll(lengths);
        if (sizes.size() != lengths.size())
            return false;
        answers.assign(ids.size(), LobbyAnswer::Refused);
        texts.assign(ids.size(), std::string());
        std::vector<RedisCommand> reads;
        std::vector<size_t> read;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            long long bytes = 0;
            if (!RedisInteger(sizes[i].get(), bytes) || bytes > static_cast<long long>(kMaxLobbyBytes))
                continue;
            answers[i] = bytes == 0 ? LobbyAnswer::Missing : LobbyAnswer::Found;
            if (bytes > 0)
            {
                reads.push_back(ReadCommands(StorefrontParseId(ids[i]))[1]);
                read.push_back(i);
            }
        }
        const std::vector<RedisReply> replies = m_server.RunAll(reads);
        if (replies.size() != reads.size())
            return false;
        for (size_t k = 0; k < read.size(); ++k)
            if (!RedisText(replies[k].get(), kMaxLobbyBytes, texts[read[k]]))
                answers[read[k]] = LobbyAnswer::Refused;
        return true;
    }

    bool ReadIssuedCount()
    {
        const RedisReply reply = m_server.Run({"GET", StorefrontKeys::NextLobbyId()});
        if (!reply)
            return false;
        long long count = 0;
        m_issued = RedisInteger(reply.get(), count) && count > 0 ? static_cast<uint64_t>(count) : 0;
        return true;
    }

    bool WasGivenOut(uint64_t id) const { return id >= kFirstLobbyId && id - kFirstLobbyId < m_issued; }

    static std::vector<RedisCommand> ReadCommands(uint64_t id)
    {
        const std::string key = StorefrontKeys::Lobby(id);
        return {{"STRLEN", key}, {"GETRANGE", key, "0", std::to_string(kMaxLobbyBytes - 1)}};
    }

    static LobbyAnswer Answer(const redisReply* length, const redisReply* range, std::string& text)
    {
        long long bytes = 0;
        if (!RedisInteger(length, bytes))
            return LobbyAnswer::Refused;
        if (bytes == 0)
            return LobbyAnswer::Missing;
        if (bytes > static_cast<long long>(kMaxLobbyBytes) || !RedisText(range, kMaxLobbyBytes, text))
            return LobbyAnswer::Refused;
        return LobbyAnswer::Found;
    }

    // The server's clock in milliseconds, which every player's renewals share.
    bool ServerTime(std::string& milliseconds)
    {
        LeaveOldIndex();
        const RedisReply reply = m_server.Run({"TIME"});
        long long seconds = 0, micros = 0;
        if (!RedisIsArray(reply.get(), 2) || reply->elements != 2 ||
            !RedisInteger(reply->element[0], seconds) || !RedisInteger(reply->element[1], micros))
            return false;
        milliseconds = std::to_string(seconds * 1000 + micros / 1000);
        return true;
    }

    // The ids renewed last, newest first; the entries too old or in the
    // future are dropped first (counted as junk when in the future).
    bool NewestIds(std::vector<std::string>& ids, long long& junk)
    {
        std::string now;
        if (!ServerTime(now))
            return false;
        const long long at = std::stoll(now);
        const std::string oldest = std::to_string(at - kIndexSlackMilliseconds);
        const std::string newest = std::to_string(at + kIndexSlackMilliseconds);
        const std::string key = StorefrontKeys::Lobbies();
        const std::vector<RedisReply> replies = m_server.RunAll(
            {{"ZREMRANGEBYSCORE", key, "-inf", "(" + oldest},
             {"ZREMRANGEBYSCORE", key, "(" + newest, "+inf"},
             {"ZREVRANGEBYSCORE", key, newest, oldest, "LIMIT", "0", std::to_string(kMaxListed)}});
        if (replies.size() != 3 || !RedisInteger(replies[1].get(), junk) ||
            !RedisIsArray(replies[2].get(), kMaxListed))
            return false;
        RedisCommand forget = {"ZREM", key};
        for (size_t i = 0; i < replies[2]->elements; ++i)
        {
            std::string id;
            if (RedisText(replies[2]->element[i], 24, id) && StorefrontParseId(id) != 0)
                ids.push_back(id);
            else if (RedisText(replies[2]->element[i], kMaxLobbyBytes, id))
                forget.push_back(id);
        }
        junk += static_cast<long long>(forget.size() - 2);
        if (forget.size() > 2)
            m_server.Run(forget);
        return true;
    }

    // Before lobbies were indexed by time the index was a plain set: it goes,
    // and each lobby's owner adds its lobby again at its next renewal.
    void LeaveOldIndex()
    {
        if (m_indexChecked)
            return;
        std::string type;
        const RedisReply reply = m_server.Run({"TYPE", StorefrontKeys::Lobbies()});
        if (!RedisText(reply.get(), 16, type))
            return;
        m_indexChecked = true;
        if (type == "set")
            m_server.Run({"DEL", StorefrontKeys::Lobbies()});
    }

    RedisLink& m_server;
    bool m_indexChecked = false;
    uint64_t m_issued = 0; // how many lobby ids the counter had given out at the last listing
};
} // namespace

std::unique_ptr<LobbyStore> MakeRedisLobbyStore(RedisLink& server)
{
    return std::make_unique<RedisLobbyStore>(server);
}
