#include "online/Connection.h"
#include "online/ConnectionManager.h"
#include "online/PlatformServices.h"
#include "online/SteamHandler.h"
#include "online/storefront/SteamCallback.h"
#include "online/storefront/SteamInterfaces.h"
#include "online/storefront/StorefrontLink.h"
#include "online/storefront/StorefrontWire.h"
#include "support/FolderPlayer.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
class SessionWatcher
{
public:
    SessionWatcher() : request(this, &SessionWatcher::OnRequest), fail(this, &SessionWatcher::OnFail) {}
    void OnRequest(P2PSessionRequest_t* r) { requests.push_back(r->m_steamIDRemote); }
    void OnFail(P2PSessionConnectFail_t* f) { failures.push_back(f->m_steamIDRemote); }

    std::vector<CSteamID> requests;
    std::vector<CSteamID> failures;

private:
    CCallback<SessionWatcher, P2PSessionRequest_t> request;
    CCallback<SessionWatcher, P2PSessionConnectFail_t> fail;
};

class StorefrontPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("PENDREL_PLATFORM_DIR", dir.Path().c_str(), 1);
        setenv("PENDREL_PLATFORM_USER", "alice", 1);
        unsetenv("PENDREL_PLATFORM");
        unsetenv("PENDREL_PLATFORM_RELAY");
    }
    void TearDown() override
    {
        PlatformShutdown();
        unsetenv("PENDREL_PLATFORM_DIR");
        unsetenv("PENDREL_PLATFORM_USER");
    }

    std::string Read(const std::string& relative) const { return dir.ReadFile(relative); }

    // A live player of the folder with that id, made on first use (signed in after alice).
    FolderPlayer& Player(CSteamID id)
    {
        std::unique_ptr<FolderPlayer>& player = players[id];
        if (!player)
        {
            player = std::make_unique<FolderPlayer>(dir.Path(), "p" + std::to_string(id), id);
            EXPECT_TRUE(player->Meet(Read("users/alice/endpoint")));
        }
        return *player;
    }

    // A datagram sealed and framed as that player's engine sends it to alice.
    std::vector<uint8_t> Framed(CSteamID sender, const std::string& payload)
    {
        return Player(sender).Framed(payload);
    }

    uint16_t Port() const { return static_cast<uint16_t>(std::stoi(Read("users/alice/endpoint"))); }

    void SendRaw(CSteamID sender, const std::string& payload) { SendWire(Framed(sender, payload)); }

    // Bytes on the wire, straight to our socket.
    void SendWire(const std::vector<uint8_t>& bytes)
    {
        const uint16_t port = Port();
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        close(fd);
    }

    // Loopback delivery is immediate, but the read is bounded all the same.
    bool Available(uint32_t& size)
    {
        for (int i = 0; i < 1000; ++i)
            if (SteamNetworking()->IsP2PPacketAvailable(&size))
                return true;
        return false;
    }

    // The next datagram queued for the game, as text; empty when none waits.
    std::string NextDatagram(CSteamID& sender)
    {
        uint32_t size = 0;
        char text[600] = {};
        if (!SteamNetworking()->IsP2PPacketAvailable(&size) ||
            !SteamNetworking()->ReadP2PPacket(text, sizeof text, &size, &sender))
            return "";
        return std::string(text, size);
    }

    TempDir dir;
    std::map<CSteamID, std::unique_ptr<FolderPlayer>> players;
};

// The framed datagram with its game bytes (before the seal) changed and the checksum made right again,
// as a relay on the way could.
std::vector<uint8_t> Tampered(const std::vector<uint8_t>& wire, size_t gameByte, uint8_t change)
{
    uint64_t sender = 0;
    const uint8_t* body = nullptr;
    size_t size = 0;
    EXPECT_TRUE(StorefrontWireOpen(wire.data(), wire.size(), sender, body, size));
    std::vector<uint8_t> altered(body, body + size);
    altered[gameByte] ^= change;
    std::vector<uint8_t> out(wire.size());
    StorefrontWireFrame(sender, static_cast<uint16_t>(wire[12] | wire[13] << 8), altered.data(),
                        altered.size(), out.data());
    return out;
}
} // namespace

