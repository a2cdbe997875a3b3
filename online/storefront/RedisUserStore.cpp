// The players on the storefront's server: a record per player (id, name, the
// address and port its datagrams reach) that only that player writes, a
// presence key that lives ten seconds unless the player's process renews it,
// and the shared table from ids to names. Ids come from a shared counter at a
// player's first sign-in.

#include "core/Clock.h"
#include "core/LogError.h"
#include "online/storefront/RedisLink.h"
#include "online/storefront/StorefrontKeys.h"
#include "online/storefront/StorefrontServer.h"
#include "online/storefront/StorefrontStoreMakers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>

namespace
{
constexpr const char* kPresenceSeconds = "10";
constexpr uint64_t kRenewMicroseconds = 2000000;
constexpr size_t kMaxUsers = 4096;
constexpr size_t kMaxNameBytes = 63;
constexpr size_t kMaxKeyTextBytes = 64;
constexpr int kIdAttempts = 64;

std::string NewToken()
{
    std::random_device device;
    return std::to_string(device()) + "-" + std::to_string(device());
}

bool ParseUserId(const redisReply* reply, uint64_t& id)
{
    long long value = 0;
    if (!RedisInteger(reply, value) || value <= 0)
        return false;
    id = static_cast<uint64_t>(value);
    return true;
}

class RedisUserStore : public UserStore
{
public:
    explicit RedisUserStore(RedisLink& server) : m_server(server) {}

    bool SignIn(const char* name, uint64_t firstId, uint64_t& id) override
    {
        if (!IsServerUserName(name))
        {
            LogError(
                "Pendrel Platform: a player on a server is named with letters, digits, '_', '-' and '.', "
                "not \"%s\"\n",
                name);
            return false;
        }
        m_token = NewToken();
        const RedisReply taken =
            m_server.Run({"SET", StorefrontKeys::UserLive(name), m_token, "NX", "EX", kPresenceSeconds});
        if (!taken)
            return false;
        if (taken->type == REDIS_REPLY_NIL)
        {
            LogError("Pendrel Platform: %s is already signed in\n", name);
            return false;
        }
        m_renewedAt = ClockNow();
        const RedisReply known = m_server.Run({"HGET", StorefrontKeys::UserRecord(name), "id"});
        if (!known)
            return false;
        if (known->type == REDIS_REPLY_NIL)
            return TakeNewId(name, firstId, id);
        if (!ParseUserId(known.get(), id) || id < firstId)
        {
            LogError("Pendrel Platform: the id in %s is not an id; the administrator can remove it\n",
                     StorefrontKeys::UserRecord(name).c_str());
            return false;
        }
        // The table's entry is claimed again when it went missing.
        long long claimed = 0;
        if (!RedisInteger(m_server.Run({"HSETNX", StorefrontKeys::Ids(), std::to_string(id), name}).get(),
                          claimed))
            return false;
        std::string owner;
        if (claimed == 1 || (NameOfId(id, owner) && owner == name))
            return true;
        if (!m_server.IsUp())
            return false;
        // Taken before ids were checked: the id names another player, whose
        // peers would get this player's datagrams.
        LogError("Pendrel Platform: the id %s that %s held names another player; %s takes a new id\n",
                 std::to_string(id).c_str(), name, name);
        return TakeNewId(name, firstId, id);
    }

    void SignOut(const char* name) override
    {
        if (!m_token.empty())
        {
            // Signed out, the player may sign in again at once, here or elsewhere.
            m_server.RetryNow();
            m_server.Send({{"DEL", StorefrontKeys::UserLive(name)}});
        }
        m_token.clear();
        m_renewedAt = 0;
    }

    void Pump(const char* name) override
    {
        // A server back from an outage may have let the presence lapse: it is
        // renewed at once, so the peers looking this player up find it again.
        const uint64_t now = ClockNow();
        const bool renewedSinceBack = m_renewedAt >= m_server.BackAt();
        if (now - m_renewedAt < kRenewMicroseconds && renewedSinceBack)
            return;
        m_renewedAt = now;
        m_server.Send({{"SET", StorefrontKeys::UserLive(name), m_token, "EX", kPresenceSeconds}});
    }

    bool IsLive(const char* name) override
    {
        long long exists = 0;
        const RedisReply reply = m_server.Run({"EXISTS", StorefrontKeys::UserLive(name)});
        return RedisInteger(reply.get(), exists) && exists == 1;
    }

    std::vector<bool> AreLive(const std::vector<std::string>& names) override
    {
        std::vector<RedisCommand> commands;
        for (const std::string& name : names)
            commands.push_back({"EXISTS", StorefrontKeys::UserLive(name.c_str())});
        const std::vector<RedisReply> replies = m_server.RunAll(commands);
        std::vector<bool> live(names.size(), false);
        for (size_t i = 0; i < replies.size() && i < names.size(); ++i)
        {
            long long exists = 0;
            live[i] = RedisInteger(replies[i].get(), exists) && exists == 1;
        }
        return live;
    }

