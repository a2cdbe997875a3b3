#include "online/storefront/StorefrontLink.h"

#include "core/Clock.h"
#include "core/FixedString.h"
#include "core/LogError.h"
#include "online/storefront/PeerSeal.h"
#include "online/storefront/SteamInterfaces.h"
#include "online/storefront/Storefront.h"
#include "online/storefront/StorefrontStores.h"
#include "online/storefront/StorefrontUser.h"

#include <arpa/inet.h>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint64_t kLivenessCheckMicroseconds = 250000;
constexpr size_t kMaxQueuedDatagrams = 2048;
constexpr size_t kMaxHeldDatagrams = 256;
// Anyone on loopback can write any sender id: unknown senders waiting for the
// game to accept them are capped, so made-up ids cannot grow the table.
constexpr size_t kMaxWaitingPeers = 32;
// A datagram that fails its check makes the link read its sender's key
// again (the sender may have restarted), at most this often per sender.
constexpr uint64_t kKeyRereadMicroseconds = kLivenessCheckMicroseconds;
// Senders not yet known are looked up at most this many a second, and the
// same one at most once a second, so made-up ids cannot keep the link busy.
constexpr size_t kMaxLookupsPerSecond = 2 * kMaxWaitingPeers;
constexpr uint64_t kLookupWindowMicroseconds = 1000000;
// A refused datagram is reported once per sender in this long.
constexpr uint64_t kRefusedReportMicroseconds = 10000000;
constexpr size_t kWireBytes = kStorefrontWireHeaderBytes + ISteamNetworking::kMaxPacketBytes + kPeerSealBytes;

struct Datagram
{
    CSteamID sender;
    std::vector<uint8_t> bytes;
};

struct Peer
{
    CSteamID id = 0;
    FixedString64 name;
    uint16_t port = 0;
    in_addr address = {htonl(INADDR_LOOPBACK)};
    bool live = false;
    bool accepted = false;
    bool requestPosted = false;
    bool failPosted = false;
    uint64_t checkedAt = 0;
    PeerSeal seal;
    uint64_t refusedReportedAt = 0;
    bool refusedReported = false;
};

struct Lookup
{
    CSteamID id;
    uint64_t at;
};

struct Link
{
    int socket = -1;
    uint16_t port = 0;
    in_addr address = {htonl(INADDR_LOOPBACK)}; // the address published for peers
    uint16_t relayPort = 0;
    std::vector<Peer> peers;
    std::deque<Datagram> incoming;
    std::deque<Datagram> held;
    uint64_t lastLivenessCheck = 0;
    bool waitingFullReported = false;
    std::unique_ptr<PeerKeyPair> keys;
    std::deque<Lookup> lookups; // of senders not yet known, in the last second
    uint64_t unknownReportedAt = 0;
    bool unknownReported = false;
};

Link g_link;

Peer* FindPeer(CSteamID id)
{
    for (Peer& peer : g_link.peers)
        if (peer.id == id)
            return &peer;
    return nullptr;
}

Peer& FindOrAddPeer(CSteamID id)
{
    if (Peer* peer = FindPeer(id))
        return *peer;
    Peer peer;
    peer.id = id;
    g_link.peers.push_back(peer);
    return g_link.peers.back();
}

void PostConnectFail(Peer& peer)
{
    if (peer.failPosted)
        return;
    peer.failPosted = true;
    P2PSessionConnectFail_t fail{peer.id, 1};
    StorefrontPostCallback(P2PSessionConnectFail_t::k_iCallback, &fail, sizeof fail);
}

