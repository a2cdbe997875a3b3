/*
 * Registers the networking natives with a Squirrel VM: script classes for the data packer, two
 * packed records, the leaderboard object and its entry, and a table of global functions. Small
 * wrappers adapt packer, record and leaderboard calls to the signatures the binding templates
 * take. The globals either forward to the matching service and connection maker singletons or
 * return a constant from the fixed-answer table. RegisterNetScriptAPI binds the classes before
 * adding the globals. The records' PackToNetwork and UnPackFromNetwork work on the packers that
 * ScriptSendPacker and ScriptReceivePacker return.
 */
#include "online/NetScriptAPI.h"

#include "online/ConnectionMaker.h"
#include "online/DataPacker.h"
#include "online/LeaderboardFacade.h"
#include "online/MatchingService.h"
#include "online/NetRecords.h"
#include "online/NetworkCommunicator.h"
#include "online/OnlineFixedAnswers.h"
#include "online/ScriptPacket.h"
#include "online/SteamAchievements.h"
#include "online/SteamLeaderboards.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace
{
// Script-side copy of one leaderboard row. The name sits in a fixed 128-byte buffer, so the script
// object owns its text; GetScores cuts longer names to 127 characters.
struct SteamLeaderboardEntry
{
    int32_t GlobalRank = 0;
    int32_t Score = 0;
    char name[128] = {};
};

// Filled by SpecifyServerIP; longer addresses are cut to 255 characters plus the terminator.
char g_serverAddress[256];
} // namespace

// Pairs each native type with the script class name it is bound under below; CSteamLeaderboards
// appears to scripts as SteamLeaderboards.
PENDREL_SCRIPT_CLASS(DataPacker, "DataPacker");
PENDREL_SCRIPT_CLASS(NetDragonInfoUnCompressed, "NetDragonInfoUnCompressed");
PENDREL_SCRIPT_CLASS(ParentDamageStruct, "ParentDamageStruct");
PENDREL_SCRIPT_CLASS(CSteamLeaderboards, "SteamLeaderboards");
PENDREL_SCRIPT_CLASS(SteamLeaderboardEntry, "SteamLeaderboardEntry");

