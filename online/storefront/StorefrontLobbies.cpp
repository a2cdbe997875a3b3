#include "online/storefront/SteamMatchmaking.h"

#include "core/Clock.h"
#include "core/FixedString.h"
#include "core/LogError.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontStores.h"
#include "online/storefront/StorefrontUser.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr uint64_t kPumpMicroseconds = 100000;
// An owner renews its lobbies on a server well inside their ten seconds.
constexpr uint64_t kRenewMicroseconds = 2000000;
// An owner looks for members whose presence lapsed at most this often, and
// drops one only when two looks this far apart found it lapsed.
constexpr uint64_t kLapseCheckMicroseconds = 1000000;
constexpr size_t kMaxKeyLength = 255;
constexpr size_t kMaxValueLength = 8192;
constexpr int kMaxMembers = 250;
constexpr size_t kMaxRefusedKept = 1024;

struct LobbyMember
{
    uint64_t id = 0;
    std::string name;
};

struct LobbyFile
{
    int type = k_ELobbyTypePublic;
    bool joinable = true;
    int limit = 4;
    uint64_t owner = 0;
    std::vector<LobbyMember> members;
    std::vector<std::pair<std::string, std::string>> keys;
};

struct JoinedLobby
{
    uint64_t id = 0;
    std::vector<uint64_t> members; // the live members last seen
    uint64_t renewedAt = 0;
    std::string ownText; // on a server: the lobby as last read or written while this player owned it
    uint64_t lapseCheckedAt = 0;
    std::vector<uint64_t> lapsed; // the owner's last look: listed members whose presence had lapsed
};

// A lobby as this player last read or wrote it, which its getters answer
// from: a getter must answer at once, and a store that is away would hold it.
struct SeenLobby
{
    LobbyFile file;
    std::vector<uint64_t> live; // the members signed in when it was read
};

struct Lobbies
{
    std::vector<std::pair<std::string, std::string>> filters;
    std::vector<uint64_t> found;
    std::vector<JoinedLobby> joined;
    uint64_t lastPump = 0;
    bool pumpedOnce = false;
    std::string dataAnswer;
    // While a listing runs on a server: who of the members seen is signed in.
    std::map<std::string, bool> liveKnown;
    std::set<uint64_t> refused; // the lobbies reported as refused
    // The lobbies the last listing read, and those joined or changed since,
    // each as last seen: renewed by every listing and every pump.
    std::map<uint64_t, SeenLobby> seen;
};

Lobbies g_lobbies;

JoinedLobby* FindJoined(uint64_t lobby)
{
    for (JoinedLobby& joined : g_lobbies.joined)
        if (joined.id == lobby)
            return &joined;
    return nullptr;
}

bool IsDataText(const char* text, size_t maxLength)
{
    return text && strlen(text) <= maxLength && !strpbrk(text, "\t\n\r");
}

// False for a line that is not one a lobby holds.
bool ReadLobbyLine(const std::vector<std::string>& fields, LobbyFile& file)
{
    const uint64_t number = fields.size() >= 2 ? StorefrontParseId(fields[1]) : 0;
    const bool isNumber = fields.size() >= 2 && (number != 0 || fields[1] == "0");
    if (fields.size() == 2 && fields[0] == "type" && isNumber)
        file.type = static_cast<int>(std::min<uint64_t>(number, INT32_MAX));
    else if (fields.size() == 2 && fields[0] == "joinable" && (fields[1] == "0" || fields[1] == "1"))
        file.joinable = fields[1] == "1";
    else if (fields.size() == 2 && fields[0] == "limit" && isNumber)
        file.limit = static_cast<int>(std::min<uint64_t>(number, kMaxMembers));
    else if (fields.size() == 2 && fields[0] == "owner" && number != 0)
        file.owner = number;
    else if (fields.size() == 3 && fields[0] == "member" && number != 0 &&
             file.members.size() < static_cast<size_t>(kMaxMembers))
        file.members.push_back({number, fields[2]});
    else if (fields.size() == 3 && fields[0] == "key")
        file.keys.emplace_back(fields[1], fields[2]);
    else
        return fields.size() == 1 && fields[0].empty();
    return true;
}