    // Every player may claim an unclaimed id in the table: the id is the
    // player's only when the player's own record, which only it writes, says so too.
    bool FindById(uint64_t id, std::string& name) override
    {
        uint64_t recorded = 0;
        return NameOfId(id, name) && FindByName(name.c_str(), recorded) && recorded == id;
    }

    bool FindByName(const char* name, uint64_t& id) override
    {
        const RedisReply reply = m_server.Run({"HGET", StorefrontKeys::UserRecord(name), "id"});
        return ParseUserId(reply.get(), id);
    }

    std::vector<std::pair<std::string, uint64_t>> All() override
    {
        std::vector<std::pair<std::string, uint64_t>> users;
        const RedisReply reply = m_server.Run({"HGETALL", StorefrontKeys::Ids()});
        if (!RedisIsArray(reply.get(), 2 * kMaxUsers))
        {
            if (reply)
                LogError("Pendrel Platform: the server's user table is larger than %zu users\n", kMaxUsers);
            return users;
        }
        for (size_t i = 0; i + 1 < reply->elements; i += 2)
        {
            std::string name;
            uint64_t id = 0;
            if (ParseUserId(reply->element[i], id) && RedisText(reply->element[i + 1], kMaxNameBytes, name) &&
                IsServerUserName(name.c_str()))
                users.emplace_back(name, id);
        }
        std::sort(users.begin(), users.end());
        return users;
    }

    bool PublishEndpoint(const char* name, const UserEndpoint& endpoint) override
    {
        return static_cast<bool>(
            m_server.Run({"HSET", StorefrontKeys::UserRecord(name), "address", endpoint.address, "port",
                          std::to_string(endpoint.port), "key", endpoint.key}));
    }

    EndpointAnswer ReadEndpoint(const char* name, UserEndpoint& endpoint) override
    {
        const std::vector<RedisReply> replies =
            m_server.RunAll({{"EXISTS", StorefrontKeys::UserLive(name)},
                             {"HMGET", StorefrontKeys::UserRecord(name), "address", "port", "key"}});
        if (replies.empty())
            return EndpointAnswer::Unreachable;
        long long live = 0, number = 0;
        const redisReply* fields = replies[1].get();
        in_addr parsed = {};
        if (!RedisInteger(replies[0].get(), live) || live != 1 || !RedisIsArray(fields, 3) ||
            fields->elements != 3 || !RedisText(fields->element[0], INET_ADDRSTRLEN, endpoint.address) ||
            inet_pton(AF_INET, endpoint.address.c_str(), &parsed) != 1 ||
            !RedisInteger(fields->element[1], number) || number <= 0 || number > 65535 ||
            !RedisText(fields->element[2], kMaxKeyTextBytes, endpoint.key))
            return EndpointAnswer::Gone;
        endpoint.port = static_cast<uint16_t>(number);
        return EndpointAnswer::Found;
    }

    uint32_t DefaultBindAddress() const override { return INADDR_ANY; }
    std::string AddressTowardsStore() const override { return m_server.LocalAddress(); }

private:
    bool NameOfId(uint64_t id, std::string& name)
    {
        // Any player may claim an id with a value of any size: a name is
        // short, and a longer value is not read (the server would take a while
        // over a large one before the first byte).
        const std::string field = std::to_string(id);
        long long length = 0;
        if (!RedisInteger(m_server.Run({"HSTRLEN", StorefrontKeys::Ids(), field}).get(), length))
            return false;
        if (length > static_cast<long long>(kMaxNameBytes))
        {
            LogError("Pendrel Platform refused the entry %s of %s: more than %zu bytes\n", field.c_str(),
                     StorefrontKeys::Ids().c_str(), kMaxNameBytes);
            return false;
        }
        const RedisReply reply = m_server.Run({"HGET", StorefrontKeys::Ids(), field}, kMaxNameBytes);
        return RedisText(reply.get(), kMaxNameBytes, name) && IsServerUserName(name.c_str());
    }

    // An id is the player's only when its own claim made the table's entry:
    // one another player claimed first is passed by.
    bool TakeNewId(const char* name, uint64_t firstId, uint64_t& id)
    {
        for (int attempt = 0; attempt < kIdAttempts; ++attempt)
        {
            const RedisReply counted = m_server.Run({"INCR", StorefrontKeys::NextUserId()});
            long long count = 0;
            if (!RedisInteger(counted.get(), count) || count <= 0)
                return false;
            id = firstId + static_cast<uint64_t>(count) - 1;
            const std::string idText = std::to_string(id);
            long long claimed = 0;
            if (!RedisInteger(m_server.Run({"HSETNX", StorefrontKeys::Ids(), idText, name}).get(), claimed))
                return false;
            if (claimed == 1)
                return static_cast<bool>(
                    m_server.Run({"HSET", StorefrontKeys::UserRecord(name), "id", idText, "name", name}));
        }
        LogError("Pendrel Platform: the next %d ids were all claimed by others; %s has none\n", kIdAttempts,
                 name);
        return false;
    }

    RedisLink& m_server;
    std::string m_token;
    uint64_t m_renewedAt = 0;
};
} // namespace

std::unique_ptr<UserStore> MakeRedisUserStore(RedisLink& server)
{
    return std::make_unique<RedisUserStore>(server);
}
