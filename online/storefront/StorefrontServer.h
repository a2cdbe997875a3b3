#pragma once
// The storefront's Redis server, chosen with
// PENDREL_PLATFORM=redis://[USER:PASSWORD@]HOST:PORT[/DB]. Its keys are named
// in StorefrontKeys.h; the stores of StorefrontStores.h use the connection.

#include "online/storefront/RedisLink.h"

// True when PENDREL_PLATFORM names a server.
bool StorefrontWantsServer();
// Connects to the server PENDREL_PLATFORM names; false (reported) when it cannot.
bool StorefrontServerOpen();
// Once signed in, the server's commands leave the frame thread.
void StorefrontServerStartWorker();
// Calls made while the engine shuts down wait as at sign-in.
void StorefrontServerShuttingDown();
void StorefrontServerClose();
RedisLink& StorefrontServer();

// Player names on the server are letters, digits, '_', '-' and '.', so that
// no name's keys fall under another's.
bool IsServerUserName(const char* name);
