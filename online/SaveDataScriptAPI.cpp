#include "online/SaveDataScriptAPI.h"

#include "online/LeaderboardFacade.h"
#include "online/OnlineFixedAnswers.h"
#include "online/SaveLoadFunctions.h"
#include "script/ScriptArguments.h"
#include "script/ScriptMethodRow.h"

PENDREL_SCRIPT_CLASS(composer, "composer");
PENDREL_SCRIPT_CLASS(SaveLoadFunctions, "SaveLoadFunctions");

namespace
{
// The two integers the script passes between the texts are not used.
SQInteger AddToken(HSQUIRRELVM vm, composer& text, const char* key)
{
    const char* value = nullptr;
    if (!ScriptArgString(vm, 4, value))
        return ScriptBadArgument(vm);
    text.AddToken(key, value);
    return 0;
}

constexpr ScriptMethodRow kLoaderAnswers[] = {
    ScriptFixedAnswerRow(kOnlineFixedAnswers, "SaveLoadFunctions", "IsStillSave"),
    ScriptFixedAnswerRow(kOnlineFixedAnswers, "SaveLoadFunctions", "StartLoading"),
};

void RecordScore(int level, int score)
{
    LeaderboardsRecordScore(score, level);
}

// The loader's composer is a member the script reaches as m_composer.
intptr_t ComposerOffset()
{
    static const SaveLoadFunctions probe;
    return reinterpret_cast<const char*>(&probe.m_composer) - reinterpret_cast<const char*>(&probe);
}
} // namespace

void RegisterSaveDataScriptAPI(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "composer", sizeof(composer), nullptr, ScriptConstructDefault<composer>)
        .AddMethod("Init", ScriptCommand<&composer::Init>)
        .AddMethod("AddToken", ScriptMethod<AddToken>);
    static const ScriptVarDesc kLoaderMembers[] = {
        ScriptVarNested("m_composer", kScriptVarEmbedded, "composer", static_cast<size_t>(ComposerOffset())),
        ScriptVarEnd()};
    ScriptBindClass(handle, vm, "SaveLoadFunctions", sizeof(SaveLoadFunctions), kLoaderMembers,
                    ScriptConstructDefault<SaveLoadFunctions>)
        .AddMethod("WriteToFile", ScriptCommand<&SaveLoadFunctions::WriteToFile>);
    ScriptAddMethods(handle, kLoaderAnswers);
    handle.AddMethod("IsFinishedLoading", ScriptMethod<&SaveLoadFunctions::IsFinishedLoading>)
        .AddMethod("SetupFileAndInitParser", ScriptMethod<&SaveLoadFunctions::SetupFileAndInitParser>)
        .AddMethod("GetToken", ScriptMethod<&SaveLoadFunctions::GetToken>)
        .AddMethod("CleanUpParser", ScriptCommand<&SaveLoadFunctions::CleanUpParser>);
    ScriptBindGlobalFunction(vm, "SetUpLeaderBoardsSystem", ScriptFunction<LeaderboardsSetUp>);
    ScriptBindGlobalFunction(vm, "CheckIfOnline", ScriptFunction<LeaderboardsCheckIfOnline>);
    ScriptBindGlobalFunction(vm, "FinishLeaderboardsSetup", ScriptFunction<LeaderboardsCreate>);
    ScriptBindGlobalFunction(vm, "CleanUpLeaderBoards", ScriptFunction<LeaderboardsCleanUp>);
    ScriptBindGlobalFunction(vm, "RecordScore", ScriptFunction<RecordScore>);
    ScriptBindGlobalFunction(vm, "WaitingForAnsycToFinish", ScriptFunction<LeaderboardsWaitForAsync>);
}