// False for a text that is not a lobby: a line no lobby holds. An empty one
// (a file a stopped machine left) is a lobby without members.
bool ParseLobby(const std::string& text, LobbyFile& file)
{
    file = LobbyFile();
    bool whole = true;
    StorefrontParseFieldLines(text, [&file, &whole](const std::vector<std::string>& fields)
                              { whole = ReadLobbyLine(fields, file) && whole; });
    return whole;
}

// Says once per lobby that it is not read: a player may write anything in a
// shared lobby, and a listing meets it again and again.
void ReportRefused(uint64_t lobby, const char* why)
{
    if (g_lobbies.refused.size() >= kMaxRefusedKept)
        g_lobbies.refused.clear();
    if (g_lobbies.refused.insert(lobby).second)
        LogError("Pendrel Platform refused lobby %" PRIu64 ": it is %s\n", lobby, why);
}

// A checked read: a lobby too large or not a lobby is refused (reported once).
LobbyAnswer LobbyRead(uint64_t lobby, LobbyFile& file)
{
    file = LobbyFile();
    std::string text;
    LobbyAnswer answer = StorefrontLobbyStore().Read(lobby, text);
    if (answer == LobbyAnswer::Found && !ParseLobby(text, file))
        answer = LobbyAnswer::Refused;
    if (answer == LobbyAnswer::Refused)
        ReportRefused(lobby, text.empty() ? "larger than a lobby can be" : "not a lobby");
    return answer;
}

bool LobbyFound(uint64_t lobby, LobbyFile& file)
{
    return LobbyRead(lobby, file) == LobbyAnswer::Found;
}

std::string LobbyText(const LobbyFile& file)
{
    std::string text = "type\t" + std::to_string(file.type) + "\njoinable\t" + (file.joinable ? "1" : "0") +
                       "\nlimit\t" + std::to_string(file.limit) + "\nowner\t" + std::to_string(file.owner) +
                       "\n";
    for (const LobbyMember& member : file.members)
        text += "member\t" + std::to_string(member.id) + "\t" + member.name + "\n";
    for (const auto& [key, value] : file.keys)
        text += "key\t" + key + "\t" + value + "\n";
    return text;
}

bool IsMemberLive(const LobbyMember& member)
{
    if (member.id == StorefrontUserId())
        return true;
    const auto known = g_lobbies.liveKnown.find(member.name);
    return known != g_lobbies.liveKnown.end() ? known->second : StorefrontUserIsLive(member.name.c_str());
}

std::vector<LobbyMember> LiveMembers(const LobbyFile& file)
{
    std::vector<LobbyMember> live;
    for (const LobbyMember& member : file.members)
        if (IsMemberLive(member))
            live.push_back(member);
    return live;
}

std::vector<uint64_t> IdsOf(const std::vector<LobbyMember>& members)
{
    std::vector<uint64_t> ids;
    for (const LobbyMember& member : members)
        ids.push_back(member.id);
    return ids;
}

bool IsOwnedByMe(const LobbyFile& file)
{
    return file.owner == StorefrontUserId();
}

void RememberSeen(uint64_t lobby, const LobbyFile& file, const std::vector<uint64_t>& live)
{
    g_lobbies.seen[lobby] = SeenLobby{file, live};
}

// The lobby a getter answers from: as last seen, or, for a lobby never seen
// (one named in an invitation), read now, unless the store is away.
const SeenLobby* FindSeen(uint64_t lobby, SeenLobby& read)
{
    if (!StorefrontSignedIn())
        return nullptr;
    const auto seen = g_lobbies.seen.find(lobby);
    if (seen != g_lobbies.seen.end())
        return &seen->second;
    if (StorefrontStoreIsDown() || !LobbyFound(lobby, read.file))
        return nullptr;
    read.live = IdsOf(LiveMembers(read.file));
    return &read;
}

