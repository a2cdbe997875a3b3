// The statistics on the storefront's server: one text per player under its
// own key, and the schema the administrator stores.

#include "core/LogError.h"
#include "online/storefront/RedisLink.h"
#include "online/storefront/StorefrontKeys.h"
#include "online/storefront/StorefrontStoreMakers.h"

namespace
{
class RedisStatsStore : public StatsStore
{
public:
    explicit RedisStatsStore(RedisLink& server) : m_server(server) {}

    bool Read(const char* name, std::string& schema, std::string& values) override
    {
        // The lengths first: a value larger than statistics is never read whole.
        const std::string schemaKey = StorefrontKeys::Schema(), valuesKey = StorefrontKeys::UserStats(name);
        const std::string last = std::to_string(kMaxStatsBytes - 1);
        const std::vector<RedisReply> replies = m_server.RunAll({{"STRLEN", schemaKey},
                                                                 {"GETRANGE", schemaKey, "0", last},
                                                                 {"STRLEN", valuesKey},
                                                                 {"GETRANGE", valuesKey, "0", last}});
        if (replies.size() != 4)
            return false;
        if (!Bounded(replies[0].get(), replies[1].get(), schemaKey, schema))
            schema.clear();
        if (!Bounded(replies[2].get(), replies[3].get(), valuesKey, values))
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
    // The value when it is at most a statistics text; an empty text when missing.
    static bool Bounded(const redisReply* length, const redisReply* range, const std::string& key,
                        std::string& text)
    {
        long long bytes = 0;
        text.clear();
        if (!RedisInteger(length, bytes))
            return false;
        if (bytes > static_cast<long long>(kMaxStatsBytes))
        {
            LogError("Pendrel Platform refused %s: %lld bytes, more than statistics hold\n", key.c_str(),
                     bytes);
            return false;
        }
        return bytes == 0 || RedisText(range, kMaxStatsBytes, text);
    }

    RedisLink& m_server;
};
} // namespace

std::unique_ptr<StatsStore> MakeRedisStatsStore(RedisLink& server)
{
    return std::make_unique<RedisStatsStore>(server);
}
