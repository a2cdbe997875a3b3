// The statistics on the storefront's server: one text per player under its
// own key, and the schema the administrator stores.

#include "core/LogError.h"
#include "online/storefront/RedisConnection.h"
#include "online/storefront/StorefrontKeys.h"
#include "online/storefront/StorefrontStoreMakers.h"

namespace
{
class RedisStatsStore : public StatsStore
{
public:
    explicit RedisStatsStore(RedisConnection& server) : m_server(server) {}

    bool Read(const char* name, std::string& schema, std::string& values) override
    {
        const std::vector<RedisReply> replies =
            m_server.RunAll({{"GET", StorefrontKeys::Schema()}, {"GET", StorefrontKeys::UserStats(name)}});
        if (replies.empty())
            return false;
        RedisText(replies[0].get(), kMaxStatsBytes, schema);
        if (!RedisText(replies[1].get(), kMaxStatsBytes, values) && replies[1]->type != REDIS_REPLY_NIL)
        {
            LogError("Pendrel Platform: the statistics of %s on the server are not readable\n", name);
            return false;
        }
        return true;
    }

    bool Write(const char* name, const std::string& values) override
    {
        return static_cast<bool>(m_server.Run({"SET", StorefrontKeys::UserStats(name), values}));
    }

private:
    RedisConnection& m_server;
};
} // namespace

std::unique_ptr<StatsStore> MakeRedisStatsStore(RedisConnection& server)
{
    return std::make_unique<RedisStatsStore>(server);
}