// What a change makes of a lobby: the change returns whether to write.
template <class Change>
LobbyEdit EditLobby(LobbyFile& file, Change& change, std::string& after, std::vector<uint64_t>& live)
{
    const std::string before = LobbyText(file);
    if (!change(file))
        return LobbyEdit::Refuse;
    live = IdsOf(LiveMembers(file));
    if (live.empty())
        return LobbyEdit::Remove;
    // A host sets the same data again each time it advertises its game.
    after = LobbyText(file);
    return after == before ? LobbyEdit::Keep : LobbyEdit::Write;
}

// Changes a lobby so that no other change comes between its read and its write.
template <class Change> bool ChangeLobby(uint64_t lobby, Change change)
{
    if (!StorefrontSignedIn() || lobby == 0)
        return false;
    std::string ownText;
    SeenLobby written;
    LobbyEdit edit = LobbyEdit::Refuse;
    const bool changed = StorefrontLobbyStore().Change(
        lobby,
        [&change, &ownText, &written, &edit](const std::string& before, std::string& after)
        {
            if (!ParseLobby(before, written.file))
                return LobbyEdit::Refuse;
            edit = EditLobby(written.file, change, after, written.live);
            ownText = edit != LobbyEdit::Remove && IsOwnedByMe(written.file) ? after : std::string();
            return edit;
        });
    // The owner's own change is what a lapsed lobby is made again from.
    if (JoinedLobby* joined = FindJoined(lobby); changed && joined)
        joined->ownText = ownText;
    if (changed && edit == LobbyEdit::Remove)
        g_lobbies.seen.erase(lobby);
    else if (changed)
        g_lobbies.seen[lobby] = std::move(written);
    return changed;
}

bool MatchesFilters(const LobbyFile& file)
{
    for (const auto& [key, value] : g_lobbies.filters)
    {
        const auto found = std::find_if(file.keys.begin(), file.keys.end(),
                                        [&key = key](const auto& pair) { return pair.first == key; });
        if (found == file.keys.end() || found->second != value)
            return false;
    }
    return true;
}

// A lobby all of whose members have gone is removed by whoever sees it.
bool IsListable(uint64_t lobby, const LobbyFile& file)
{
    const size_t live = LiveMembers(file).size();
    if (live == 0)
    {
        ChangeLobby(lobby, [](LobbyFile&) { return true; });
        return false;
    }
    return file.type == k_ELobbyTypePublic && file.joinable && live < static_cast<size_t>(file.limit) &&
           MatchesFilters(file);
}

