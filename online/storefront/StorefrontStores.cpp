#include "online/storefront/StorefrontStores.h"

#include "core/Clock.h"
#include "online/storefront/RedisLink.h"
#include "online/storefront/StorefrontStoreMakers.h"

namespace
{
// A presence lasts 10 s and players reach a server that is back within 2 s.
constexpr uint64_t kJustBackMicroseconds = 10000000;

struct Stores
{
    RedisLink* server = nullptr;
    std::unique_ptr<UserStore> users;
    std::unique_ptr<LobbyStore> lobbies;
    std::unique_ptr<InviteStore> invites;
    std::unique_ptr<StatsStore> stats;
    std::unique_ptr<CloudStore> cloud;
    std::unique_ptr<BoardStore> boards;
};

Stores g_stores;

Stores& Chosen()
{
    if (!g_stores.users)
        StorefrontUseFolderStores("");
    return g_stores;
}
} // namespace

void StorefrontUseFolderStores(const char* folder)
{
    g_stores = Stores();
    g_stores.users = MakeFolderUserStore(folder);
    g_stores.lobbies = MakeFolderLobbyStore(folder);
    g_stores.invites = MakeFolderInviteStore(folder);
    g_stores.stats = MakeFolderStatsStore(folder);
    g_stores.cloud = MakeFolderCloudStore(folder);
    g_stores.boards = MakeFolderBoardStore(folder);
}

void StorefrontUseRedisStores(RedisLink& server)
{
    g_stores = Stores();
    g_stores.server = &server;
    g_stores.users = MakeRedisUserStore(server);
    g_stores.lobbies = MakeRedisLobbyStore(server);
    g_stores.invites = MakeRedisInviteStore(server);
    g_stores.stats = MakeRedisStatsStore(server);
    g_stores.cloud = MakeRedisCloudStore(server);
    g_stores.boards = MakeRedisBoardStore(server);
}

void StorefrontForgetStores()
{
    g_stores = Stores();
}

void StorefrontStoresPump()
{
    if (g_stores.server)
        g_stores.server->Pump();
}

UserStore& StorefrontUserStore()
{
    return *Chosen().users;
}

LobbyStore& StorefrontLobbyStore()
{
    return *Chosen().lobbies;
}

InviteStore& StorefrontInviteStore()
{
    return *Chosen().invites;
}

StatsStore& StorefrontStatsStore()
{
    return *Chosen().stats;
}

CloudStore& StorefrontCloudStore()
{
    return *Chosen().cloud;
}

BoardStore& StorefrontBoardStore()
{
    return *Chosen().boards;
}

bool StorefrontStoreIsDown()
{
    return g_stores.server && !g_stores.server->IsUp();
}

bool StorefrontStoreJustBack()
{
    const uint64_t backAt = g_stores.server ? g_stores.server->BackAt() : 0;
    return backAt != 0 && ClockNow() - backAt < kJustBackMicroseconds;
}
