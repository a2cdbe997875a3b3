// The invitations on the storefront's server: a list per invitee of
// "LOBBY FROM" texts that lives a minute after the last invitation.

#include "online/storefront/RedisConnection.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontKeys.h"
#include "online/storefront/StorefrontStoreMakers.h"

#include <cstdlib>

namespace
{
constexpr const char* kInviteSeconds = "60";
constexpr size_t kMaxInvites = 16;

class RedisInviteStore : public InviteStore
{
public:
    explicit RedisInviteStore(RedisConnection& server) : m_server(server) {}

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
        const std::vector<RedisReply> replies =
            m_server.RunAtomically({{"LRANGE", key, "0", std::to_string(kMaxInvites - 1)},
                                    {"LTRIM", key, std::to_string(kMaxInvites), "-1"}});
        // A list holding a value no invitation can be would be refused at every
        // look: the player's invitations go (they last a minute anyway).
        if (replies.empty() && m_server.RefusedLast())
            m_server.Run({"DEL", key});
        if (replies.empty() || !RedisIsArray(replies[0].get(), kMaxInvites))
            return invites;
        for (size_t i = 0; i < replies[0]->elements; ++i)
        {
            // What is not "LOBBY FROM" is handed on as lobby 0, for the caller to refuse.
            std::string text;
            const bool read = RedisText(replies[0]->element[i], 48, text);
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
    RedisConnection& m_server;
};
} // namespace

std::unique_ptr<InviteStore> MakeRedisInviteStore(RedisConnection& server)
{
    return std::make_unique<RedisInviteStore>(server);
}
