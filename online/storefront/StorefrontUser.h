#pragma once
// The signed-in user of the storefront, kept in the user store
// (UserStore.h). PENDREL_PLATFORM_USER names the user and persona (the login
// name by default). The first sign-in takes a 64-bit id that the user keeps;
// while the process lives it holds the user's presence, so a second process
// of the same user cannot sign in, and a process that died lets it go.

#include <cstdint>

bool StorefrontSignIn();
void StorefrontSignOut();
bool StorefrontSignedIn();
uint64_t StorefrontUserId();
const char* StorefrontUserName();

// True while a process of the named user holds its presence.
bool StorefrontUserIsLive(const char* name);
// The name of the user with that id; false when no user has it.
bool StorefrontFindUserById(uint64_t id, char* name, int size);
// The id of the named user while it is signed in.
bool StorefrontFindLiveUser(const char* name, uint64_t& id);
// Renews what keeps the user signed in; run by the pump.
void StorefrontUserPump();