namespace
{
// DataPacker -----------------------------------------------------------------

void SetToBegin(DataPacker& packer)
{
    // Rewinds to bit 0, so the same buffer can be read or written again from its start.
    packer.SetBitPos(0);
}

void PackBool(DataPacker& packer, bool value)
{
    // A bool takes a single bit, not a byte, so UnPackBool has to read at the same bit position.
    packer.WriteBit(value ? 1 : 0);
}

bool UnPackBool(DataPacker& packer)
{
    // Any non-zero bit reads as true.
    return packer.ReadBit() != 0;
}

void PackInt(DataPacker& packer, int value)
{
    packer.WriteInt(value);
}

int UnPackInt(DataPacker& packer)
{
    return packer.ReadInt();
}

void PackFloat(DataPacker& packer, float value)
{
    packer.WriteFloat(value);
}

float UnPackFloat(DataPacker& packer)
{
    return packer.ReadFloat();
}

// Compresses the vector to 32 bits with PackVec3Quarn and writes it least significant byte first,
// so the wire order does not depend on the host. For example, 0x11223344 goes out as 44 33 22 11,
// and UnPackQuarn rebuilds it in that same order.
void PackQuarn(DataPacker& packer, const Vec3& value)
{
    uint8_t bytes[4];
    const uint32_t packed = PackVec3Quarn(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(packed >> (8 * i));
    packer.WriteBytes(bytes, 4);
}

void UnPackQuarn(DataPacker& packer, Vec3& value)
{
    uint8_t bytes[4] = {};
    packer.ReadBytes(bytes, 4);
    UnpackVec3Quarn(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                        (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24),
                    value);
}

SQInteger UnPackString(HSQUIRRELVM vm, DataPacker& packer)
{
    // One byte more than kMaxStringLength for the terminator, and zero-filled so the text ends in
    // a terminator even when ReadString writes fewer bytes.
    char text[DataPacker::kMaxStringLength + 1] = {};
    packer.ReadString(text);
    return ScriptReturnString(vm, text);
}

// The packed records -----------------------------------------------------------

template <class Record> void PackToNetwork(Record& record)
{
    // Does nothing when ScriptSendPacker gives no packer, so the record is dropped without any
    // error.
    if (DataPacker* packer = ScriptSendPacker())
        record.PackToNetwork(*packer);
}

template <class Record> void UnPackFromNetwork(Record& record)
{
    // Likewise a no-op when ScriptReceivePacker gives no packer, which leaves the record's fields
    // as they were.
    if (DataPacker* packer = ScriptReceivePacker())
        record.UnPackFromNetwork(*packer);
}

// Leaderboards -------------------------------------------------------------------

void UploadScore(CSteamLeaderboards& boards, int score, const char* name)
{
    // Swaps the script's (score, name) argument order into the (name, score) order that
    // CSteamLeaderboards::UploadScore takes.
    boards.UploadScore(name, score);
}

using RowGetter = bool (CSteamLeaderboards::*)(int, LeaderboardRow&) const;

// One wrapper serves the three row getters. The getter is a template argument, so each binding
// below gets its own native. When the getter has no row at index, it returns false and leaves the
// entry untouched; otherwise it copies rank, score and name.
template <RowGetter getter>
bool GetScores(CSteamLeaderboards& boards, int index, SteamLeaderboardEntry& entry)
{
    LeaderboardRow row;
    if (!(boards.*getter)(index, row))
        return false;
    entry.GlobalRank = row.rank;
    entry.Score = row.score;
    // Copying through "%s" keeps the name terminated and cut to fit the 128-byte buffer.
    snprintf(entry.name, sizeof entry.name, "%s", row.name);
    return true;
}

// Bound as GetString, because the name array is not one of the entry's member rows.
const char* EntryName(SteamLeaderboardEntry& entry)
{
    return entry.name;
}

// Byte offset of the downloaded-entry count inside CSteamLeaderboards, so the member table can
// bind it as the script field nLeaderboardEntries. The field is reached through
// DownloadedCountField(), so the offset is measured once on a static probe object and cached for
// later calls.
size_t DownloadedCountOffset()
{
    static const size_t offset = []
    {
        // The probe lives for the rest of the program; one offset holds for every instance of the
        // class.
        static CSteamLeaderboards probe;
        return static_cast<size_t>(reinterpret_cast<const char*>(&probe.DownloadedCountField()) -
                                   reinterpret_cast<const char*>(&probe));
    }();
    return offset;
}

// Globals ------------------------------------------------------------------------

constexpr ScriptMethodRow Fixed(const char* name)
{
    // Builds a global row whose answer is looked up by name, with no owner, in
    // kOnlineFixedAnswers. The native then returns a constant instead of calling a service.
    return ScriptFixedAnswerRow(kOnlineFixedAnswers, nullptr, name);
}

void SpecifyServerIP(const char* address)
{
    snprintf(g_serverAddress, sizeof g_serverAddress, "%s", address);
}

// Configures the connection maker as the parent of a game of at most four nodes before the
// matching service creates the game.
void MakeMyGame()
{
    ConnectionMaker& maker = GetConnectionMaker();
    maker.SetMaxNodes(4);
    maker.SetAsParent(true);
    GetMatchingService().MakeMyGame();
}

bool IamInGame()
{
    // A count of zero means not in a game; one or more counted nodes means in one.
    return GetConnectionMaker().GetGameNodeCount() >= 1;
}

void SendToNodeWithNetID(int id, DataPacker& packer, bool flag)
{
    // Sends the bytes up to the packer's current write position, as ByteSize reports it. A packer
    // with no buffer attached sends nothing.
    if (packer.Buffer())
        GetConnectionMaker().SendToNodeWithNetID(id, packer.Buffer(), packer.ByteSize(), flag);
}

// Tears down in this order: drops the node connections, closes and reopens the communicator, then
// leaves the matching service's game.
void RestartNetworking()
{
    GetConnectionMaker().ResetConnections();
    NetworkCommunicator::Close();
    NetworkCommunicator::Init();
    GetMatchingService().LeaveGame();
}

// The packers stay referenced from the registry while they are attached, so
// a script that drops its own references leaves no dangling packer behind.
void KeepReferenced(HSQUIRRELVM vm, const char* key, SQInteger index)
{
    // Uses the argument at index only if the call passed that many values. Otherwise it stores
    // null, which drops any packer kept under key before. Index 1 is the implicit this, so 2 and 3
    // are the first two script arguments.
    const SQInteger object = sq_gettop(vm) >= index ? index : 0;
    sq_pushregistrytable(vm);
    sq_pushstring(vm, key, -1);
    if (object)
        sq_push(vm, object);
    else
        sq_pushnull(vm);
    // Sets registry[key] to the pushed value, replacing an earlier one, and pops key and value;
    // the following pop removes the registry table.
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
}

// Pins both packers in the registry and hands them to the script-packet layer. It then points the
// receive packer at the shared packet buffer of kScriptPacketBytes, so received data is read where
// it lies. Returning 0 gives the script no value.
SQInteger ScriptSetSendRecvDataPackers(HSQUIRRELVM vm, DataPacker& send, DataPacker& receive)
{
    KeepReferenced(vm, "pendrel.sendpacker", 2);
    KeepReferenced(vm, "pendrel.receivepacker", 3);
    ScriptPacketAttach(&send, &receive);
    receive.Attach(ScriptPacketBuffer(), kScriptPacketBytes);
    return 0;
}

// The globals over the two services' own methods.
template <auto Method> constexpr SQFUNCTION kMatching = ScriptServiceCall<GetMatchingService, Method>;
// Like kMatching, each instantiation is a native that forwards its script arguments to Method on
// the singleton its getter returns.
template <auto Method> constexpr SQFUNCTION kConnections = ScriptServiceCall<GetConnectionMaker, Method>;

// The global natives scripts see, by name. Mask strings are Squirrel type checks applied before
// the call: "." accepts any this, "n" an integer or float, "x" an instance and "b" a bool. Rows
// without a mask take whatever arguments the binding template accepts.
constexpr ScriptMethodRow kGlobals[] = {
    Fixed("MatchingService_Connect"),
    Fixed("MatchingService_IsConnected"),
    Fixed("MatchingService_IsChatRestricted"),
    Fixed("MatchingService_DisConnect"),
    Fixed("MatchingService_PrintDebugInfo"),
    Fixed("MatchingService_CheckMailbox"),
    Fixed("MatchingService_ClearInviteFlag"),
    Fixed("MatchingService_SetMap"),
    Fixed("MatchingService_MutePlayerWithNetID"),
    Fixed("MatchingService_UnmutePlayerWithNetID"),
    Fixed("MatchingService_WasGameBootedFromInvite"),
    Fixed("MatchingService_IsOnlineRestricted"),
    Fixed("MatchingService_GetUserAge"),
    {"MatchingService_SpecifyServerIP", ScriptFunction<SpecifyServerIP>, nullptr},
    {"MatchingService_UpdateFriendInfo", kMatching<&MatchingService::UpdateFriendInfo>, nullptr},
    {"MatchingService_IsFriendInfoUpdated", kMatching<&MatchingService::IsFriendInfoUpdated>, nullptr},
    {"MatchingService_GetFriendCount", kMatching<&MatchingService::GetFriendCount>, nullptr},
    {"MatchingService_GetFriendName", kMatching<&MatchingService::GetFriendName>, nullptr},
    {"MatchingService_SendInvitiationToFriend", kMatching<&MatchingService::SendInvitationToFriend>, nullptr},
    {"MatchingService_MakeMyGame", ScriptFunction<MakeMyGame>, nullptr},
    {"MatchingService_IsMyGameCreated", kMatching<&MatchingService::IsMyGameCreated>, nullptr},
    {"MatchingService_SetGameType", kMatching<&MatchingService::SetGameType>, nullptr},
    {"MatchingService_SetPrivateGame", kMatching<&MatchingService::SetPrivateGame>, nullptr},
    {"MatchingService_SetOpenSlots", kMatching<&MatchingService::SetOpenSlots>, nullptr},
    {"MatchingService_SetMaxSlots", kMatching<&MatchingService::SetMaxSlots>, nullptr},
    {"MatchingService_RemoveMyGame", kMatching<&MatchingService::RemoveMyGame>, nullptr},
    {"MatchingService_OnGameStart", kMatching<&MatchingService::OnGameStart>, nullptr},
    {"MatchingService_AfterGameReopen", kMatching<&MatchingService::AfterGameReopen>, nullptr},
    {"MatchingService_LeaveGame", kMatching<&MatchingService::LeaveGame>, nullptr},
    {"MatchingService_AskForGames", kMatching<&MatchingService::AskForGames>, nullptr},
    {"MatchingService_GetAvailableGameCount", kMatching<&MatchingService::GetAvailableGameCount>, nullptr},
    {"MatchingService_JoinNthGame", kMatching<&MatchingService::JoinNthGame>, ".n"},
    {"MatchingService_HasJoinedGame", kMatching<&MatchingService::HasJoinedGame>, nullptr},
    {"MatchingService_GetGameType", kMatching<&MatchingService::GetGameType>, nullptr},
    {"MatchingService_GetMap", kMatching<&MatchingService::GetMap>, nullptr},
    {"MatchingService_GetNameFromNetID", kMatching<&MatchingService::GetNameFromNetID>, nullptr},
    {"MatchingService_JoinGameFromInvite", kMatching<&MatchingService::JoinGameFromInvite>, nullptr},
    {"MatchingService_SetBootableInviteCallbacks", kMatching<&MatchingService::SetBootableInviteCallbacks>,
     nullptr},
    {"MatchingService_SetStartOverErrorCallback", kMatching<&MatchingService::SetStartOverErrorCallback>,
     nullptr},
    {"MatchingServiceSteam_BringUpInviteDialog", kMatching<&MatchingService::BringUpInviteDialog>, nullptr},
    {"ConnectionMaker_IamInGame", ScriptFunction<IamInGame>, nullptr},
    {"ConnectionMaker_IamParent", kConnections<&ConnectionMaker::IsParent>, nullptr},
    {"ConnectionMaker_GetGameNodeCount", kConnections<&ConnectionMaker::GetGameNodeCount>, nullptr},
    {"ConnectionMaker_IsNThNodeValid", kConnections<&ConnectionMaker::IsNthNodeValid>, ".n"},
    {"ConnectionMaker_GetNThNodeNetID", kConnections<&ConnectionMaker::GetNthNodeNetID>, ".n"},
    {"ConnectionMaker_GetMyNetID", kConnections<&ConnectionMaker::GetMyNetID>, nullptr},
    Fixed("ConnectionMaker_GetParentNetID"),
    Fixed("ConnectionMaker_GameBeginNoMoreJoining"),
    Fixed("ConnectionMaker_ScriptReleaseSendRecvDataPackers"),
    // The net id as any number, as scripts were given it.
    {"ConnectionMaker_SendToNodeWithNetID", ScriptFunction<SendToNodeWithNetID>, ".nxb"},
    {"ConnectionMaker_QuitGame", kConnections<&ConnectionMaker::QuitGame>, nullptr},
    {"ConnectionMaker_ClearStepUpdater", kConnections<&ConnectionMaker::ClearStepUpdater>, nullptr},
    {"ConnectionMaker_SetStepDelta", kConnections<&ConnectionMaker::SetStepDelta>, nullptr},
    {"ConnectionMaker_OnStepNumber", kConnections<&ConnectionMaker::OnStepNumber>, nullptr},
    {"ConnectionMaker_ResetConnections", kConnections<&ConnectionMaker::ResetConnections>, nullptr},
    {"RestartNetworking", ScriptFunction<RestartNetworking>, nullptr},
    {"ConnectionMaker_ScriptSetSendRecvDataPackers", ScriptFunction<ScriptSetSendRecvDataPackers>, ".xx"},
    {"NetworkCommunicator_Init", ScriptFunction<NetworkCommunicator::Init>, nullptr},
    {"NetworkCommunicator_Close", ScriptFunction<NetworkCommunicator::Close>, nullptr},
    {"NetworkCommunicator_IsNetworkingInitialized", ScriptFunction<NetworkCommunicator::IsInitialised>,
     nullptr},
    ScriptTypedFunction<SteamSetAchievement>("Steam_SetAchievement"),
    ScriptTypedFunction<SteamIsAchievementUnlocked>("Steam_IsAchievementUnlocked"),
    ScriptTypedFunction<SteamSetStat>("Steam_SetStat"),
    ScriptTypedFunction<SteamGetStat>("Steam_GetStat"),
    Fixed("QUARNHACKcellSysutilCheckCallback"),
};

// One handle is reused for every class, and each ScriptAddMethods call follows the bind of the
// class its methods belong to.
void RegisterClasses(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "DataPacker", sizeof(DataPacker), nullptr,
                    ScriptConstructDefault<DataPacker>);
    // The QuarnNetID pair reuses the plain int wrappers, so net ids travel as ordinary ints.
    // PackFloat carries an explicit "xf" mask, meaning an instance and then a float.
    static const ScriptMethodRow kDataPackerMethods[] = {
        ScriptTypedCommand<SetToBegin>("SetToBegin"),
        ScriptTypedCommand<PackBool>("PackBool"),
        ScriptTypedMethod<UnPackBool>("UnPackBool"),
        ScriptTypedCommand<PackInt>("PackInt"),
        ScriptTypedMethod<UnPackInt>("UnPackInt"),
        ScriptTypedCommand<PackInt>("PackIntQuarnNetID"),
        ScriptTypedMethod<UnPackInt>("UnPackIntQuarnNetID"),
        {"PackFloat", ScriptCommand<PackFloat>, "xf"},
        ScriptTypedMethod<UnPackFloat>("UnPackFloat"),
        ScriptTypedCommand<&DataPacker::WriteVec3>("PackVec3"),
        ScriptTypedCommand<&DataPacker::ReadVec3>("UnPackVec3"),
        ScriptTypedCommand<PackQuarn>("PackVec3Quarn"),
        ScriptTypedCommand<UnPackQuarn>("UnPackVec3Quarn"),
        ScriptTypedCommand<&DataPacker::WriteString>("PackString"),
        {"UnPackString", ScriptMethod<UnPackString>, "x"},
    };
    ScriptAddMethods(handle, kDataPackerMethods);

    // These fields become script properties of the record; ScriptVarEnd closes the list.
    static const ScriptVarDesc kDragonMembers[] = {
        PENDREL_MEMBER_ROW(NetDragonInfoUnCompressed, controlerIndex),
        PENDREL_MEMBER_ROW(NetDragonInfoUnCompressed, posX),
        PENDREL_MEMBER_ROW(NetDragonInfoUnCompressed, posZ),
        PENDREL_MEMBER_ROW(NetDragonInfoUnCompressed, angle),
        PENDREL_MEMBER_ROW(NetDragonInfoUnCompressed, bBREATHING),
        PENDREL_MEMBER_ROW(NetDragonInfoUnCompressed, breathRatio),
        ScriptVarEnd()};
    ScriptBindClass(handle, vm, "NetDragonInfoUnCompressed", sizeof(NetDragonInfoUnCompressed),
                    kDragonMembers, ScriptConstructDefault<NetDragonInfoUnCompressed>);
    static const ScriptMethodRow kNetDragonInfoUnCompressedMethods[] = {
        ScriptTypedCommand<PackToNetwork<NetDragonInfoUnCompressed>>("PackToNetwork"),
        ScriptTypedCommand<UnPackFromNetwork<NetDragonInfoUnCompressed>>("UnPackFromNetwork"),
    };
    ScriptAddMethods(handle, kNetDragonInfoUnCompressedMethods);

    static const ScriptVarDesc kDamageMembers[] = {
        PENDREL_MEMBER_ROW(ParentDamageStruct, weapon), PENDREL_MEMBER_ROW(ParentDamageStruct, attackernetid),
        PENDREL_MEMBER_ROW(ParentDamageStruct, washitnetid), PENDREL_MEMBER_ROW(ParentDamageStruct, newhp),
        ScriptVarEnd()};
    ScriptBindClass(handle, vm, "ParentDamageStruct", sizeof(ParentDamageStruct), kDamageMembers,
                    ScriptConstructDefault<ParentDamageStruct>);
    static const ScriptMethodRow kParentDamageStructMethods[] = {
        ScriptTypedCommand<PackToNetwork<ParentDamageStruct>>("PackToNetwork"),
        ScriptTypedCommand<UnPackFromNetwork<ParentDamageStruct>>("UnPackFromNetwork"),
    };
    ScriptAddMethods(handle, kParentDamageStructMethods);

    // nLeaderboardEntries is read as an int at the measured offset inside each leaderboard object.
    static const ScriptVarDesc kBoardMembers[] = {
        ScriptVarMember("nLeaderboardEntries", kScriptVarInt, DownloadedCountOffset()), ScriptVarEnd()};
    ScriptBindClass(handle, vm, "SteamLeaderboards", sizeof(CSteamLeaderboards), kBoardMembers,
                    ScriptConstructDefault<CSteamLeaderboards>);
    // The three Get bindings share GetScores and differ only in the getter each passes; the rest
    // call leaderboard members directly.
    static const ScriptMethodRow kSteamLeaderboardsMethods[] = {
        ScriptTypedCommand<&CSteamLeaderboards::FindLeaderboard>("FindLeaderboard"),
        ScriptTypedCommand<&CSteamLeaderboards::UpdateLeaderboard>("UpdateLeaderboard"),
        ScriptTypedCommand<UploadScore>("UploadScore"),
        PENDREL_METHOD_ROW(CSteamLeaderboards, DownloadGlobalScores),
        PENDREL_METHOD_ROW(CSteamLeaderboards, DownloadMyScores),
        PENDREL_METHOD_ROW(CSteamLeaderboards, DownloadMyFriendsScores),
        ScriptTypedMethod<GetScores<&CSteamLeaderboards::GetGlobalScores>>("GetGlobalScores"),
        ScriptTypedMethod<GetScores<&CSteamLeaderboards::GetMyScore>>("GetMyScore"),
        ScriptTypedMethod<GetScores<&CSteamLeaderboards::GetMyFriendsScores>>("GetMyFriendsScores"),
        PENDREL_METHOD_ROW(CSteamLeaderboards, IsDownloadScoresDone),
        PENDREL_METHOD_ROW(CSteamLeaderboards, GetTotalNumberOfScore),
    };
    ScriptAddMethods(handle, kSteamLeaderboardsMethods);

    // Only rank and score are member rows; scripts read the name through GetString.
    static const ScriptVarDesc kEntryMembers[] = {PENDREL_MEMBER_ROW(SteamLeaderboardEntry, GlobalRank),
                                                  PENDREL_MEMBER_ROW(SteamLeaderboardEntry, Score),
                                                  ScriptVarEnd()};
    ScriptBindClass(handle, vm, "SteamLeaderboardEntry", sizeof(SteamLeaderboardEntry), kEntryMembers,
                    ScriptConstructDefault<SteamLeaderboardEntry>);
    static const ScriptMethodRow kSteamLeaderboardEntryMethods[] = {
        ScriptTypedMethod<EntryName>("GetString"),
    };
    ScriptAddMethods(handle, kSteamLeaderboardEntryMethods);
}
} // namespace

// Binds the script classes, then adds every global native from kGlobals.
void RegisterNetScriptAPI(HSQUIRRELVM vm)
{
    RegisterClasses(vm);
    ScriptAddGlobals(vm, kGlobals);
}
