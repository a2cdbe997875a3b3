// The cloud files on the storefront's server: the fields of one hash per
// player, which only that player writes.

#include "core/LogError.h"
#include "online/storefront/RedisLink.h"
#include "online/storefront/StorefrontKeys.h"
#include "online/storefront/StorefrontStoreMakers.h"

namespace
{
// Each player's files are fields of one hash keyed by the player, and each field is named after
// its file.
class RedisCloudStore : public CloudStore
{
public:
    explicit RedisCloudStore(RedisLink& server) : m_server(server) {}

    // HEXISTS answers 1 only for a present field.
    bool Exists(const char* user, const char* file) override { return Ask("HEXISTS", user, file) == 1; }

    int32_t Size(const char* user, const char* file, int32_t maxBytes) override
    {
        const long long size = Ask("HSTRLEN", user, file);
        // Missing files, empty files, failed commands and files above maxBytes all report 0.
        return size > 0 && size <= maxBytes ? static_cast<int32_t>(size) : 0;
    }

    bool Read(const char* user, const char* file, int32_t maxBytes, std::vector<uint8_t>& bytes) override
    {
        // The length first: a file larger than allowed is never read whole.
        if (Ask("HSTRLEN", user, file) > maxBytes)
        {
            LogError("Pendrel Platform refused the cloud file \"%s\" of %s: larger than allowed\n", file,
                     StorefrontKeys::UserCloud(user).c_str());
            return false;
        }
        // The reply bound also stops the connection from reading on if the file grew after its
        // length was asked.
        const RedisReply reply =
            m_server.Run({"HGET", StorefrontKeys::UserCloud(user), file}, static_cast<size_t>(maxBytes));
        std::string text;
        if (!RedisText(reply.get(), static_cast<size_t>(maxBytes), text))
        {
            // A missing file (nil) or a lost server (no reply) fails without this report.
            if (reply && reply->type != REDIS_REPLY_NIL)
                LogError("Pendrel Platform: the cloud file \"%s\" on the server is larger than allowed\n",
                         file);
            return false;
        }
        bytes.assign(text.begin(), text.end());
        return true;
    }

    bool Write(const char* user, const char* file, const void* data, int32_t size) override
    {
        // A size of zero or less stores an empty file.
        const std::string bytes =
            size > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : "";
        // Fails when the server is unreachable or refuses the HSET, since Run then gives no reply.
        return static_cast<bool>(m_server.Run({"HSET", StorefrontKeys::UserCloud(user), file, bytes}));
    }

private:
    long long Ask(const char* command, const char* user, const char* file)
    {
        long long number = 0;
        const RedisReply reply = m_server.Run({command, StorefrontKeys::UserCloud(user), file});
        // 0 stands for both a failed command and a zero answer.
        return RedisInteger(reply.get(), number) ? number : 0;
    }

    RedisLink& m_server;
};
} // namespace

std::unique_ptr<CloudStore> MakeRedisCloudStore(RedisLink& server)
{
    return std::make_unique<RedisCloudStore>(server);
}