// Every lobby with its file, and who of their members is signed in, asked
// for all of them at once.
std::vector<std::pair<uint64_t, LobbyFile>> ReadAllLobbies()
{
    std::vector<std::pair<uint64_t, LobbyFile>> lobbies;
    std::vector<std::string> names;
    for (const ListedLobby& listed : StorefrontLobbyStore().List())
    {
        LobbyFile file;
        if (listed.id < kFirstLobbyId)
            continue;
        if (listed.answer != LobbyAnswer::Found || !ParseLobby(listed.text, file))
        {
            ReportRefused(listed.id,
                          listed.answer == LobbyAnswer::Found ? "not a lobby" : "larger than a lobby can be");
            continue;
        }
        for (const LobbyMember& member : file.members)
            names.push_back(member.name);
        lobbies.emplace_back(listed.id, std::move(file));
    }
    // The game finds the lobbies in id order.
    std::sort(lobbies.begin(), lobbies.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const std::vector<bool> live = StorefrontUserStore().AreLive(names);
    for (size_t i = 0; i < names.size(); ++i)
        g_lobbies.liveKnown[names[i]] = live[i];
    return lobbies;
}

std::vector<uint64_t> LiveMemberIds(uint64_t lobby)
{
    SeenLobby read;
    const SeenLobby* seen = FindSeen(lobby, read);
    return seen ? seen->live : std::vector<uint64_t>();
}

void RememberJoined(uint64_t lobby)
{
    if (!FindJoined(lobby))
    {
        JoinedLobby joined;
        joined.id = lobby;
        joined.members = LiveMemberIds(lobby);
        g_lobbies.joined.push_back(joined);
    }
}

void PostMemberChange(uint64_t lobby, uint64_t member, uint32_t change)
{
    const LobbyChatUpdate_t update{lobby, member, member, change};
    StorefrontPostCallback(LobbyChatUpdate_t::k_iCallback, &update, sizeof update);
}

// An owner keeps its lobby from lapsing. A lobby that lapsed while the
// server was away (its key lives ten seconds) is made again from the owner's
// last reading, so others can still find the game in progress. True when the
// lobby was made again; file then holds it.
bool KeepIfOwned(JoinedLobby& joined, bool found, LobbyFile& file)
{
    const uint64_t now = ClockNow();
    if (found)
    {
        joined.ownText = IsOwnedByMe(file) ? LobbyText(file) : std::string();
        if (!joined.ownText.empty() && now - joined.renewedAt >= kRenewMicroseconds)
        {
            StorefrontLobbyStore().Renew(joined.id);
            joined.renewedAt = now;
        }
        return false;
    }
    if (joined.ownText.empty() || !StorefrontLobbyStore().Remake(joined.id, joined.ownText))
        return false;
    joined.renewedAt = now;
    LogError("Pendrel Platform made lobby %" PRIu64 " again: it had lapsed while the server was away\n",
             joined.id);
    ParseLobby(joined.ownText, file);
    return true;
}

bool Holds(const std::vector<uint64_t>& ids, uint64_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Takes out of an owned lobby the members seen lapsed that are lapsed still:
// asked once more here, and a store that did not answer drops nobody.
bool TakeOutLapsed(LobbyFile& file, const std::vector<uint64_t>& seenTwice, std::vector<LobbyMember>& dropped)
{
    dropped.clear();
    if (!IsOwnedByMe(file))
        return false;
    std::vector<LobbyMember> kept;
    for (const LobbyMember& member : file.members)
        (Holds(seenTwice, member.id) && !IsMemberLive(member) ? dropped : kept).push_back(member);
    file.members = kept;
    return !dropped.empty() && !StorefrontStoreIsDown();
}

// The owner takes out of its lobby the members it found lapsed at two looks:
// a member's process that died no longer holds its presence, and a member
// left listed would come back as a member, without joining, when its player
// signs in again. Only the owner edits the lobby this way, as only it sets the
// lobby's data; a lobby whose owner lapsed is left to go as an owner's lobby
// goes (on a server it lapses, and the members leave when they lose the host).
void DropLapsed(uint64_t lobby, const std::vector<uint64_t>& seenTwice)
{
    std::vector<LobbyMember> dropped;
    if (!ChangeLobby(lobby, [&seenTwice, &dropped](LobbyFile& file)
                     { return TakeOutLapsed(file, seenTwice, dropped); }))
        return;
    for (const LobbyMember& member : dropped)
        LogError("Pendrel Platform dropped %s (%" PRIu64 ") from lobby %" PRIu64
                 ": its presence lapsed, so its process has ended\n",
                 member.name.c_str(), member.id, lobby);
}

// Looks for lapsed members at most once a second, and never while the store
// is away or just back: a presence missing then is no news of a player.
void CheckLapsed(JoinedLobby& joined, const LobbyFile& file, const std::vector<uint64_t>& live)
{
    const uint64_t now = ClockNow();
    if (!IsOwnedByMe(file) || StorefrontStoreIsDown() || StorefrontStoreJustBack())
    {
        joined.lapsed.clear();
        return;
    }
    if (joined.lapseCheckedAt != 0 && now - joined.lapseCheckedAt < kLapseCheckMicroseconds)
        return;
    joined.lapseCheckedAt = now;
    std::vector<uint64_t> lapsed, seenTwice;
    for (const LobbyMember& member : file.members)
        if (!Holds(live, member.id))
        {
            lapsed.push_back(member.id);
            if (Holds(joined.lapsed, member.id))
                seenTwice.push_back(member.id);
        }
    joined.lapsed = lapsed;
    if (!seenTwice.empty())
        DropLapsed(joined.id, seenTwice);
}

void PumpJoined(JoinedLobby& joined)
{
    LobbyFile file;
    const LobbyAnswer answer = LobbyRead(joined.id, file);
    if (answer == LobbyAnswer::Refused)
        g_lobbies.seen.erase(joined.id);
    // A server that cannot answer, or a lobby some player overwrote, says
    // nothing about who left.
    if (StorefrontStoreIsDown() || answer == LobbyAnswer::Refused || answer == LobbyAnswer::Unreachable)
        return;
    bool found = answer == LobbyAnswer::Found;
    found = KeepIfOwned(joined, found, file) || found;
    const std::vector<uint64_t> now = found ? IdsOf(LiveMembers(file)) : std::vector<uint64_t>();
    if (StorefrontStoreIsDown())
        return;
    if (found)
        RememberSeen(joined.id, file, now);
    else
        g_lobbies.seen.erase(joined.id);
    // A member still listed whose presence lapsed went without leaving.
    const std::vector<uint64_t> listed = found ? IdsOf(file.members) : std::vector<uint64_t>();
    for (uint64_t member : joined.members)
        if (!Holds(now, member))
            PostMemberChange(joined.id, member,
                             Holds(listed, member) ? k_EChatMemberStateChangeDisconnected
                                                   : k_EChatMemberStateChangeLeft);
    for (uint64_t member : now)
        if (!Holds(joined.members, member))
            PostMemberChange(joined.id, member, k_EChatMemberStateChangeEntered);
    joined.members = now;
    if (found)
        CheckLapsed(joined, file, now);
}

void PostInvite(uint64_t lobby, uint64_t from)
{
    const GameLobbyJoinRequested_t request{lobby, from};
    LogError("Pendrel Platform overlay: the invitation to lobby %" PRIu64 " is accepted\n", lobby);
    StorefrontPostCallback(GameLobbyJoinRequested_t::k_iCallback, &request, sizeof request);
}

// Any player may leave an invitation: it counts only to a lobby that exists,
// from one of its members.
bool IsGenuine(const Invitation& invite)
{
    LobbyFile file;
    return invite.lobby != 0 && invite.from != 0 && LobbyFound(invite.lobby, file) &&
           std::any_of(file.members.begin(), file.members.end(),
                       [&invite](const LobbyMember& member) { return member.id == invite.from; });
}

void PumpInvites()
{
    size_t refused = 0;
    for (const Invitation& invite : StorefrontInviteStore().Take(StorefrontUserName()))
    {
        if (IsGenuine(invite))
            PostInvite(invite.lobby, invite.from);
        else
            ++refused;
    }
    if (refused > 0)
        LogError(
            "Pendrel Platform refused %zu invitations that were not to a lobby from one of its members\n",
            refused);
}
} // namespace

SteamAPICall_t ISteamMatchmaking::CreateLobby(ELobbyType type, int maxMembers)
{
    if (!StorefrontSignedIn())
        return k_uAPICallInvalid;
    const SteamAPICall_t call = StorefrontNewCall();
    LobbyCreated_t created{k_EResultFail, 0};
    uint64_t id = 0;
    if (StorefrontLobbyStore().TakeId(id))
    {
        LobbyFile file;
        file.type = type;
        file.limit = std::clamp(maxMembers, 1, kMaxMembers);
        file.owner = StorefrontUserId();
        file.members.push_back({StorefrontUserId(), StorefrontUserName()});
        if (StorefrontLobbyStore().Create(id, LobbyText(file)))
        {
            created = {k_EResultOK, id};
            RememberSeen(id, file, IdsOf(file.members));
            RememberJoined(id);
        }
    }
    StorefrontCompleteCall(call, LobbyCreated_t::k_iCallback, &created, sizeof created, false);
    return call;
}

void ISteamMatchmaking::AddRequestLobbyListStringFilter(const char* key, const char* value, ELobbyComparison)
{
    if (IsDataText(key, kMaxKeyLength) && IsDataText(value, kMaxValueLength))
        g_lobbies.filters.emplace_back(key, value);
}

SteamAPICall_t ISteamMatchmaking::RequestLobbyList()
{
    if (!StorefrontSignedIn())
        return k_uAPICallInvalid;
    const SteamAPICall_t call = StorefrontNewCall();
    g_lobbies.found.clear();
    const std::vector<std::pair<uint64_t, LobbyFile>> lobbies = ReadAllLobbies();
    // A listing the store did not answer keeps what was seen before it.
    const bool answered = !StorefrontStoreIsDown();
    if (answered)
        g_lobbies.seen.clear();
    for (const auto& [lobby, file] : lobbies)
    {
        if (answered)
            RememberSeen(lobby, file, IdsOf(LiveMembers(file)));
        if (IsListable(lobby, file))
            g_lobbies.found.push_back(lobby);
    }
    g_lobbies.filters.clear();
    g_lobbies.liveKnown.clear();
    const LobbyMatchList_t list{static_cast<uint32_t>(g_lobbies.found.size())};
    StorefrontCompleteCall(call, LobbyMatchList_t::k_iCallback, &list, sizeof list, false);
    return call;
}

CSteamID ISteamMatchmaking::GetLobbyByIndex(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_lobbies.found.size())
        return 0;
    return g_lobbies.found[static_cast<size_t>(index)];
}

