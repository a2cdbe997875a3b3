#pragma once
// The stores behind the storefront's services, chosen once at start: the
// folder of this machine, or a Redis server (StorefrontServer.h). Before a
// start the folder's stores answer, as they find nothing.

#include "online/storefront/BoardStore.h"
#include "online/storefront/CloudStore.h"
#include "online/storefront/InviteStore.h"
#include "online/storefront/LobbyStore.h"
#include "online/storefront/StatsStore.h"
#include "online/storefront/UserStore.h"

class RedisLink;

// The folder's stores keep their files below the folder.
void StorefrontUseFolderStores(const char* folder);
// The server's stores send their commands over the connection.
void StorefrontUseRedisStores(RedisLink& server);
void StorefrontForgetStores();
// Logs what the server's worker had to say; run once a frame.
void StorefrontStoresPump();

UserStore& StorefrontUserStore();
LobbyStore& StorefrontLobbyStore();
InviteStore& StorefrontInviteStore();
StatsStore& StorefrontStatsStore();
CloudStore& StorefrontCloudStore();
BoardStore& StorefrontBoardStore();

// True while the stores are on a server that cannot be reached now: what
// they do not answer says nothing of the players.
bool StorefrontStoreIsDown();
// True for a while after the server came back from an outage: one longer
// than a presence lasts leaves the server without the players' presences
// until each renews its own, which each does as soon as it reaches the
// server again. Meanwhile a missing presence is no news of a player leaving.
bool StorefrontStoreJustBack();