TEST_F(StorefrontPeer, SignInGivesAStableIdAndPublishesTheEndpoint)
{
    ASSERT_TRUE(PlatformInit());
    EXPECT_TRUE(SteamUser()->BLoggedOn());
    EXPECT_STREQ(SteamFriends()->GetPersonaName(), "alice");
    EXPECT_NE(SteamUtils()->GetAppID(), 0u);
    const CSteamID alice = SteamUser()->GetSteamID();
    EXPECT_EQ(std::stoull(Read("users/alice/id")), alice);
    EXPECT_GT(std::stoi(Read("users/alice/endpoint")), 0);
    PlatformShutdown();
    EXPECT_FALSE(SteamUser()->BLoggedOn());

    setenv("PENDREL_PLATFORM_USER", "bob", 1);
    ASSERT_TRUE(PlatformInit());
    const CSteamID bob = SteamUser()->GetSteamID();
    EXPECT_NE(bob, alice);
    PlatformShutdown();

    setenv("PENDREL_PLATFORM_USER", "alice", 1);
    ASSERT_TRUE(PlatformInit());
    EXPECT_EQ(SteamUser()->GetSteamID(), alice);
}

TEST_F(StorefrontPeer, ALiveUserCannotSignInTwice)
{
    ASSERT_TRUE(dir.MakeFolder("users/alice"));
    const int fd = open(dir.PathOf("users/alice/online").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(PlatformInit());
    close(fd); // the holder is gone: its lock with it
    EXPECT_TRUE(PlatformInit());
}

TEST_F(StorefrontPeer, UnusableUserNamesAreRefused)
{
    for (const char* name : {"..", "a/b", "."})
    {
        setenv("PENDREL_PLATFORM_USER", name, 1);
        EXPECT_FALSE(PlatformInit()) << name;
        PlatformShutdown();
    }
}

TEST_F(StorefrontPeer, SendingToAUserWhoIsNotLiveFailsWithOneReport)
{
    ASSERT_TRUE(PlatformInit());
    SessionWatcher watcher;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(SteamNetworking()->SendP2PPacket(123456, bytes, 4, k_EP2PSendUnreliable));
    EXPECT_FALSE(SteamNetworking()->SendP2PPacket(123456, bytes, 4, k_EP2PSendUnreliable));
    PlatformRunCallbacks();
    EXPECT_EQ(watcher.failures, std::vector<CSteamID>{123456});
    EXPECT_FALSE(SteamNetworking()->SendP2PPacket(SteamUser()->GetSteamID(), bytes, 4, k_EP2PSendUnreliable));
}

TEST_F(StorefrontPeer, ANewSendersDatagramsWaitUntilTheSessionIsAccepted)
{
    ASSERT_TRUE(PlatformInit());
    SessionWatcher watcher;
    SendRaw(777, "first");
    SendRaw(777, "second");
    uint32_t size = 0;
    EXPECT_FALSE(Available(size));
    PlatformRunCallbacks();
    EXPECT_EQ(watcher.requests, std::vector<CSteamID>{777});
    ASSERT_TRUE(SteamNetworking()->AcceptP2PSessionWithUser(777));
    ASSERT_TRUE(Available(size));
    EXPECT_EQ(size, 5u);
    char text[16] = {};
    uint32_t got = 0;
    CSteamID sender = 0;
    ASSERT_TRUE(SteamNetworking()->ReadP2PPacket(text, 3, &got, &sender));
    EXPECT_EQ(got, 5u) << "the datagram's own size, though only three bytes were taken";
    EXPECT_EQ(std::string(text), "fir");
    EXPECT_EQ(sender, 777u);
    ASSERT_TRUE(SteamNetworking()->ReadP2PPacket(text, sizeof text, &got, &sender));
    EXPECT_EQ(std::string(text, got), "second");
}

// Damage in flight is dropped below the game's channel, which sends again
// what it lacks: no changed byte, anywhere in the datagram, reaches the game.
TEST_F(StorefrontPeer, ADatagramDamagedInFlightIsDroppedAndAnIntactOneDelivered)
{
    ASSERT_TRUE(PlatformInit());
    Player(5);
    ASSERT_TRUE(SteamNetworking()->AcceptP2PSessionWithUser(5));
    const std::string payload = "\x02\x00\x00\x00lock-step input 42";
    const std::vector<uint8_t> intact = Framed(5, payload);
    uint32_t size = 0;
    for (size_t at = 0; at < intact.size(); ++at)
    {
        for (const uint8_t change : {0x01, 0x80, 0xFF})
        {
            std::vector<uint8_t> damaged = intact;
            damaged[at] ^= change;
            StorefrontLinkTakeWire(damaged.data(), damaged.size());
        }
    }
    const std::vector<uint8_t> cut(intact.begin(), intact.end() - 1);
    StorefrontLinkTakeWire(cut.data(), cut.size());
    EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&size)) << "a damaged datagram got through";

    SendWire(intact);
    ASSERT_TRUE(Available(size));
    char text[64] = {};
    uint32_t got = 0;
    CSteamID sender = 0;
    ASSERT_TRUE(SteamNetworking()->ReadP2PPacket(text, sizeof text, &got, &sender));
    EXPECT_EQ(std::string(text, got), payload);
    EXPECT_EQ(sender, 5u);
}

