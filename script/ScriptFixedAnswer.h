#pragma once
// Natives whose answer is fixed: they stand for services this platform does
// not have (a console's sign-in, trophies, a matching service's chat rules)
// or for hooks the engine leaves to game scripts. Each folder lists its own
// in one table, a row naming the native and its answer, so that a
// maintainer finds them all in one place; the registrations take their rows
// from it by name, each where it always was. They read nothing, `this`
// included; a mask still fixes what a script may pass.
#include "script/ScriptBinding.h"
#include "script/ScriptMethodRow.h"

#include <cstddef>

// The answers: nothing, or a fixed value (bool, int or a text of static storage).
inline SQInteger ScriptAnswerNothing(HSQUIRRELVM)
{
    return 0;
}
template <auto Value> SQInteger ScriptAnswer(HSQUIRRELVM vm)
{
    return ScriptMethodDetail::Push(vm, Value);
}

struct ScriptFixedAnswer
{
    const char* owner; // the class whose method it is; null for a root-table global
    const char* name;
    SQFUNCTION answer;
    const char* mask;
};

namespace ScriptMethodDetail
{
constexpr bool SameText(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}
} // namespace ScriptMethodDetail

// The row of the table for that owner and name, as a method row; used in a
// constant expression, a name the table lacks does not compile.
template <size_t N>
constexpr ScriptMethodRow ScriptFixedAnswerRow(const ScriptFixedAnswer (&rows)[N], const char* owner,
                                               const char* name)
{
    size_t at = 0;
    while (at < N && !(ScriptMethodDetail::SameText(rows[at].owner, owner) &&
                       ScriptMethodDetail::SameText(rows[at].name, name)))
        ++at;
    const ScriptFixedAnswer& row = rows[at];
    return {row.name, row.answer, row.mask};
}
