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
    ScriptBindClass(handle, vm, "composer", sizeof(composer), nullptr, ScriptConstructDefault<composer>);
    static const ScriptMethodRow kComposerMethods[] = {
        {"Init", ScriptCommand<&composer::Init>, nullptr},
        {"AddToken", ScriptMethod<AddToken>, nullptr},
    };
    ScriptAddMethods(handle, kComposerMethods);
    static const ScriptVarDesc kLoaderMembers[] = {
        ScriptVarNested("m_composer", kScriptVarEmbedded, "composer", static_cast<size_t>(ComposerOffset())),
        ScriptVarEnd()};
    ScriptBindClass(handle, vm, "SaveLoadFunctions", sizeof(SaveLoadFunctions), kLoaderMembers,
                    ScriptConstructDefault<SaveLoadFunctions>);
    static const ScriptMethodRow kLoaderWriteMethods[] = {
        {"WriteToFile", ScriptCommand<&SaveLoadFunctions::WriteToFile>, nullptr},
    };
    ScriptAddMethods(handle, kLoaderWriteMethods);
    ScriptAddMethods(handle, kLoaderAnswers);
    static const ScriptMethodRow kLoaderParseMethods[] = {
        {"IsFinishedLoading", ScriptMethod<&SaveLoadFunctions::IsFinishedLoading>, nullptr},
        {"SetupFileAndInitParser", ScriptMethod<&SaveLoadFunctions::SetupFileAndInitParser>, nullptr},
        {"GetToken", ScriptMethod<&SaveLoadFunctions::GetToken>, nullptr},
        {"CleanUpParser", ScriptCommand<&SaveLoadFunctions::CleanUpParser>, nullptr},
    };
    ScriptAddMethods(handle, kLoaderParseMethods);
    static const ScriptMethodRow kGlobals[] = {
        {"SetUpLeaderBoardsSystem", ScriptFunction<LeaderboardsSetUp>, nullptr},
        {"CheckIfOnline", ScriptFunction<LeaderboardsCheckIfOnline>, nullptr},
        {"FinishLeaderboardsSetup", ScriptFunction<LeaderboardsCreate>, nullptr},
        {"CleanUpLeaderBoards", ScriptFunction<LeaderboardsCleanUp>, nullptr},
        {"RecordScore", ScriptFunction<RecordScore>, nullptr},
        {"WaitingForAnsycToFinish", ScriptFunction<LeaderboardsWaitForAsync>, nullptr},
    };
    ScriptAddGlobals(vm, kGlobals);
}
