#include "online/storefront/StorefrontUser.h"

#include "core/FixedString.h"
#include "core/LogError.h"
#include "online/storefront/SteamInterfaces.h"
#include "online/storefront/StorefrontBoards.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontStores.h"
#include "platform/UserLocale.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Ids look like the platform's individual-account ids.
constexpr uint64_t kFirstUserId = 76561197960265729ull;
constexpr uint32_t kAppId = 4801;

struct SignedInUser
{
    bool signedIn = false;
    FixedString64 name;
    uint64_t id = 0;
};

SignedInUser g_user;

bool IsUsableName(const char* name)
{
    if (!name[0] || StringIsDots(name))
        return false;
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c < ' ')
            return false;
    return true;
}

void ChooseUserName(FixedString64& name)
{
    const char* chosen = getenv("PENDREL_PLATFORM_USER");
    if (chosen && chosen[0])
    {
        name.Set(chosen);
        return;
    }
    char login[64];
    GetLoginUserName(login, sizeof login);
    name.Set(login[0] ? login : "player");
}

} // namespace

bool StorefrontSignIn()
{
    StorefrontSignOut();
    ChooseUserName(g_user.name);
    if (!IsUsableName(g_user.name))
    {
        LogError("Pendrel Platform cannot sign in a user named \"%s\"\n", g_user.name.c_str());
        return false;
    }
    if (!StorefrontUserStore().SignIn(g_user.name, kFirstUserId, g_user.id))
    {
        LogError("Pendrel Platform could not sign %s in\n", g_user.name.c_str());
        StorefrontUserStore().SignOut(g_user.name);
        g_user = SignedInUser();
        return false;
    }
    g_user.signedIn = true;
    return true;
}

void StorefrontSignOut()
{
    if (g_user.signedIn)
        StorefrontUserStore().SignOut(g_user.name);
    g_user = SignedInUser();
}

bool StorefrontSignedIn()
{
    return g_user.signedIn;
}

uint64_t StorefrontUserId()
{
    return g_user.signedIn ? g_user.id : 0;
}

const char* StorefrontUserName()
{
    return g_user.signedIn ? g_user.name.c_str() : "";
}

void StorefrontUserPump()
{
    if (g_user.signedIn)
        StorefrontUserStore().Pump(g_user.name);
}

bool StorefrontUserIsLive(const char* name)
{
    return StorefrontUserStore().IsLive(name);
}

bool StorefrontFindUserById(uint64_t id, char* name, int size)
{
    std::string found;
    if (!StorefrontUserStore().FindById(id, found))
        return false;
    snprintf(name, static_cast<size_t>(size), "%s", found.c_str());
    return true;
}

bool StorefrontFindLiveUser(const char* name, uint64_t& id)
{
    return g_user.signedIn && IsUsableName(name) && StorefrontUserIsLive(name) &&
           StorefrontUserStore().FindByName(name, id) && id >= kFirstUserId;
}

bool ISteamUser::BLoggedOn()
{
    return g_user.signedIn;
}

CSteamID ISteamUser::GetSteamID()
{
    return StorefrontUserId();
}

const char* ISteamFriends::GetPersonaName()
{
    return StorefrontUserName();
}

const char* ISteamFriends::GetFriendPersonaName(CSteamID friendId)
{
    static FixedString64 persona;
    persona.Clear();
    if (!g_user.signedIn)
        return persona;
    if (friendId == g_user.id)
        return g_user.name;
    if (const char* seen = StorefrontBoardPersona(friendId))
        return seen;
    char name[64];
    if (StorefrontFindUserById(friendId, name, sizeof name))
        persona.Set(name);
    return persona;
}

namespace
{
// The other users, in name order.
std::vector<std::pair<std::string, uint64_t>> OtherUsers()
{
    std::vector<std::pair<std::string, uint64_t>> users;
    if (!g_user.signedIn)
        return users;
    users = StorefrontUserStore().All();
    users.erase(std::remove_if(users.begin(), users.end(),
                               [](const auto& user)
                               { return user.first == g_user.name.c_str() || user.second < kFirstUserId; }),
                users.end());
    return users;
}
} // namespace

int ISteamFriends::GetFriendCount(int)
{
    return static_cast<int>(OtherUsers().size());
}

CSteamID ISteamFriends::GetFriendByIndex(int index, int)
{
    const auto users = OtherUsers();
    return index >= 0 && static_cast<size_t>(index) < users.size() ? users[static_cast<size_t>(index)].second
                                                                   : 0;
}

void ISteamFriends::ActivateGameOverlay(const char* dialog)
{
    LogError("Pendrel Platform overlay: %s\n", dialog ? dialog : "");
}

void ISteamFriends::ActivateGameOverlayInviteDialog(CSteamID lobby)
{
    LogError("Pendrel Platform overlay: LobbyInvite for lobby %" PRIu64 "\n", static_cast<uint64_t>(lobby));
}

uint32_t ISteamUtils::GetAppID()
{
    return g_user.signedIn ? kAppId : 0;
}

ISteamUser* SteamUser()
{
    static ISteamUser user;
    return &user;
}

ISteamFriends* SteamFriends()
{
    static ISteamFriends friends;
    return &friends;
}

ISteamUtils* SteamUtils()
{
    static ISteamUtils utils;
    return &utils;
}