// Looks the peer up again: its name, whether it lives, where it is reached
// and its key. A server that cannot answer changes nothing: a game in
// progress goes on with the peers it knows. A peer without a usable key
// cannot be reached: nothing it sends could be told from a forgery.
void Resolve(Peer& peer)
{
    peer.checkedAt = ClockNow();
    if (StorefrontStoreIsDown())
        return;
    char name[64];
    const bool wasLive = peer.live;
    peer.live = false;
    if (!StorefrontFindUserById(peer.id, name, sizeof name))
    {
        peer.live = wasLive && StorefrontStoreIsDown();
        return;
    }
    in_addr address = {};
    UserEndpoint endpoint;
    const EndpointAnswer answer = StorefrontUserStore().ReadEndpoint(name, endpoint);
    if (answer == EndpointAnswer::Unreachable ||
        (answer == EndpointAnswer::Gone && wasLive && StorefrontStoreJustBack()))
    {
        peer.live = wasLive;
        return;
    }
    if (answer != EndpointAnswer::Found || inet_pton(AF_INET, endpoint.address.c_str(), &address) != 1)
        return;
    const uint16_t port = endpoint.port;
    const std::string& keyText = endpoint.key;
    uint8_t key[kPeerKeyBytes];
    if (!g_link.keys || !PeerKeyFromText(keyText, key) ||
        (!peer.seal.HasPeerKey(key) && !peer.seal.Start(*g_link.keys, key)))
        return;
    peer.name.Set(name);
    peer.port = port;
    peer.address = address;
    peer.live = true;
    peer.failPosted = false;
}

bool SendTo(const Peer& peer, const uint8_t* bytes, size_t size)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr = g_link.relayPort ? in_addr{htonl(INADDR_LOOPBACK)} : peer.address;
    address.sin_port = htons(g_link.relayPort ? g_link.relayPort : peer.port);
    return sendto(g_link.socket, bytes, size, 0, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
           static_cast<ssize_t>(size);
}

size_t WaitingPeerCount()
{
    size_t waiting = 0;
    for (const Peer& peer : g_link.peers)
        waiting += peer.accepted ? 0 : 1;
    return waiting;
}

// False, with one report until there is room again, when a new sender finds the waiting peers full.
bool HasRoomFor(CSteamID sender)
{
    if (FindPeer(sender) || WaitingPeerCount() < kMaxWaitingPeers)
    {
        g_link.waitingFullReported = false;
        return true;
    }
    if (!g_link.waitingFullReported)
        LogError("Pendrel Platform dropped datagrams from new peers: %zu peers wait to be accepted.\n",
                 kMaxWaitingPeers);
    g_link.waitingFullReported = true;
    return false;
}

void Admit(Datagram&& datagram)
{
    if (!HasRoomFor(datagram.sender))
        return;
    Peer& peer = FindOrAddPeer(datagram.sender);
    if (peer.accepted)
    {
        if (g_link.incoming.size() < kMaxQueuedDatagrams)
            g_link.incoming.push_back(std::move(datagram));
        return;
    }
    if (g_link.held.size() < kMaxHeldDatagrams)
        g_link.held.push_back(std::move(datagram));
    if (!peer.requestPosted)
    {
        peer.requestPosted = true;
        P2PSessionRequest_t request{peer.id};
        StorefrontPostCallback(P2PSessionRequest_t::k_iCallback, &request, sizeof request);
    }
}

void ReadSocket()
{
    if (g_link.socket < 0)
        return;
    uint8_t buffer[kWireBytes];
    for (size_t i = 0; i < kMaxQueuedDatagrams; ++i)
    {
        const ssize_t got = recv(g_link.socket, buffer, sizeof buffer, 0);
        if (got < 0)
            return;
        StorefrontLinkTakeWire(buffer, static_cast<size_t>(got));
    }
}

// Resolves a peer in session again; the game hears once when it is gone.
void Recheck(Peer& peer)
{
    const bool wasLive = peer.live;
    Resolve(peer);
    if (peer.accepted && wasLive && !peer.live)
        PostConnectFail(peer);
}

void CheckLiveness()
{
    const uint64_t now = ClockNow();
    if (now - g_link.lastLivenessCheck < kLivenessCheckMicroseconds)
        return;
    g_link.lastLivenessCheck = now;
    for (Peer& peer : g_link.peers)
        if (peer.accepted)
            Recheck(peer);
}