SteamAPICall_t ISteamMatchmaking::JoinLobby(CSteamID lobby)
{
    if (!StorefrontSignedIn())
        return k_uAPICallInvalid;
    const SteamAPICall_t call = StorefrontNewCall();
    uint32_t response = k_EChatRoomEnterResponseDoesntExist;
    ChangeLobby(lobby,
                [&response](LobbyFile& file)
                {
                    const std::vector<LobbyMember> live = LiveMembers(file);
                    const bool member =
                        std::any_of(live.begin(), live.end(),
                                    [](const LobbyMember& m) { return m.id == StorefrontUserId(); });
                    if (member)
                        response = k_EChatRoomEnterResponseSuccess;
                    else if (!file.joinable)
                        response = k_EChatRoomEnterResponseNotAllowed;
                    else if (live.size() >= static_cast<size_t>(file.limit))
                        response = k_EChatRoomEnterResponseFull;
                    else
                        response = k_EChatRoomEnterResponseSuccess;
                    if (response != k_EChatRoomEnterResponseSuccess || member)
                        return false;
                    file.members = live;
                    file.members.push_back({StorefrontUserId(), StorefrontUserName()});
                    return true;
                });
    if (response == k_EChatRoomEnterResponseSuccess)
        RememberJoined(lobby);
    const LobbyEnter_t entered{lobby, 0, false, response};
    StorefrontCompleteCall(call, LobbyEnter_t::k_iCallback, &entered, sizeof entered, false);
    return call;
}

