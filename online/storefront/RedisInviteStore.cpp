// The invitations on the storefront's server: a list per invitee of
// "LOBBY FROM" texts that lives a minute after the last invitation.

#include "core/LogError.h"
#include "online/storefront/RedisLink.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontKeys.h"
#include "online/storefront/StorefrontStoreMakers.h"

#include <cstdlib>

namespace
{
constexpr const char* kInviteSeconds = "60";
constexpr size_t kMaxInvites = 16;
// What a list of short invitations takes on the server, with room to spare.
constexpr size_t kMaxInviteListBytes = 64 * 1024;

class RedisInviteStore : public InviteStore
{
public:
    explicit RedisInviteStore(RedisLink& server) : m_server(server) {}

    bool Invite(const char* invitee, uint64_t lobby, uint64_t from) override
    {
        const std::string key = StorefrontKeys::Invite(invitee);
        return !m_server
                    .RunAtomically({{"RPUSH", key, std::to_string(lobby) + " " + std::to_string(from)},
                                    {"EXPIRE", key, kInviteSeconds}})
                    .empty();
    }

    std::vector<Invitation> Take(const char* name) override
    {
        std::vector<Invitation> invites;
        const std::string key = StorefrontKeys::Invite(name);
        // A list holding a value no invitation can be would be refused at every
        // look: the player's invitations go (they last a minute anyway). Its
        // size is asked first, so a large one is never read.
        long long bytes = 0;
        if (!RedisInteger(m_server.Run({"MEMORY", "USAGE", key}).get(), bytes))
            return invites;
        if (bytes > static_cast<long long>(kMaxInviteListBytes))
        {
            LogError("Pendrel Platform refused %s: %lld bytes, more than invitations take\n", key.c_str(),
                     bytes);
            m_server.Send({{"DEL", key}});
            return invites;
        }
        // Read, then trimmed without waiting: only this player takes from
        // its list, and others only add at its end.
        const RedisReply taken = m_server.Run({"LRANGE", key, "0", std::to_string(kMaxInvites - 1)});
        if (!RedisIsArray(taken.get(), kMaxInvites))
            return invites;
        if (taken->elements > 0)
            m_server.Send({{"LTRIM", key, std::to_string(taken->elements), "-1"}});
        for (size_t i = 0; i < taken->elements; ++i)
        {
            // What is not "LOBBY FROM" is handed on as lobby 0, for the caller to refuse.
            std::string text;
            const bool read = RedisText(taken->element[i], 48, text);
            const size_t space = text.find(' ');
            if (!read || space == std::string::npos)
                invites.push_back({0, 0});
            else
                invites.push_back(
                    {StorefrontParseId(text.substr(0, space)), StorefrontParseId(text.substr(space + 1))});
        }
        return invites;
    }

private:
    RedisLink& m_server;
};
} // namespace

std::unique_ptr<InviteStore> MakeRedisInviteStore(RedisLink& server)
{
    return std::make_unique<RedisInviteStore>(server);
}
