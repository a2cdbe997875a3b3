// Real peers of a network game, each its own process and storefront user in
// one shared platform folder, all talking through a lossy relay run here. The
// relay is seeded, every wait is bounded, and children are ended by their PID.
// On a server, the peers share no folder, each binds its own address of this
// machine and they send to each other directly.

#include "online/storefront/RedisConnection.h"
#include "online/storefront/StorefrontWire.h"

#include "support/LossyRelay.h"
#include "support/PeerSpawn.h"
#include "support/RedisServer.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::vector<int> Consecutive(int first, int last)
{
    std::vector<int> steps;
    for (int step = first; step <= last; ++step)
        steps.push_back(step);
    return steps;
}

struct Child
{
    std::string name;
    pid_t pid = -1;
    int status = -1; // exit status once reaped
    bool reaped = false;
};

class PeerProcessTest : public ::testing::Test
{
protected:
    PeerProcessTest() : relay(3, 20261210) {}

    ~PeerProcessTest() override
    {
        for (Child& child : children)
        {
            if (child.reaped)
                continue;
            kill(child.pid, SIGKILL);
            int status = 0;
            waitpid(child.pid, &status, 0);
        }
    }

    Child& Start(const std::string& name, const std::vector<std::string>& arguments)
    {
        Child child;
        child.name = name;
        child.pid =
            SpawnPeer(PENDREL_BINARY_DIR, arguments, PlatformEnvironment(name), dir.PathOf(name + ".err"));
        EXPECT_GT(child.pid, 0) << name;
        children.push_back(child);
        return children.back();
    }

    // Where the peer's storefront lives: the shared folder, datagrams through the relay.
    virtual std::vector<std::string> PlatformEnvironment(const std::string& name) const
    {
        return {"PENDREL_PLATFORM_DIR=" + dir.PathOf("platform"), "PENDREL_PLATFORM_USER=" + name,
                "PENDREL_PLATFORM_RELAY=" + std::to_string(relay.Port())};
    }

    std::string LogPath(const std::string& name) const { return dir.PathOf(name + ".log"); }