TEST_F(StorefrontPeer, MadeUpSendersBeyondTheWaitingRoomAreDroppedWhileKnownOnesGetThrough)
{
    ASSERT_TRUE(PlatformInit());
    SessionWatcher watcher;
    Player(5);
    ASSERT_TRUE(SteamNetworking()->AcceptP2PSessionWithUser(5));
    uint32_t size = 0;
    {
        LogCapture log;
        for (CSteamID sender = 1000; sender < 1200; ++sender)
            SendRaw(sender, "x");
        SendRaw(5, "known");
        ASSERT_TRUE(Available(size));
        EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
    }
    PlatformRunCallbacks();
    // Each admitted sender asks once; the rest never reach the table.
    ASSERT_EQ(watcher.requests.size(), 32u);
    EXPECT_EQ(watcher.requests.front(), 1000u);
    EXPECT_EQ(watcher.requests.back(), 1031u);
    char text[16] = {};
    uint32_t got = 0;
    CSteamID sender = 0;
    ASSERT_TRUE(SteamNetworking()->ReadP2PPacket(text, sizeof text, &got, &sender));
    EXPECT_EQ(std::string(text, got), "known");
    EXPECT_EQ(sender, 5u);
    // Once the waiting senders are accepted (the session handler does it in the pump), new ones get in.
    for (CSteamID waiting = 1000; waiting < 1032; ++waiting)
        SteamNetworking()->AcceptP2PSessionWithUser(waiting);
    SendRaw(1500, "late");
    Available(size);
    PlatformRunCallbacks();
    EXPECT_EQ(watcher.requests.back(), 1500u);
}

TEST_F(StorefrontPeer, TheSessionHandlerAcceptsAtOnceAndQueuesFailures)
{
    ASSERT_TRUE(PlatformInit());
    SendRaw(888, "hi");
    uint32_t size = 0;
    Available(size);
    PlatformRunCallbacks();
    EXPECT_TRUE(Available(size));
    const uint8_t bytes[1] = {1};
    for (CSteamID id = 1000; id < 1150; ++id)
        SteamNetworking()->SendP2PPacket(id, bytes, 1, k_EP2PSendUnreliable);
    PlatformRunCallbacks();
    ASSERT_NE(GetSteamHandler(), nullptr);
    EXPECT_EQ(GetSteamHandler()->FailedPeerCount(), SteamHandler::kMaxFailedPeers);
    GetSteamHandler()->ProcessConnectFailures();
    EXPECT_EQ(GetSteamHandler()->FailedPeerCount(), 0);
}

// A connection the platform can no longer reach closes with one report, as a
// channel's own loss does; a game never drops a peer without a word.
TEST_F(StorefrontPeer, AConnectionClosedForAnUnreachablePeerIsReportedOnce)
{
    ASSERT_TRUE(PlatformInit());
    constexpr CSteamID kGone = 4242;
    ConnectionManager& manager = GetConnectionManager();
    manager.DeleteAll();
    Connection* connection = manager.FindOrCreate(kGone, nullptr);
    ASSERT_NE(connection, nullptr);
    const uint8_t bytes[1] = {1};
    LogCapture log;
    for (int round = 0; round < 2; ++round)
    {
        SteamNetworking()->SendP2PPacket(kGone, bytes, 1, k_EP2PSendUnreliable);
        PlatformRunCallbacks();
        GetSteamHandler()->ProcessConnectFailures();
    }
    EXPECT_TRUE(connection->IsClosed());
    ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
    EXPECT_NE(log.Lines()[0].find("to peer 4242 lost: the platform cannot reach the peer"), std::string::npos)
        << log.Text();
    manager.DeleteAll();
}

TEST_F(StorefrontPeer, ACallbackDestroyedBeforeThePumpIsNotReached)
{
    ASSERT_TRUE(PlatformInit());
    {
        SessionWatcher gone;
        const uint8_t bytes[1] = {1};
        SteamNetworking()->SendP2PPacket(99, bytes, 1, k_EP2PSendUnreliable);
    }
    PlatformRunCallbacks(); // would reach freed memory if still registered
    SUCCEED();
}

