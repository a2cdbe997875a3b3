#pragma once
// The game's natives that do nothing: hooks left to game scripts, services
// this platform does not have, debug output with nowhere to go.
#include "script/ScriptFixedAnswer.h"

// clang-format off
constexpr ScriptFixedAnswer kGameFixedAnswers[] = {
    // owner      name                        answer               mask
    // Game scripts override Step in the classes they derive.
    {"Actor",     "Step",                     ScriptAnswerNothing, "xn"},
    {"Prop",      "Step",                     ScriptAnswerNothing, nullptr},
    // Per-object output would go to the debug print.
    {"Collision", "Dump",                     ScriptAnswerNothing, "."},
    {"Collision", "RenderDebug",              ScriptAnswerNothing, "."},
    {nullptr,     "InitializeSaveLoadSystem", ScriptAnswerNothing, nullptr},
    {nullptr,     "SetUpTrophySystem",        ScriptAnswerNothing, nullptr},
};
// clang-format on
