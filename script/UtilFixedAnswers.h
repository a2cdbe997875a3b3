#pragma once
// The general globals whose answer is fixed: a console's sign-in and
// trophies, the platform's name, the memory tracker.
#include "core/FileTable.h"
#include "script/ScriptFixedAnswer.h"

// clang-format off
constexpr ScriptFixedAnswer kUtilFixedAnswers[] = {
    // owner  name                   answer                       mask
    {nullptr, "UnlockTrophy",        ScriptAnswerNothing,         ".n"},
    {nullptr, "LanuchSignInPrompt",  ScriptAnswer<false>,         nullptr},
    {nullptr, "UserCancelledSignIn", ScriptAnswer<false>,         nullptr},
    {nullptr, "SignInPromptIsDone",  ScriptAnswer<1>,             nullptr},
    {nullptr, "SignInPromptReset",   ScriptAnswerNothing,         nullptr},
    {nullptr, "GetPlatformName",     ScriptAnswer<kPlatformName>, nullptr},
    {nullptr, "MemTrack",            ScriptAnswer<0>,             nullptr},
};
// clang-format on