void ISteamMatchmaking::LeaveLobby(CSteamID lobby)
{
    ChangeLobby(lobby,
                [](LobbyFile& file)
                {
                    const auto mine = [](const LobbyMember& member)
                    { return member.id == StorefrontUserId(); };
                    file.members.erase(std::remove_if(file.members.begin(), file.members.end(), mine),
                                       file.members.end());
                    const std::vector<LobbyMember> live = LiveMembers(file);
                    if (file.owner == StorefrontUserId() && !live.empty())
                        file.owner = live.front().id;
                    return true;
                });
    g_lobbies.joined.erase(std::remove_if(g_lobbies.joined.begin(), g_lobbies.joined.end(),
                                          [lobby](const JoinedLobby& joined) { return joined.id == lobby; }),
                           g_lobbies.joined.end());
    // A lobby left is renewed no more: it is kept only while listed.
    if (!Holds(g_lobbies.found, lobby))
        g_lobbies.seen.erase(lobby);
}

bool ISteamMatchmaking::InviteUserToLobby(CSteamID lobby, CSteamID invitee)
{
    char name[64];
    if (!StorefrontSignedIn() || !FindJoined(lobby) || !StorefrontFindUserById(invitee, name, sizeof name))
        return false;
    return StorefrontInviteStore().Invite(name, lobby, StorefrontUserId());
}