    std::vector<std::string> Lines(const std::string& name) const
    {
        std::vector<std::string> lines;
        std::ifstream in(LogPath(name));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    bool Logged(const std::string& name, const std::string& line) const
    {
        for (const std::string& logged : Lines(name))
            if (logged == line)
                return true;
        return false;
    }

    void Reap()
    {
        for (Child& child : children)
        {
            int status = 0;
            if (!child.reaped && waitpid(child.pid, &status, WNOHANG) == child.pid)
            {
                child.reaped = true;
                child.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
    }

    // Relays and reaps until the condition holds or the time is up.
    template <class Condition> bool RunUntil(Condition condition, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end)
        {
            relay.Pump(2);
            Reap();
            if (condition())
                return true;
        }
        return false;
    }

    bool AllExited()
    {
        for (const Child& child : children)
        {
            if (!child.reaped)
                return false;
        }
        return true;
    }

    std::string Errors(const std::string& name) const { return dir.ReadFile(name + ".err"); }

    // What a peer that stalled was doing: its reports and its last log lines.
    std::string Stalled(const std::string& name) const
    {
        const std::vector<std::string> lines = Lines(name);
        std::ostringstream text;
        text << name << ": " << lines.size() << " lines, the last:\n";
        for (size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i)
            text << "  " << lines[i] << "\n";
        text << "reports:\n" << Errors(name);
        return text.str();
    }

    // The released steps, in the order logged.
    std::vector<int> Releases(const std::string& name) const
    {
        std::vector<int> steps;
        for (const std::string& line : Lines(name))
            if (line.rfind("release ", 0) == 0)
                steps.push_back(std::stoi(line.substr(8)));
        return steps;
    }

    // Checks each sender's inputs: consecutive steps, the values it sent; the
    // steps received from each sender.
    std::map<int, std::vector<int>> Inputs(const std::string& name) const
    {
        std::map<int, std::vector<int>> bySender;
        for (const std::string& line : Lines(name))
        {
            if (line.rfind("input ", 0) != 0)
                continue;
            std::istringstream fields(line.substr(6));
            int from = 0, step = 0, value = 0;
            fields >> from >> step >> value;
            EXPECT_EQ(value, from * 100000 + step) << name << ": " << line;
            std::vector<int>& steps = bySender[from];
            if (!steps.empty())
            {
                EXPECT_EQ(step, steps.back() + 1) << name << " from " << from;
            }
            steps.push_back(step);
        }
        return bySender;
    }

    // What a failed comparison of releases needs: where the lists part, the
    // log lines round that place and the peer's reports.
    std::string Explain(const std::string& name, const std::vector<int>& expected) const
    {
        const std::vector<int> released = Releases(name);
        size_t at = 0;
        while (at < released.size() && at < expected.size() && released[at] == expected[at])
            ++at;
        std::ostringstream text;
        text << name << ": " << released.size() << " releases, first difference at index " << at << "\n";
        const std::vector<std::string> lines = Lines(name);
        size_t seen = 0, line = 0;
        for (; line < lines.size() && seen < at; ++line)
            seen += lines[line].rfind("release ", 0) == 0 ? 1 : 0;
        const size_t from = line > 12 ? line - 12 : 0;
        for (size_t i = from; i < lines.size() && i < line + 12; ++i)
            text << "  " << lines[i] << "\n";
        text << "reports:\n" << Errors(name);
        return text.str();
    }

    // A host and one client play to release 120 over the relay as it is set: every node
    // releases every step with every input, and nothing parts them before the end.
    void ExpectTwoNodesPlayToTheEnd()
    {
        Start("host", {"host", LogPath("host"), "--clients", "c1", "--start-at", "2", "--last-release", "120",
                       "--seconds", "150"});
        Start("c1", {"client", LogPath("c1"), "--host", "host", "--last-release", "120", "--seconds", "150"});
        ASSERT_TRUE(RunUntil([&] { return AllExited(); }, std::chrono::seconds(160)))
            << Stalled("host") << Stalled("c1");
        for (const Child& child : children)
        {
            EXPECT_EQ(child.status, 0) << child.name << "\n" << Errors(child.name);
        }
        const std::vector<int> all = Consecutive(-1, 120);
        for (const std::string name : {"host", "c1"})
        {
            EXPECT_EQ(Releases(name), all) << Explain(name, all);
        }
        for (const std::string name : {"host", "c1"})
        {
            const std::map<int, std::vector<int>> inputs = Inputs(name);
            const int sender = name == "host" ? 1 : 0;
            ASSERT_TRUE(inputs.count(sender)) << name;
            EXPECT_EQ(inputs.at(sender).front(), -1) << name;
            EXPECT_GE(inputs.at(sender).back(), 119) << name;
            // Only the other's end of the game, after the last release, may part them.
            bool released = false;
            for (const std::string& line : Lines(name))
            {
                released = released || line == "release 120";
                EXPECT_TRUE(released || line.rfind("leave ", 0) != 0) << name << ": " << line;
            }
        }
    }

    // Both play on for `steps` more releases, none leaves, and neither channel reports a loss.
    void ExpectTheGameGoesOn(int steps)
    {
        const int from = Releases("host").back();
        const auto beyond = [&]
        {
            return !Releases("host").empty() && Releases("host").back() >= from + steps &&
                   !Releases("c1").empty() && Releases("c1").back() >= from + steps;
        };
        EXPECT_TRUE(RunUntil(beyond, std::chrono::seconds(60))) << Stalled("host") << Stalled("c1");
        for (const std::string name : {"host", "c1"})
        {
            for (const std::string& line : Lines(name))
                EXPECT_NE(line.rfind("leave ", 0), 0u) << name << ": " << line << "\n" << Errors(name);
            EXPECT_EQ(Errors(name).find("lost:"), std::string::npos) << name << "\n" << Errors(name);
            EXPECT_EQ(Errors(name).find("closed by the peer"), std::string::npos) << name << "\n"
                                                                                  << Errors(name);
        }
    }

    int GrantedId(const std::string& name) const
    {
        for (const std::string& line : Lines(name))
            if (line.rfind("granted ", 0) == 0)
                return std::stoi(line.substr(8));
        return -1;
    }

    TempDir dir;
    LossyRelay relay;
    std::vector<Child> children;
};

// What a peer sends first after a restart: one reliable packet, sequence 1, under a new stamp. Framed
// with a checksum that holds, claiming the sender's id, and followed by 24 bytes where a seal would go.
std::vector<uint8_t> ForgedRestart(uint64_t claimedSender, uint16_t port)
{
    const uint8_t game[] = {1, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 0x34, 0x12, 0, 0, 1, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> wire(kStorefrontWireHeaderBytes + sizeof game);
    StorefrontWireFrame(claimedSender, port, game, sizeof game, wire.data());
    return wire;
}

// Sent from this process, which is no peer, straight to the port.
void SendFromElsewhere(const std::string& address, uint16_t port, const std::vector<uint8_t>& bytes)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    to.sin_port = htons(port);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(fd);
}

// What a relay that knows the framing can change in the game's bytes (a datagram count, a length,
// then the first packet's flags, stamp and sequence) before it makes the checksum right again.
enum class Tamper
{
    FlagsByte,
    SequenceField,
    AnyGameByte,
};

// Where the game's bytes hold the first reliable packet's header, or 0 when they hold none: after an
// acknowledgement the data usually comes second in a datagram.
size_t FirstReliablePacket(const std::vector<uint8_t>& game)
{
    uint32_t count = 0;
    memcpy(&count, game.data(), 4);
    size_t at = 4;
    for (uint32_t i = 0; i < count && at + 4 + 12 <= game.size(); ++i)
    {
        uint32_t length = 0;
        memcpy(&length, game.data() + at, 4);
        at += 4;
        if (length < 12 || length > game.size() - at)
            return 0;
        if (game[at] & 1)
            return at;
        at += length;
    }
    return 0;
}

void TamperGameBytes(Tamper tamper, uint8_t* bytes, size_t size, uint32_t draw)
{
    uint64_t sender = 0;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;
    if (!StorefrontWireOpen(bytes, size, sender, body, bodySize) || bodySize < 20)
        return;
    std::vector<uint8_t> game(body, body + bodySize);
    switch (tamper)
    {
    case Tamper::FlagsByte:
        game[8] ^= 1;
        break;
    case Tamper::SequenceField:
        // A reliable packet's number moved on by one (2 becomes 3), to the next packet's, which often
        // rides in the same datagram. A receiver that took the changed packet would hold it in the
        // next one's place while its own is missing, acknowledge the real next one as held and
        // never deliver it.
        if (const size_t packet = FirstReliablePacket(game))
        {
            uint32_t sequence = 0;
            memcpy(&sequence, game.data() + packet + 8, 4);
            ++sequence;
            memcpy(game.data() + packet + 8, &sequence, 4);
        }
        break;
    case Tamper::AnyGameByte:
        game[draw % game.size()] ^= static_cast<uint8_t>(1 + (draw >> 8) % 255);
        break;
    }
    StorefrontWireFrame(sender, static_cast<uint16_t>(bytes[12] | bytes[13] << 8), game.data(), game.size(),
                        bytes);
}
} // namespace

TEST_F(PeerProcessTest, HostAndClientsReleaseTheSameStepsWithEveryInput)
{
    Start("host",
          {"host", LogPath("host"), "--clients", "c1,c2,c3,c4", "--start-at", "3", "--seconds", "150"});
    Start("c1", {"client", LogPath("c1"), "--host", "host", "--seconds", "150"});
    Start("c2", {"client", LogPath("c2"), "--host", "host", "--seconds", "150"});
    ASSERT_TRUE(RunUntil([&] { return Logged("host", "release 100"); }, std::chrono::seconds(90)))
        << Stalled("host") << Stalled("c1") << Stalled("c2");
    Start("c3", {"client", LogPath("c3"), "--host", "host", "--seconds", "150"});
    ASSERT_TRUE(RunUntil([&] { return Logged("host", "join 3"); }, std::chrono::seconds(30)));
    Start("c4", {"client", LogPath("c4"), "--host", "host", "--seconds", "150"});
    EXPECT_TRUE(RunUntil([&] { return Logged("c4", "sorry"); }, std::chrono::seconds(30)))
        << "one past the most nodes is refused";
    kill(children.back().pid, SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return AllExited(); }, std::chrono::seconds(120)));

    for (const Child& child : children)
    {
        if (child.name != "c4")
        {
            EXPECT_EQ(child.status, 0) << child.name << "\n" << Errors(child.name);
        }
    }
    const std::vector<int> all = Consecutive(-1, 200);
    for (const std::string name : {"host", "c1", "c2"})
    {
        EXPECT_EQ(Releases(name), all) << Explain(name, all);
    }
    const std::vector<int> late = Releases("c3");
    ASSERT_FALSE(late.empty());
    EXPECT_GE(late.front(), 100);
    EXPECT_EQ(late, Consecutive(late.front(), 200)) << "the late joiner catches up and keeps step";

    for (const std::string name : {"host", "c1", "c2"})
    {
        const std::map<int, std::vector<int>> inputs = Inputs(name);
        for (const int sender : {0, 1, 2})
        {
            if (sender == (name == "host" ? 0 : GrantedId(name)))
                continue;
            ASSERT_TRUE(inputs.count(sender)) << name << " from " << sender;
            const std::vector<int>& steps = inputs.at(sender);
            EXPECT_EQ(steps.front(), -1) << name << " from " << sender;
            EXPECT_GE(steps.back(), 199) << name << " from " << sender;
        }
    }
    Inputs("c3");
}

