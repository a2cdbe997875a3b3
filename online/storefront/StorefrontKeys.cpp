#include "online/storefront/StorefrontKeys.h"

namespace StorefrontKeys
{
namespace
{
const char* const kPrefix = "pendrel:";

std::string UserKey(const char* name, const char* part)
{
    return std::string(kPrefix) + "user:" + name + ":" + part;
}

std::string Shared(const char* part)
{
    return std::string(kPrefix) + part;
}
} // namespace

std::string UserRecord(const char* name)
{
    return UserKey(name, "record");
}

std::string UserLive(const char* name)
{
    return UserKey(name, "live");
}

std::string UserStats(const char* name)
{
    return UserKey(name, "stats");
}

std::string UserCloud(const char* name)
{
    return UserKey(name, "cloud");
}

std::string Ids()
{
    return Shared("ids");
}

std::string NextUserId()
{
    return Shared("next-user-id");
}

std::string Schema()
{
    return Shared("schema");
}

std::string Lobby(uint64_t id)
{
    return Shared("lobby:") + std::to_string(id);
}

std::string Lobbies()
{
    return Shared("lobbies");
}

std::string NextLobbyId()
{
    return Shared("next-lobby-id");
}

std::string Invite(const char* name)
{
    return Shared("invite:") + name;
}

std::string BoardSorts()
{
    return Shared("board:sorts");
}

std::string BoardScores(const char* board)
{
    return Shared("board:scores:") + board;
}

std::string BoardPersonas(const char* board)
{
    return Shared("board:personas:") + board;
}

std::string BoardSequence(const char* board)
{
    return Shared("board:sequence:") + board;
}

const std::vector<Family>& Families()
{
    static const std::vector<Family> families = {
        {UserRecord("ann"), Writer::OwnPlayer},
        {UserLive("ann"), Writer::OwnPlayer},
        {UserStats("ann"), Writer::OwnPlayer},
        {UserCloud("ann"), Writer::OwnPlayer},
        {Ids(), Writer::ClaimOnly},
        {NextUserId(), Writer::ClaimOnly},
        {Schema(), Writer::Administrator},
        {Lobby(109775240917663744ull), Writer::AnyPlayer},
        {Lobbies(), Writer::AnyPlayer},
        {NextLobbyId(), Writer::AnyPlayer},
        {Invite("ann"), Writer::AnyPlayer},
        {BoardSorts(), Writer::AnyPlayer},
        {BoardScores("laps"), Writer::AnyPlayer},
        {BoardPersonas("laps"), Writer::AnyPlayer},
        {BoardSequence("laps"), Writer::AnyPlayer},
    };
    return families;
}
} // namespace StorefrontKeys