// True when a sender not yet known may be looked up now (see kMaxLookupsPerSecond).
bool MayLookUp(CSteamID sender)
{
    const uint64_t now = ClockNow();
    while (!g_link.lookups.empty() && now - g_link.lookups.front().at >= kLookupWindowMicroseconds)
        g_link.lookups.pop_front();
    if (g_link.lookups.size() >= kMaxLookupsPerSecond)
        return false;
    for (const Lookup& lookup : g_link.lookups)
        if (lookup.id == sender)
            return false;
    g_link.lookups.push_back({sender, now});
    return true;
}

// One line per sender (one for all senders not known) in kRefusedReportMicroseconds.
void ReportRefused(CSteamID sender, uint64_t& reportedAt, bool& reported)
{
    const uint64_t now = ClockNow();
    if (reported && now - reportedAt < kRefusedReportMicroseconds)
        return;
    reported = true;
    reportedAt = now;
    LogError("Pendrel Platform dropped a datagram that claims to come from %" PRIu64
             " but does not carry that player's key (forged, altered or sent again)\n",
             static_cast<uint64_t>(sender));
}

// True when the game's bytes and their seal came from the peer the datagram
// names. A datagram that fails is dropped as one that never arrived; before
// that, the peer's key is read again, as a peer that restarted has a new one.
bool IsAuthentic(CSteamID sender, const uint8_t* body, size_t size)
{
    if (Peer* peer = FindPeer(sender))
    {
        if (peer->seal.Open(sender, body, size))
            return true;
        if (ClockNow() - peer->checkedAt >= kKeyRereadMicroseconds)
        {
            Recheck(*peer);
            if (peer->seal.Open(sender, body, size))
                return true;
        }
        ReportRefused(sender, peer->refusedReportedAt, peer->refusedReported);
        return false;
    }
    if (sender == StorefrontUserId() || !HasRoomFor(sender) || !MayLookUp(sender))
        return false;
    Peer candidate;
    candidate.id = sender;
    Resolve(candidate);
    if (!candidate.seal.Open(sender, body, size))
    {
        ReportRefused(sender, g_link.unknownReportedAt, g_link.unknownReported);
        return false;
    }
    g_link.peers.push_back(candidate);
    return true;
}

uint16_t RelayPort()
{
    const char* relay = getenv("PENDREL_PLATFORM_RELAY");
    const long port = relay ? strtol(relay, nullptr, 10) : 0;
    return port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

// PENDREL_PLATFORM_ADDRESS, an address of this machine; otherwise every
// address on a server, loopback on the folder.
bool ChooseBindAddress(in_addr& address)
{
    const char* chosen = getenv("PENDREL_PLATFORM_ADDRESS");
    if (chosen && *chosen)
    {
        if (inet_pton(AF_INET, chosen, &address) == 1)
            return true;
        LogError("Pendrel Platform: PENDREL_PLATFORM_ADDRESS \"%s\" is not an IPv4 address\n", chosen);
        return false;
    }
    address.s_addr = htonl(StorefrontUserStore().DefaultBindAddress());
    return true;
}

// Peers reach the bound address; bound to every address, they reach the one
// this machine uses towards the server.
void ChoosePublishedAddress(const in_addr& bound)
{
    g_link.address = bound;
    if (bound.s_addr != htonl(INADDR_ANY))
        return;
    const std::string towardsServer = StorefrontUserStore().AddressTowardsStore();
    if (towardsServer.empty() || inet_pton(AF_INET, towardsServer.c_str(), &g_link.address) != 1)
        g_link.address.s_addr = htonl(INADDR_LOOPBACK);
}

bool WriteEndpoint()
{
    char addressText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &g_link.address, addressText, sizeof addressText);
    return StorefrontUserStore().PublishEndpoint(StorefrontUserName(),
                                                 {addressText, g_link.port, g_link.keys->PublicText()});
}
} // namespace