TEST_F(PeerProcessTest, AKilledClientIsReportedWithinTwoSecondsAndStepsGoOn)
{
    Start("host", {"host", LogPath("host"), "--clients", "c1,c2", "--start-at", "3", "--last-release",
                   "100000", "--seconds", "90"});
    Start("c1", {"client", LogPath("c1"), "--host", "host", "--last-release", "100000", "--seconds", "90"});
    Child& victim = Start(
        "c2", {"client", LogPath("c2"), "--host", "host", "--last-release", "100000", "--seconds", "90"});
    const pid_t victimPid = victim.pid;
    ASSERT_TRUE(RunUntil([&] { return Logged("host", "release 30"); }, std::chrono::seconds(60)))
        << Errors("host");
    const int id = GrantedId("c2");
    ASSERT_GT(id, 0);
    kill(victimPid, SIGKILL);
    const auto killed = Clock::now();
    const std::string leave = "leave " + std::to_string(id);
    ASSERT_TRUE(RunUntil([&] { return Logged("host", leave); }, std::chrono::seconds(15)));
    EXPECT_LE(Clock::now() - killed, std::chrono::seconds(2));
    const int releasedAtLeave = Releases("host").back();
    EXPECT_TRUE(
        RunUntil([&] { return Releases("host").back() >= releasedAtLeave + 30; }, std::chrono::seconds(30)))
        << "the game goes on without the lost node";
    EXPECT_GE(Releases("c1").back(), releasedAtLeave);
}

