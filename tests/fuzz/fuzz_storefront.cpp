// The local storefront's readers of outside data: datagrams as they come off the peer socket (anyone
// on loopback can send them), the signed-in user's statistics file with the shared schema, and a
// lobby file. The input: a 16-bit length, that many bytes of datagrams (each a 16-bit length, then
// the sender's 8-byte id and the game's bytes, which the target frames as a peer would, and also
// hands over unframed to exercise the check), then the text that stands as statistics file, lobby
// file and (its first line) schema, up to a zero byte; "$me" in it stands for the signed-in user's
// id, so lobbies can hold a live member. After the zero come lobby operations, one byte each with
// the bytes they take: create, list with a filter, join, leave, invite, set data, limit, type and
// joinable, and a pump of callbacks, on the lobby file's lobby or one created or listed before.
#include "FuzzTarget.h"

#include "online/PlatformServices.h"
#include "online/storefront/SteamInterfaces.h"
#include "online/storefront/SteamMatchmaking.h"
#include "online/storefront/SteamUserStats.h"
#include "online/storefront/Storefront.h"
#include "online/storefront/StorefrontLink.h"
#include "online/storefront/StorefrontUser.h"
#include "online/storefront/StorefrontWire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
size_t Length16(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | static_cast<size_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

void TakeDatagrams(const std::string& wire)
{
    size_t at = 0;
    while (at + 2 <= wire.size())
    {
        const size_t length = Length16(wire, at);
        at += 2;
        const size_t take = length < wire.size() - at ? length : wire.size() - at;
        const auto* chunk = reinterpret_cast<const uint8_t*>(wire.data() + at);
        StorefrontLinkTakeWire(chunk, take);
        if (take >= 8 && take - 8 <= ISteamNetworking::kMaxPacketBytes)
        {
            uint64_t sender = 0;
            memcpy(&sender, chunk, 8);
            uint8_t framed[kStorefrontWireHeaderBytes + ISteamNetworking::kMaxPacketBytes];
            StorefrontLinkTakeWire(framed, StorefrontWireFrame(sender, 12345, chunk + 8, take - 8, framed));
        }
        at += take;
    }
    // A few fixed senders are accepted, as a game accepts the peers of its lobby.
    for (CSteamID sender = 1; sender <= 3; ++sender)
        SteamNetworking()->AcceptP2PSessionWithUser(sender);
    uint8_t packet[ISteamNetworking::kMaxPacketBytes];
    uint32_t size = 0;
    CSteamID sender = 0;
    while (SteamNetworking()->IsP2PPacketAvailable(&size, 0) &&
           SteamNetworking()->ReadP2PPacket(packet, sizeof packet, &size, &sender))
    {
    }
    // Answers to peers that are not signed in: the link looks them up and reports each as unreachable.
    for (CSteamID peer = 1; peer <= 3; ++peer)
        SteamNetworking()->SendP2PPacket(peer, wire.data(), uint32_t(std::min<size_t>(wire.size(), 64)),
                                         EP2PSend(0), 0);
    PlatformRunCallbacks();
}

void ReadStats(const std::string& text)
{
    const std::string folder = StorefrontFolder();
    const std::string schema = text.substr(0, text.find('\n'));
    if (!FuzzWriteFile(folder, "schema", schema.data(), schema.size()) ||
        !FuzzWriteFile(folder, "users/fuzz/stats", text.data(), text.size()))
        return;
    StorefrontUserStatsForget();
    ISteamUserStats* stats = SteamUserStats();
    stats->RequestCurrentStats();
    int32_t integer = 0;
    float real = 0;
    bool achieved = false;
    for (const char* name : {"a", "kills", "time"})
    {
        stats->GetStat(name, &integer);
        stats->GetStat(name, &real);
        stats->GetAchievement(name, &achieved);
        stats->GetAchievementDisplayAttribute(name, "name");
    }
    // The game's writes: each value changed, an achievement set and one cleared, all stored and read back.
    for (const char* name : {"a", "kills", "time"})
    {
        stats->GetStat(name, &integer);
        stats->SetStat(name, integer + 1);
        stats->GetStat(name, &real);
        stats->SetStat(name, real * 2.0f);
        if (name[0] == 'a')
            stats->SetAchievement(name);
        else
            stats->ClearAchievement(name);
    }
    stats->StoreStats();
    StorefrontUserStatsForget();
    stats->RequestCurrentStats();
    PlatformRunCallbacks();
}

// At or past the first id the storefront gives, so listings find it.
constexpr CSteamID kLobby = 109775240917663744ull;

void ReadLobby(const std::string& text)
{
    if (!FuzzWriteFile(StorefrontFolder(), "lobbies/" + std::to_string(kLobby), text.data(), text.size()))
        return;
    ISteamMatchmaking* lobbies = SteamMatchmaking();
    lobbies->GetLobbyOwner(kLobby);
    lobbies->GetLobbyData(kLobby, "netversion");
    lobbies->GetLobbyMemberLimit(kLobby);
    const int members = lobbies->GetNumLobbyMembers(kLobby);
    for (int index = -1; index <= members; ++index)
        lobbies->GetLobbyMemberByIndex(kLobby, index);
}

class LobbyOperations
{
public:
    explicit LobbyOperations(const std::string& bytes) : m_bytes(bytes) {}

    // A few dozen operations reach every state; more only make listings of ever more lobby files.
    void Run()
    {
        for (int count = 0; count < kMaxOperations && m_at < m_bytes.size(); ++count)
            RunOne(Next());
    }

private:
    static constexpr int kMaxOperations = 32;

    uint8_t Next() { return m_at < m_bytes.size() ? uint8_t(m_bytes[m_at++]) : 0; }

    // A short text of the operation bytes: its length, then its characters.
    std::string Text()
    {
        const size_t wanted = Next() % 16;
        const size_t length = std::min(wanted, m_bytes.size() - m_at);
        const std::string text = m_bytes.substr(m_at, length);
        m_at += length;
        return text;
    }

    // A lobby listed before, or one of the first ids, which the lobbies this input creates take in turn.
    CSteamID Lobby()
    {
        const uint8_t pick = Next();
        return pick < m_known.size() ? m_known[pick] : kLobby + pick % 4;
    }

    void RunOne(uint8_t op)
    {
        ISteamMatchmaking* lobbies = SteamMatchmaking();
        switch (op % 12)
        {
        case 0:
        {
            const ELobbyType type = ELobbyType(Next() % 4);
            lobbies->CreateLobby(type, int(Next()) - 2);
            break;
        }
        case 1:
        {
            const std::string key = Text();
            const std::string value = Text();
            if (Next() & 1)
                lobbies->AddRequestLobbyListStringFilter(key.c_str(), value.c_str(), ELobbyComparison(0));
            lobbies->RequestLobbyList();
            Remember(lobbies->GetLobbyByIndex(Next() % 4));
            break;
        }
        case 2:
            lobbies->JoinLobby(Lobby());
            break;
        case 3:
            lobbies->LeaveLobby(Lobby());
            break;
        case 4:
        {
            const CSteamID lobby = Lobby();
            lobbies->InviteUserToLobby(lobby, StorefrontUserId() + Next() % 3);
            break;
        }
        case 5:
        {
            const CSteamID lobby = Lobby();
            const std::string key = Text();
            lobbies->SetLobbyData(lobby, key.c_str(), Text().c_str());
            lobbies->GetLobbyData(lobby, key.c_str());
            break;
        }
        case 6:
        case 7:
        case 8:
        {
            // The lobby's byte comes first, then the value's: each read on its own line, as the order
            // of a call's arguments is the compiler's.
            const CSteamID lobby = Lobby();
            const uint8_t value = Next();
            if (op % 12 == 6)
                lobbies->SetLobbyMemberLimit(lobby, int(value) - 2);
            else if (op % 12 == 7)
                lobbies->SetLobbyType(lobby, ELobbyType(value % 4));
            else
                lobbies->SetLobbyJoinable(lobby, value & 1);
            break;
        }
        case 9:
        {
            const CSteamID lobby = Lobby();
            lobbies->GetLobbyOwner(lobby);
            lobbies->GetLobbyMemberByIndex(lobby, Next() % 4);
            break;
        }
        default:
            PlatformRunCallbacks();
            break;
        }
    }

    void Remember(CSteamID lobby)
    {
        if (lobby != 0 && m_known.size() < 8)
            m_known.push_back(lobby);
    }

    const std::string& m_bytes;
    size_t m_at = 0;
    std::vector<CSteamID> m_known;
};

// Each input starts from no lobbies (left, forgotten and their files gone), no peers or datagrams
// waiting on the link, and no call's result waiting for a pump: what an input leaves in memory costs
// libFuzzer a leak search, and the next input would start from it.
void ResetBetweenInputs()
{
    StorefrontLobbiesForget();
    std::error_code ignored;
    std::filesystem::remove_all(std::string(StorefrontFolder()) + "/lobbies", ignored);
    if (!StorefrontLinkOpen())
        abort();
    PlatformRunCallbacks();
    PlatformRunCallbacks();
}
} // namespace

FUZZ_TARGET(storefront)(const uint8_t* data, size_t size)
{
    FuzzSilenceReports();
    if (!FuzzStartStorefront())
        abort();
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (size < 2)
        return 0;
    const size_t wire = std::min(Length16(input, 0), size - 2);
    TakeDatagrams(input.substr(2, wire));
    const FuzzSplit rest = FuzzSplitAtZero(data + 2 + wire, size - 2 - wire);
    const std::string text = FuzzWithUserId(rest.first);
    ReadStats(text);
    ReadLobby(text);
    LobbyOperations(rest.rest).Run();
    ResetBetweenInputs();
    return 0;
}
