// The lobbies on the storefront's server: each lobby's text under its key,
// living ten seconds unless its owner renews it, so the lobby of an owner
// that vanished goes by itself; a shared set names them for listing. A
// change reads, edits and writes a lobby in one transaction that starts over
// when another player changed it in between.

#include "online/storefront/RedisConnection.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontKeys.h"
#include "online/storefront/StorefrontStoreMakers.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr const char* kLobbySeconds = "10";
constexpr size_t kMaxLobbies = 100000;
constexpr size_t kReadBatch = 1000;
constexpr int kChangeAttempts = 16;

class RedisLobbyStore : public LobbyStore
{
public:
    explicit RedisLobbyStore(RedisConnection& server) : m_server(server) {}

    bool TakeId(uint64_t firstId, uint64_t& id) override
    {
        long long count = 0;
        const RedisReply reply = m_server.Run({"INCR", StorefrontKeys::NextLobbyId()});
        if (!RedisInteger(reply.get(), count) || count <= 0)
            return false;
        id = firstId + static_cast<uint64_t>(count) - 1;
        return true;
    }

    bool Create(uint64_t id, const std::string& text) override
    {
        return !m_server
                    .RunAtomically({{"SET", StorefrontKeys::Lobby(id), text, "EX", kLobbySeconds},
                                    {"SADD", StorefrontKeys::Lobbies(), std::to_string(id)}})
                    .empty();
    }

    bool Remake(uint64_t id, const std::string& text) override
    {
        const std::vector<RedisReply> replies =
            m_server.RunAtomically({{"SET", StorefrontKeys::Lobby(id), text, "EX", kLobbySeconds, "NX"},
                                    {"SADD", StorefrontKeys::Lobbies(), std::to_string(id)}});
        // a SET that NX refused answers nil
        return !replies.empty() && replies[0]->type == REDIS_REPLY_STATUS;
    }

    bool Read(uint64_t id, std::string& text) override
    {
        const RedisReply reply = m_server.Run({"GET", StorefrontKeys::Lobby(id)});
        return RedisText(reply.get(), kMaxLobbyBytes, text);
    }

    bool Change(uint64_t id, const LobbyEditor& edit) override
    {
        const std::string key = StorefrontKeys::Lobby(id);
        for (int attempt = 0; attempt < kChangeAttempts; ++attempt)
        {
            std::string before, after;
            if (!m_server.Run({"WATCH", key}) || !Read(id, before))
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
                commands = {{"DEL", key}, {"SREM", StorefrontKeys::Lobbies(), std::to_string(id)}};
            bool aborted = false;
            if (!m_server.RunAtomically(commands, &aborted).empty())
                return true;
            if (!aborted)
                return false;
        }
        return false;
    }

    std::vector<std::pair<uint64_t, std::string>> All() override
    {
        std::vector<std::pair<uint64_t, std::string>> lobbies;
        const RedisReply members = m_server.Run({"SMEMBERS", StorefrontKeys::Lobbies()});
        if (!RedisIsArray(members.get(), kMaxLobbies))
            return lobbies;
        std::vector<uint64_t> ids;
        for (size_t i = 0; i < members->elements; ++i)
        {
            std::string text;
            if (RedisText(members->element[i], 24, text))
                if (const uint64_t id = StorefrontParseId(text))
                    ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        std::vector<uint64_t> gone;
        for (size_t start = 0; start < ids.size(); start += kReadBatch)
        {
            const std::vector<uint64_t> batch(
                ids.begin() + static_cast<long>(start),
                ids.begin() + static_cast<long>(std::min(ids.size(), start + kReadBatch)));
            if (!ReadBatch(batch, lobbies, gone))
                return {};
        }
        if (!gone.empty())
        {
            RedisCommand forget = {"SREM", StorefrontKeys::Lobbies()};
            for (uint64_t id : gone)
                forget.push_back(std::to_string(id));
            m_server.Run(forget);
        }
        return lobbies;
    }

    void Renew(uint64_t id) override { m_server.Run({"EXPIRE", StorefrontKeys::Lobby(id), kLobbySeconds}); }

private:
    // Reads one batch of lobbies; missing ones are noted for removal from the set.
    bool ReadBatch(const std::vector<uint64_t>& ids, std::vector<std::pair<uint64_t, std::string>>& out,
                   std::vector<uint64_t>& gone)
    {
        RedisCommand get = {"MGET"};
        for (uint64_t id : ids)
            get.push_back(StorefrontKeys::Lobby(id));
        const RedisReply reply = m_server.Run(get);
        if (!RedisIsArray(reply.get(), ids.size()) || reply->elements != ids.size())
            return false;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            std::string text;
            if (RedisText(reply->element[i], kMaxLobbyBytes, text))
                out.emplace_back(ids[i], std::move(text));
            else if (reply->element[i]->type == REDIS_REPLY_NIL)
                gone.push_back(ids[i]);
        }
        return true;
    }

    RedisConnection& m_server;
};
} // namespace

std::unique_ptr<LobbyStore> MakeRedisLobbyStore(RedisConnection& server)
{
    return std::make_unique<RedisLobbyStore>(server);
}