TEST_F(PeerProcessTest, QuittingAndResettingInsideCallbacksEndCleanly)
{
    Start("host", {"host", LogPath("host"), "--clients", "c1,c2", "--start-at", "3", "--reset-on-leave",
                   "--last-release", "100000", "--seconds", "90"});
    Start("c1", {"client", LogPath("c1"), "--host", "host", "--quit-on-input", "40", "--last-release",
                 "100000", "--seconds", "90"});
    // The second client comes once the first is in: this test is about
    // leaving inside callbacks, not two joins crossing (the game starts only
    // with both, so nothing is missed).
    const auto granted = [&]
    {
        for (const std::string& line : Lines("c1"))
            if (line.rfind("granted ", 0) == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(RunUntil(granted, std::chrono::seconds(60))) << Errors("c1");
    Start("c2", {"client", LogPath("c2"), "--host", "host", "--last-release", "100000", "--seconds", "90"});
    ASSERT_TRUE(RunUntil([&] { return AllExited(); }, std::chrono::seconds(100)));
    for (const Child& child : children)
    {
        EXPECT_EQ(child.status, 0) << child.name << "\n" << Errors(child.name);
    }
    EXPECT_TRUE(Logged("c1", "quitting"));
    EXPECT_TRUE(Logged("host", "resetting"));
    EXPECT_TRUE(Logged("c2", "leave 0"));
}

namespace
{
// Each peer signs in on the test's server with its own account and address.
class ServerPeerProcessTest : public PeerProcessTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.MakeFolder("server"));
        ASSERT_TRUE(server.Start(PENDREL_SOURCE_DIR, dir.PathOf("server"), {"host", "c1", "c2"}));
    }
    std::vector<std::string> PlatformEnvironment(const std::string& name) const override
    {
        const std::map<std::string, std::string> addresses = {
            {"host", "127.0.0.2"}, {"c1", "127.0.0.3"}, {"c2", "127.0.0.4"}};
        return {"PENDREL_PLATFORM=" + server.Url(name), "PENDREL_PLATFORM_USER=" + name,
                "PENDREL_PLATFORM_ADDRESS=" + addresses.at(name)};
    }
    // What the server holds after the players' presences lapsed.
    void ForgetPresences(const std::vector<std::string>& players)
    {
        RedisConnection admin;
        RedisAddress address;
        ASSERT_TRUE(ParseRedisAddress(server.AdminUrl().c_str(), address) && admin.Open(address));
        for (const std::string& player : players)
            EXPECT_TRUE(admin.Run({"DEL", "pendrel:user:" + player + ":live"}));
    }
    // What the server holds of a player's record field, read as the administrator.
    std::string RecordField(const std::string& player, const char* field)
    {
        RedisConnection admin;
        RedisAddress address;
        std::string text;
        if (ParseRedisAddress(server.AdminUrl().c_str(), address) && admin.Open(address))
            RedisText(admin.Run({"HGET", "pendrel:user:" + player + ":record", field}).get(), 64, text);
        return text;
    }

    RedisServer server;
};
} // namespace