// Anyone on the machine can send to the engine's port, claim a peer's id and
// make the checksum right: only what carries that peer's key gets through,
// each datagram once, and the refusals make one report.
TEST_F(StorefrontPeer, ForgedAlteredAndReplayedDatagramsNeverReachTheGame)
{
    ASSERT_TRUE(PlatformInit());
    FolderPlayer& bob = Player(5);
    ASSERT_TRUE(SteamNetworking()->AcceptP2PSessionWithUser(5));
    // A reliable packet, sequence 1, under a new stamp: what a peer's restart looks like.
    const std::string restart(
        "\x01\x00\x00\x00\x0c\x00\x00\x00\x01\x00\x00\x00\x34\x12\x00\x00\x01\x00\x00\x00", 20);
    const std::vector<uint8_t> intact = bob.Framed(restart);

    PeerKeyPair forgerKeys;
    ASSERT_TRUE(forgerKeys.Make());
    FolderPlayer forger(dir.Path() + "/elsewhere", "mallory", 6);
    ASSERT_TRUE(forger.Meet(Read("users/alice/endpoint")));
    struct Case
    {
        const char* what;
        std::vector<uint8_t> wire;
    };
    const Case cases[] = {
        {"forged with another key", forger.FramedAs(5, restart)},
        {"flags byte changed", Tampered(intact, 8, 0x01)},
        {"sequence changed", Tampered(intact, 16, 0x07)},
        {"packet count changed", Tampered(intact, 0, 0x02)},
        {"seal's counter changed", Tampered(intact, restart.size(), 0x01)},
    };
    LogCapture log;
    for (const Case& forged : cases)
    {
        StorefrontLinkTakeWire(forged.wire.data(), forged.wire.size());
        uint32_t size = 0;
        EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&size)) << forged.what;
    }
    StorefrontLinkTakeWire(intact.data(), intact.size());
    StorefrontLinkTakeWire(intact.data(), intact.size());
    CSteamID sender = 0;
    EXPECT_EQ(NextDatagram(sender), restart);
    EXPECT_EQ(sender, 5u);
    EXPECT_EQ(NextDatagram(sender), "") << "the same datagram again is a replay";
    ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
    EXPECT_NE(log.Lines()[0].find("claims to come from 5"), std::string::npos) << log.Text();
}

// Made-up senders are looked up a bounded number of times a second and never
// take a place among the peers waiting to be accepted.
TEST_F(StorefrontPeer, DatagramsFromMadeUpSendersAreDroppedWithOneReportAndTakeNoRoom)
{
    ManualClock clock;
    ASSERT_TRUE(PlatformInit());
    SessionWatcher watcher;
    FolderPlayer stranger(dir.Path() + "/elsewhere", "stranger", 1);
    ASSERT_TRUE(stranger.Meet(Read("users/alice/endpoint")));
    LogCapture log;
    for (CSteamID sender = 1000; sender < 1200; ++sender)
    {
        const std::vector<uint8_t> wire = stranger.FramedAs(sender, "x");
        StorefrontLinkTakeWire(wire.data(), wire.size());
    }
    clock.Advance(1000000);
    SendRaw(7, "real");
    uint32_t size = 0;
    EXPECT_FALSE(Available(size)) << "waits for the session to be accepted";
    PlatformRunCallbacks();
    EXPECT_EQ(watcher.requests, std::vector<CSteamID>{7}) << "only the real player asks for a session";
    CSteamID sender = 0;
    EXPECT_EQ(NextDatagram(sender), "real");
    EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
}

// A peer that restarted publishes a new key; its first datagram fails the
// old session's check, so the key is read again and the datagram delivered,
// and the game's channel meets the restart as it always did.
TEST_F(StorefrontPeer, ARestartedPeersDatagramIsCheckedAgainstItsNewKey)
{
    ManualClock clock;
    ASSERT_TRUE(PlatformInit());
    Player(5);
    ASSERT_TRUE(SteamNetworking()->AcceptP2PSessionWithUser(5));
    const std::vector<uint8_t> before = Framed(5, "before");
    StorefrontLinkTakeWire(before.data(), before.size());
    CSteamID sender = 0;
    ASSERT_EQ(NextDatagram(sender), "before");

    players[5].reset();
    FolderPlayer& restarted = Player(5);
    const std::vector<uint8_t> after = restarted.Framed("after");
    LogCapture log;
    clock.Advance(300000);
    StorefrontLinkTakeWire(after.data(), after.size());
    EXPECT_EQ(NextDatagram(sender), "after");
    EXPECT_TRUE(log.Empty()) << log.Text();
    StorefrontLinkTakeWire(before.data(), before.size());
    EXPECT_EQ(NextDatagram(sender), "") << "the old run's datagram";
}
