/*
 * Picks the stores, signs the user in and holds a queue of callbacks and call results until the
 * game's pump delivers them. SteamAPI_Init uses the server when StorefrontWantsServer says so, and
 * otherwise a folder chosen from the environment; Start then signs in and opens the link, and
 * undoes both if either fails. Posted callbacks and completed calls are copied into the queue.
 * SteamAPI_RunCallbacks pumps the stores, the user, the link and the lobbies, then delivers only
 * the items that were queued before it began.
 */
#include "online/storefront/Storefront.h"

#include "core/FixedString.h"
#include "core/LogError.h"
#include "core/StringUtil.h"
#include "online/storefront/SteamMatchmaking.h"
#include "online/storefront/SteamUserStats.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontLink.h"
#include "online/storefront/StorefrontServer.h"
#include "online/storefront/StorefrontStores.h"
#include "online/storefront/StorefrontUser.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// A broadcast receiver for one callback id; its serial is unique to this registration.
struct Registration
{
    CCallbackBase* receiver;
    int callbackId;
    uint64_t serial;
};

// A one-shot receiver for one call, removed when its result is delivered.
struct CallResultRegistration
{
    CCallbackBase* receiver;
    SteamAPICall_t call;
};

// The bytes are copied, so the poster's buffer need not outlive the post.
struct Pending
{
    int callbackId;
    SteamAPICall_t call; // k_uAPICallInvalid for a broadcast callback
    bool ioFailure;
    std::vector<uint8_t> data;
};

struct Storefront
{
    bool started = false;
    FixedString256 folder;
    std::vector<Registration> callbacks;
    std::vector<CallResultRegistration> callResults;
    std::deque<Pending> pending;
    // Handed out by StorefrontNewCall, counting up from 1 while started; it goes back to 1 at
    // shutdown.
    SteamAPICall_t nextCall = 1;
    // Tells a registration from a later one of a receiver at the same address.
    uint64_t nextRegistration = 1;
};

Storefront g_storefront;

// Tried in order: PENDREL_PLATFORM_DIR as given, then XDG_STATE_HOME/pendrel/platform, then
// HOME/.local/state/pendrel/platform. An empty variable is skipped, and the result is false when
// none is set.
bool ChooseFolder(FixedString256& folder)
{
    if (const char* explicitFolder = getenv("PENDREL_PLATFORM_DIR"); explicitFolder && *explicitFolder)
    {
        folder.Set(explicitFolder);
        return true;
    }
    if (const char* state = getenv("XDG_STATE_HOME"); state && *state)
    {
        folder.Format("%s/pendrel/platform", state);
        return true;
    }
    if (const char* home = getenv("HOME"); home && *home)
    {
        folder.Format("%s/.local/state/pendrel/platform", home);
        return true;
    }
    return false;
}

// Matches by serial, so a new receiver at a freed receiver's address does not count as the old
// one.
bool IsStillRegistered(const Registration& registration)
{
    for (const Registration& current : g_storefront.callbacks)
        if (current.serial == registration.serial)
            return true;
    return false;
}

void Deliver(const Pending& item)
{
    void* data = const_cast<uint8_t*>(item.data.data());
    if (item.call == k_uAPICallInvalid)
    {
        // Copy first: a receiver may unregister itself or others while it
        // runs, and one that was removed (perhaps destroyed) is not run.
        const std::vector<Registration> receivers = g_storefront.callbacks;
        for (const Registration& registration : receivers)
            if (registration.callbackId == item.callbackId && IsStillRegistered(registration))
                registration.receiver->Run(data);
        return;
    }
    // Only the first registration for the call runs, and it is erased before Run, so the receiver
    // can register or unregister freely. A result with no receiver is dropped.
    auto& results = g_storefront.callResults;
    for (size_t i = 0; i < results.size(); ++i)
    {
        if (results[i].call != item.call)
            continue;
        CCallbackBase* receiver = results[i].receiver;
        results.erase(results.begin() + static_cast<long>(i));
        receiver->Run(data, item.ioFailure, item.call);
        return;
    }
}
// Signs the user in on the chosen stores and opens its datagram socket.
bool Start()
{
    // On failure each step is undone, including any server connection that SteamAPI_Init opened.
    if (!StorefrontSignIn() || !StorefrontLinkOpen())
    {
        StorefrontSignOut();
        StorefrontForgetStores();
        StorefrontServerClose();
        g_storefront.folder.Clear();
        return false;
    }
    g_storefront.started = true;
    // The worker starts only once sign-in and the link have both succeeded.
    StorefrontServerStartWorker();
    return true;
}
} // namespace