// The server comes back without the peers' presences, as after an outage
// longer than a presence lasts, until each peer renews its own: a game in
// progress keeps every peer meanwhile, and after.
TEST_F(ServerPeerProcessTest, PeersOnThreeAddressesKeepStepThroughALostServer)
{
    const std::vector<std::string> common = {"--last-release", "100000", "--seconds", "90"};
    auto arguments = [&common](std::vector<std::string> words)
    {
        words.insert(words.end(), common.begin(), common.end());
        return words;
    };
    Start("host", arguments({"host", LogPath("host"), "--clients", "c1,c2", "--start-at", "3"}));
    Start("c1", arguments({"client", LogPath("c1"), "--host", "host"}));
    Start("c2", arguments({"client", LogPath("c2"), "--host", "host"}));
    ASSERT_TRUE(RunUntil([&] { return Logged("host", "release 60"); }, std::chrono::seconds(30)))
        << Errors("host");
    EXPECT_EQ(RecordField("c1", "address"), "127.0.0.3");
    const std::string hostId = RecordField("host", "id");
    server.Kill();
    EXPECT_TRUE(RunUntil([&] { return Logged("host", "release 120"); }, std::chrono::seconds(20)))
        << "the game goes on without the server";
    ASSERT_TRUE(server.Restart());
    ForgetPresences({"host", "c1", "c2"});
    // Every peer meets the server back, looks the others up and renews its
    // presence within a few seconds: the game runs on past that.
    const int atRestart = Releases("host").back();
    const auto releasedBeyond = [&](int step)
    {
        for (const std::string name : {"host", "c1", "c2"})
            if (Releases(name).empty() || Releases(name).back() < step)
                return false;
        return true;
    };
    EXPECT_TRUE(
        RunUntil([&] { return releasedBeyond(atRestart + 150) || AllExited(); }, std::chrono::seconds(45)));
    for (const std::string name : {"host", "c1", "c2"})
    {
        const std::vector<int> released = Releases(name);
        ASSERT_FALSE(released.empty()) << name;
        EXPECT_EQ(released, Consecutive(-1, released.back()))
            << Explain(name, Consecutive(-1, released.back()));
        EXPECT_GE(released.back(), atRestart + 150) << Explain(name, Consecutive(-1, atRestart + 150));
        const std::map<int, std::vector<int>> inputs = Inputs(name);
        EXPECT_EQ(inputs.size(), 2u) << name << " hears both other peers";
        for (const std::string& line : Lines(name))
            EXPECT_NE(line.rfind("leave ", 0), 0u) << name << ": " << line << "\n" << Errors(name);
    }
    EXPECT_NE(Errors("host").find("lost its server"), std::string::npos) << Errors("host");
    EXPECT_EQ(RecordField("host", "id"), hostId) << "what the server acknowledged outlives it";
}

