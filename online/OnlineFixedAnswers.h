#pragma once
// The online natives whose answer is fixed: a console's matching service
// with its chat and age rules, and saving that is always ready.
#include "script/ScriptFixedAnswer.h"

// clang-format off
constexpr ScriptFixedAnswer kOnlineFixedAnswers[] = {
    // owner              name                                                answer               mask
    {"SaveLoadFunctions", "IsStillSave",                                      ScriptAnswer<1>,     nullptr},
    {"SaveLoadFunctions", "StartLoading",                                     ScriptAnswer<1>,     nullptr},
    {nullptr,             "MatchingService_Connect",                          ScriptAnswer<true>,  nullptr},
    {nullptr,             "MatchingService_IsConnected",                      ScriptAnswer<true>,  nullptr},
    {nullptr,             "MatchingService_IsChatRestricted",                 ScriptAnswer<true>,  nullptr},
    {nullptr,             "MatchingService_DisConnect",                       ScriptAnswerNothing, nullptr},
    {nullptr,             "MatchingService_PrintDebugInfo",                   ScriptAnswerNothing, nullptr},
    {nullptr,             "MatchingService_CheckMailbox",                     ScriptAnswerNothing, nullptr},
    {nullptr,             "MatchingService_ClearInviteFlag",                  ScriptAnswerNothing, nullptr},
    {nullptr,             "MatchingService_SetMap",                           ScriptAnswerNothing, nullptr},
    {nullptr,             "MatchingService_MutePlayerWithNetID",              ScriptAnswerNothing, nullptr},
    {nullptr,             "MatchingService_UnmutePlayerWithNetID",            ScriptAnswerNothing, nullptr},
    {nullptr,             "MatchingService_WasGameBootedFromInvite",          ScriptAnswer<false>, nullptr},
    {nullptr,             "MatchingService_IsOnlineRestricted",               ScriptAnswer<false>, nullptr},
    {nullptr,             "MatchingService_GetUserAge",                       ScriptAnswer<0>,     nullptr},
    {nullptr,             "ConnectionMaker_GetParentNetID",                   ScriptAnswer<0>,     nullptr},
    {nullptr,             "ConnectionMaker_GameBeginNoMoreJoining",           ScriptAnswerNothing, nullptr},
    {nullptr,             "ConnectionMaker_ScriptReleaseSendRecvDataPackers", ScriptAnswerNothing, nullptr},
    {nullptr,             "QUARNHACKcellSysutilCheckCallback",                ScriptAnswerNothing, nullptr},
};
// clang-format on