int ISteamMatchmaking::GetNumLobbyMembers(CSteamID lobby)
{
    return StorefrontSignedIn() ? static_cast<int>(LiveMemberIds(lobby).size()) : 0;
}

CSteamID ISteamMatchmaking::GetLobbyMemberByIndex(CSteamID lobby, int index)
{
    if (!StorefrontSignedIn() || index < 0)
        return 0;
    const std::vector<uint64_t> members = LiveMemberIds(lobby);
    return static_cast<size_t>(index) < members.size() ? members[static_cast<size_t>(index)] : 0;
}

CSteamID ISteamMatchmaking::GetLobbyOwner(CSteamID lobby)
{
    SeenLobby read;
    const SeenLobby* seen = FindSeen(lobby, read);
    return seen ? seen->file.owner : 0;
}

const char* ISteamMatchmaking::GetLobbyData(CSteamID lobby, const char* key)
{
    g_lobbies.dataAnswer.clear();
    SeenLobby read;
    const SeenLobby* seen = key ? FindSeen(lobby, read) : nullptr;
    if (seen)
        for (const auto& [name, value] : seen->file.keys)
            if (name == key)
                g_lobbies.dataAnswer = value;
    return g_lobbies.dataAnswer.c_str();
}

bool ISteamMatchmaking::SetLobbyData(CSteamID lobby, const char* key, const char* value)
{
    if (!IsDataText(key, kMaxKeyLength) || !*key || !IsDataText(value, kMaxValueLength))
        return false;
    return ChangeLobby(lobby,
                       [key, value](LobbyFile& file)
                       {
                           if (!IsOwnedByMe(file))
                               return false;
                           for (auto& pair : file.keys)
                               if (pair.first == key)
                               {
                                   pair.second = value;
                                   return true;
                               }
                           file.keys.emplace_back(key, value);
                           return true;
                       });
}

bool ISteamMatchmaking::SetLobbyMemberLimit(CSteamID lobby, int limit)
{
    return ChangeLobby(lobby,
                       [limit](LobbyFile& file)
                       {
                           file.limit = std::clamp(limit, 1, kMaxMembers);
                           return IsOwnedByMe(file);
                       });
}

int ISteamMatchmaking::GetLobbyMemberLimit(CSteamID lobby)
{
    SeenLobby read;
    const SeenLobby* seen = FindSeen(lobby, read);
    return seen ? seen->file.limit : 0;
}

bool ISteamMatchmaking::SetLobbyType(CSteamID lobby, ELobbyType type)
{
    return ChangeLobby(lobby,
                       [type](LobbyFile& file)
                       {
                           file.type = type;
                           return IsOwnedByMe(file);
                       });
}

bool ISteamMatchmaking::SetLobbyJoinable(CSteamID lobby, bool joinable)
{
    return ChangeLobby(lobby,
                       [joinable](LobbyFile& file)
                       {
                           file.joinable = joinable;
                           return IsOwnedByMe(file);
                       });
}

ISteamMatchmaking* SteamMatchmaking()
{
    static ISteamMatchmaking matchmaking;
    return &matchmaking;
}

void StorefrontLobbiesPump()
{
    if (!StorefrontSignedIn())
        return;
    const uint64_t now = ClockNow();
    if (g_lobbies.pumpedOnce && now - g_lobbies.lastPump < kPumpMicroseconds)
        return;
    g_lobbies.pumpedOnce = true;
    g_lobbies.lastPump = now;
    for (JoinedLobby& joined : g_lobbies.joined)
        PumpJoined(joined);
    PumpInvites();
}

void StorefrontLobbiesForget()
{
    // A process that stops leaves its lobbies as a live one would.
    const std::vector<JoinedLobby> joined = g_lobbies.joined;
    for (const JoinedLobby& lobby : joined)
        SteamMatchmaking()->LeaveLobby(lobby.id);
    g_lobbies = Lobbies();
}