bool StorefrontLinkOpen()
{
    StorefrontLinkClose();
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    if (!ChooseBindAddress(address.sin_addr))
        return false;
    g_link.socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    socklen_t length = sizeof address;
    if (g_link.socket < 0 ||
        bind(g_link.socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(g_link.socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        LogError("Pendrel Platform could not open its datagram socket\n");
        StorefrontLinkClose();
        return false;
    }
    g_link.port = ntohs(address.sin_port);
    ChoosePublishedAddress(address.sin_addr);
    g_link.relayPort = RelayPort();
    g_link.keys = std::make_unique<PeerKeyPair>();
    if (!g_link.keys->Make())
    {
        LogError("Pendrel Platform could not make the key pair that authenticates its datagrams\n");
        StorefrontLinkClose();
        return false;
    }
    if (!WriteEndpoint())
    {
        LogError("Pendrel Platform could not publish its endpoint\n");
        StorefrontLinkClose();
        return false;
    }
    return true;
}

void StorefrontLinkClose()
{
    if (g_link.socket >= 0)
        close(g_link.socket);
    g_link = Link();
}

void StorefrontLinkPump()
{
    ReadSocket();
    CheckLiveness();
}

void StorefrontLinkTakeWire(const uint8_t* bytes, size_t size)
{
    Datagram datagram;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;
    // Damage in flight fails the checksum and is dropped without a word;
    // a datagram that passes it but not its seal was made to pass it.
    if (size > kWireBytes || !StorefrontWireOpen(bytes, size, datagram.sender, body, bodySize) ||
        bodySize < kPeerSealBytes || !IsAuthentic(datagram.sender, body, bodySize))
        return;
    datagram.bytes.assign(body, body + bodySize - kPeerSealBytes);
    Admit(std::move(datagram));
}

bool ISteamNetworking::SendP2PPacket(CSteamID remote, const void* data, uint32_t size, EP2PSend, int)
{
    if (g_link.socket < 0 || !data || size > kMaxPacketBytes || remote == StorefrontUserId())
        return false;
    Peer& peer = FindOrAddPeer(remote);
    peer.accepted = true;
    if (!peer.live && ClockNow() - peer.checkedAt >= kLivenessCheckMicroseconds)
        Resolve(peer);
    if (!peer.live)
    {
        PostConnectFail(peer);
        return false;
    }
    uint8_t body[kMaxPacketBytes + kPeerSealBytes];
    if (size > 0)
        memcpy(body, data, size);
    const size_t sealed = peer.seal.Seal(StorefrontUserId(), body, size);
    uint8_t buffer[kWireBytes];
    const size_t framed = StorefrontWireFrame(StorefrontUserId(), peer.port, body, sealed, buffer);
    return SendTo(peer, buffer, framed);
}

bool ISteamNetworking::IsP2PPacketAvailable(uint32_t* size, int)
{
    ReadSocket();
    if (g_link.incoming.empty())
        return false;
    if (size)
        *size = static_cast<uint32_t>(g_link.incoming.front().bytes.size());
    return true;
}

bool ISteamNetworking::ReadP2PPacket(void* dest, uint32_t destSize, uint32_t* size, CSteamID* remote, int)
{
    ReadSocket();
    if (g_link.incoming.empty())
        return false;
    const Datagram datagram = std::move(g_link.incoming.front());
    g_link.incoming.pop_front();
    const uint32_t length = static_cast<uint32_t>(datagram.bytes.size());
    if (dest && length > 0)
        memcpy(dest, datagram.bytes.data(), length < destSize ? length : destSize);
    if (size)
        *size = length;
    if (remote)
        *remote = datagram.sender;
    return true;
}

bool ISteamNetworking::AcceptP2PSessionWithUser(CSteamID remote)
{
    if (g_link.socket < 0)
        return false;
    Peer& peer = FindOrAddPeer(remote);
    peer.accepted = true;
    peer.requestPosted = false;
    if (!peer.live)
        Resolve(peer);
    // What the peer sent before the session was accepted is delivered now, in order.
    for (auto it = g_link.held.begin(); it != g_link.held.end();)
    {
        if (it->sender != remote)
        {
            ++it;
            continue;
        }
        if (g_link.incoming.size() < kMaxQueuedDatagrams)
            g_link.incoming.push_back(std::move(*it));
        it = g_link.held.erase(it);
    }
    return true;
}

ISteamNetworking* SteamNetworking()
{
    static ISteamNetworking networking;
    return &networking;
}