bool SteamAPI_Init()
{
    // A repeated call keeps the running stores and does not read the environment again.
    if (g_storefront.started)
        return true;
    const char* mode = getenv("PENDREL_PLATFORM");
    if (mode && StringEquals(mode, "off"))
        return false;
    if (StorefrontWantsServer())
    {
        if (!StorefrontServerOpen())
            return false;
        StorefrontUseRedisStores(StorefrontServer());
        return Start();
    }
    FixedString256 folder;
    if (!ChooseFolder(folder) || !StorefrontMakeFolders(folder))
    {
        // The folder text may be empty when no variable chose one.
        LogError("Pendrel Platform could not use its folder %s\n", folder.c_str());
        return false;
    }
    g_storefront.folder = folder;
    StorefrontUseFolderStores(folder);
    return Start();
}

void SteamAPI_Shutdown()
{
    StorefrontServerShuttingDown();
    StorefrontLinkClose();
    StorefrontLobbiesForget();
    StorefrontUserStatsForget();
    StorefrontSignOut();
    // The worker sends what was queued before the stores go.
    StorefrontServerClose();
    StorefrontForgetStores();
    // Resetting the whole state clears started, the folder, both registration lists, the queue and
    // both counters.
    g_storefront = Storefront();
}

void SteamAPI_RunCallbacks()
{
    if (!g_storefront.started)
        return;
    StorefrontStoresPump();
    StorefrontUserPump();
    StorefrontLinkPump();
    StorefrontLobbiesPump();
    // Only what was queued before this pump runs now; what the receivers
    // queue themselves waits for the next frame.
    size_t count = g_storefront.pending.size();
    // For example, with 3 items queued and a receiver that posts 2 more, the loop runs 3 times and
    // the 2 wait for the next frame. The emptiness test stops the loop when a receiver empties the
    // queue, as SteamAPI_Shutdown does.
    while (count-- > 0 && !g_storefront.pending.empty())
    {
        Pending item = std::move(g_storefront.pending.front());
        g_storefront.pending.pop_front();
        Deliver(item);
    }
}

void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId)
{
    if (!callback)
        return;
    callback->m_iCallback = callbackId;
    g_storefront.callbacks.push_back({callback, callbackId, g_storefront.nextRegistration++});
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    auto& callbacks = g_storefront.callbacks;
    // Walks backwards so that erasing does not skip entries; every registration of the receiver is
    // removed.
    for (size_t i = callbacks.size(); i-- > 0;)
        if (callbacks[i].receiver == callback)
            callbacks.erase(callbacks.begin() + static_cast<long>(i));
}

void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    if (callback && call != k_uAPICallInvalid)
        g_storefront.callResults.push_back({callback, call});
}

void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    auto& results = g_storefront.callResults;
    for (size_t i = results.size(); i-- > 0;)
        if (results[i].receiver == callback && results[i].call == call)
            results.erase(results.begin() + static_cast<long>(i));
}

void StorefrontPostCallback(int callbackId, const void* data, int size)
{
    // Posts are dropped before start, and a negative size is dropped too.
    if (!g_storefront.started || size < 0)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    g_storefront.pending.push_back(
        {callbackId, k_uAPICallInvalid, false, std::vector<uint8_t>(bytes, bytes + size)});
}

SteamAPICall_t StorefrontNewCall()
{
    return g_storefront.started ? g_storefront.nextCall++ : k_uAPICallInvalid;
}

void StorefrontCompleteCall(SteamAPICall_t call, int callbackId, const void* data, int size, bool ioFailure)
{
    if (!g_storefront.started || call == k_uAPICallInvalid || size < 0)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    g_storefront.pending.push_back({callbackId, call, ioFailure, std::vector<uint8_t>(bytes, bytes + size)});
}

const char* StorefrontFolder()
{
    // On the server path this is never set, so it is empty.
    return g_storefront.folder;
}