namespace
{
struct LossyLinkCase
{
    const char* name;
    int lossPercent;
    int corruptPercent;
};

class LossyPeerProcessTest : public PeerProcessTest, public ::testing::WithParamInterface<LossyLinkCase>
{
};
} // namespace

// Datagrams are lost, or arrive damaged and the storefront drops them: the
// channel sends again, and every node releases every step with the inputs
// each other node sent for it. The peers run the engine's own channel settings.
TEST_P(LossyPeerProcessTest, EveryNodeKeepsStepWithEveryInput)
{
    relay.SetLossPercent(GetParam().lossPercent);
    relay.SetCorruptPercent(GetParam().corruptPercent);
    ExpectTwoNodesPlayToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(Links, LossyPeerProcessTest,
                         ::testing::Values(LossyLinkCase{"AFifthCorrupted", 3, 20},
                                           LossyLinkCase{"ATenthLost", 10, 0},
                                           LossyLinkCase{"AFifthLost", 20, 0}),
                         [](const ::testing::TestParamInfo<LossyLinkCase>& info) { return info.param.name; });

// Once every datagram arrives damaged, nothing reaches either channel: both
// sides report the connection lost and tell the game script the other left,
// within 15 s.
TEST_F(PeerProcessTest, ALinkThatCorruptsEverythingIsReportedAndLeftOnBothSides)
{
    Start("host", {"host", LogPath("host"), "--clients", "c1", "--start-at", "2", "--last-release", "100000",
                   "--seconds", "90"});
    Start("c1", {"client", LogPath("c1"), "--host", "host", "--last-release", "100000", "--seconds", "90"});
    ASSERT_TRUE(RunUntil([&] { return Logged("c1", "release 30"); }, std::chrono::seconds(60)))
        << Errors("host");
    relay.SetCorruptPercent(100);
    const auto broken = Clock::now();
    ASSERT_TRUE(RunUntil([&] { return Logged("host", "leave 1") && Logged("c1", "leave 0"); },
                         std::chrono::seconds(30)));
    EXPECT_LE(Clock::now() - broken, std::chrono::seconds(15));
    // Any loss reason may fire first on a side: silence, its reliable packets
    // going unacknowledged, or the platform's word that the peer cannot be
    // reached (seen on a loaded machine).
    const auto reported = [&](const std::string& name)
    {
        const std::string errors = Errors(name);
        return errors.find("lost: nothing heard for 10 s") != std::string::npos ||
               errors.find("lost: nothing acknowledged for 10 s") != std::string::npos ||
               errors.find("lost: the platform cannot reach the peer") != std::string::npos;
    };
    EXPECT_TRUE(RunUntil([&] { return reported("host") && reported("c1"); }, std::chrono::seconds(5)))
        << "host:\n"
        << Errors("host") << "c1:\n"
        << Errors("c1");
    for (const std::string name : {"host", "c1"})
    {
        const std::string errors = Errors(name);
        const size_t first = errors.find("lost:");
        EXPECT_EQ(errors.find("lost:", first + 1), std::string::npos) << name << " reports once\n" << errors;
    }
}

// One datagram from a process that is no peer, claiming the other peer's id
// as its restart would, with a checksum that holds: each side drops it as a
// datagram that never arrived, and the game goes on.
TEST_F(PeerProcessTest, AForgedRestartDatagramFromAnotherProcessDoesNotEndTheGame)
{
    Start("host", {"host", LogPath("host"), "--clients", "c1", "--start-at", "2", "--last-release", "100000",
                   "--seconds", "90"});
    Start("c1", {"client", LogPath("c1"), "--host", "host", "--last-release", "100000", "--seconds", "90"});
    ASSERT_TRUE(RunUntil([&] { return Logged("c1", "release 30"); }, std::chrono::seconds(60)))
        << Stalled("host") << Stalled("c1");
    const auto port = [&](const std::string& name)
    { return static_cast<uint16_t>(std::stoi(dir.ReadFile("platform/users/" + name + "/endpoint"))); };
    const auto id = [&](const std::string& name)
    { return std::stoull(dir.ReadFile("platform/users/" + name + "/id")); };
    for (int copy = 0; copy < 3; ++copy)
    {
        SendFromElsewhere("127.0.0.1", port("c1"), ForgedRestart(id("host"), port("c1")));
        SendFromElsewhere("127.0.0.1", port("host"), ForgedRestart(id("c1"), port("host")));
        relay.Pump(20);
    }
    ExpectTheGameGoesOn(60);
    for (const std::string name : {"host", "c1"})
    {
        const std::string errors = Errors(name);
        const size_t first = errors.find("does not carry that player's key");
        EXPECT_NE(first, std::string::npos) << name << "\n" << errors;
        EXPECT_EQ(errors.find("does not carry", first + 1), std::string::npos) << name << " reports once\n"
                                                                               << errors;
    }
}

namespace
{
struct TamperCase
{
    const char* name;
    Tamper tamper;
    int percent;
};

class TamperedPeerProcessTest : public PeerProcessTest, public ::testing::WithParamInterface<TamperCase>
{
};
} // namespace

// A relay on the way changes the game's bytes and makes the checksum right
// again: the changed datagrams are dropped as lost ones, the channel sends
// again, and both nodes play to the end with every input.
TEST_P(TamperedPeerProcessTest, EveryNodeKeepsStepWithEveryInput)
{
    const Tamper tamper = GetParam().tamper;
    relay.SetAlteration([tamper](uint8_t* bytes, size_t size, uint32_t draw)
                        { TamperGameBytes(tamper, bytes, size, draw); },
                        GetParam().percent);
    ExpectTwoNodesPlayToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(Relays, TamperedPeerProcessTest,
                         ::testing::Values(TamperCase{"FlagsByteOfATwentieth", Tamper::FlagsByte, 5},
                                           TamperCase{"SequenceOfATenth", Tamper::SequenceField, 10},
                                           TamperCase{"AnyByteOfAFifth", Tamper::AnyGameByte, 20}),
                         [](const ::testing::TestParamInfo<TamperCase>& info) { return info.param.name; });
