// The C API as host code written for Squirrel 3.0 meets it: each row is a sequence of calls on a fresh VM
// with the result of the last call, the stack top after it, and the value it leaves (the last error when
// one was raised, else the value on top).
#include "support/TempDir.h"

#include "squirrel/src/SqObject.h"

#include <sqstdio.h>
#include <squirrel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// The text a host prints for the value at idx.
std::string Shown(HSQUIRRELVM v, SQInteger idx)
{
    switch (sq_gettype(v, idx))
    {
    case OT_NULL:
        return "null";
    case OT_STRING:
    {
        const SQChar* s = nullptr;
        sq_getstring(v, idx, &s);
        return s;
    }
    case OT_BOOL:
    {
        SQBool b = SQFalse;
        sq_getbool(v, idx, &b);
        return b ? "true" : "false";
    }
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
        return "function";
    case OT_INTEGER:
    case OT_FLOAT:
    {
        sq_tostring(v, idx);
        std::string text = Shown(v, -1);
        sq_poptop(v);
        return text;
    }
    default:
    {
        sq_typeof(v, idx);
        std::string text = Shown(v, -1);
        sq_poptop(v);
        return text;
    }
    }
}

std::string LastError(HSQUIRRELVM v)
{
    sq_getlasterror(v);
    std::string text = Shown(v, -1);
    sq_poptop(v);
    return text;
}

bool Compile(HSQUIRRELVM v, const char* source)
{
    return SQ_SUCCEEDED(sq_compilebuffer(v, source, SQInteger(strlen(source)), "capi", SQTrue));
}

// Runs a script with the root table as 'this'; the stack is left as it was.
bool RunScript(HSQUIRRELVM v, const char* source, SQBool raise = SQTrue)
{
    const SQInteger top = sq_gettop(v);
    bool ok = Compile(v, source);
    if (ok)
    {
        sq_pushroottable(v);
        ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, raise));
    }
    sq_settop(v, top);
    return ok;
}

// Pushes the global of that name.
void PushGlobal(HSQUIRRELVM v, const char* name)
{
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    sq_get(v, -2);
    sq_remove(v, -2);
}

void SetGlobalNative(HSQUIRRELVM v, const char* name, SQFUNCTION f)
{
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    sq_setnativeclosurename(v, -1, name);
    sq_newslot(v, -3, SQFalse);
    sq_poptop(v);
}

struct Row
{
    const char* what;
    const char* script; // run first, may be null
    std::function<SQInteger(HSQUIRRELVM)> calls;
    SQInteger result;
    SQInteger top;
    const char* shown;
};

// Checks every row on its own VM.
void CheckRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        HSQUIRRELVM v = sq_open(1024);
        if (row.script)
        {
            ASSERT_TRUE(RunScript(v, row.script)) << LastError(v);
        }
        sq_reseterror(v);
        const SQInteger result = row.calls(v);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(sq_gettop(v), row.top);
        // a call that failed shows its error; one that worked, the value it left on top
        sq_getlasterror(v);
        const bool failed = sq_gettype(v, -1) != OT_NULL;
        sq_poptop(v);
        const std::string shown = failed ? LastError(v) : sq_gettop(v) > 0 ? Shown(v, -1) : "";
        EXPECT_EQ(shown, row.shown);
        sq_close(v);
    }
}

TEST(CApiStack, CallsMoveTheStackAsDocumented)
{
    CheckRows({
        {"cmp: the value on top greater", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 1);
             sq_pushinteger(v, 2);
             return sq_cmp(v);
         },
         1, 2, "2"},
        {"cmp: the value on top smaller", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 5);
             sq_pushfloat(v, 2.5f);
             return sq_cmp(v);
         },
         -1, 2, "2.5"},
        {"cmp: equal strings", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushstring(v, "a", -1);
             sq_pushstring(v, "a", -1);
             return sq_cmp(v);
         },
         0, 2, "a"},
        {"remove shifts the values above down", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 1);
             sq_pushinteger(v, 2);
             sq_pushinteger(v, 3);
             sq_remove(v, -2);
             return sq_cmp(v); // 3 against 1: integers compare as -1, 0 or 1
         },
         1, 2, "3"},
        {"settop grows with nulls", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 7);
             sq_settop(v, 3);
             return SQInteger(SQ_OK);
         },
         SQ_OK, 3, "null"},
        {"push copies a slot", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushstring(v, "first", -1);
             sq_pushinteger(v, 2);
             sq_push(v, 1);
             return SQInteger(SQ_OK);
         },
         SQ_OK, 3, "first"},
        {"pushing a null string pushes null", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushstring(v, nullptr, -1);
             return SQInteger(SQ_OK);
         },
         SQ_OK, 1, "null"},
        {"typeof honours _typeof",
         "class Meters { function _typeof() { return \"meters\"; } } m <- Meters();",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "m");
             return sq_typeof(v, -1);
         },
         SQ_OK, 2, "meters"},
        {"hash of an integer is its value", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 77);
             return SQInteger(sq_gethash(v, -1));
         },
         77, 1, "77"},
        {"hash of a string is 3.0's string hash, though the string was never a key", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushstring(v, "abc", -1);
             return SQInteger(sq_gethash(v, -1));
         },
         200823, 1, "abc"},
    });
}

TEST(CApiTables, FailuresLeaveTheStackAsHostCodeExpects)
{
    CheckRows({
        {"newslot needs three values", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushstring(v, "k", -1);
             return sq_newslot(v, -2, SQFalse);
         },
         SQ_ERROR, 2, "not enough params in the stack"},
        {"newslot into an array is refused, not ignored", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 0);
             sq_pushstring(v, "k", -1);
             sq_pushinteger(v, 1);
             return sq_newslot(v, -3, SQFalse);
         },
         SQ_ERROR, 3, "unexpected type array"},
        {"newslot with a null key", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushnull(v);
             sq_pushinteger(v, 1);
             return sq_newslot(v, -3, SQFalse);
         },
         SQ_ERROR, 3, "null is not a valid key"},
        {"newslot into an instantiated class fails after popping", "class Locked {} Locked();",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "Locked");
             sq_pushstring(v, "late", -1);
             sq_pushinteger(v, 1);
             return sq_newslot(v, -3, SQFalse);
         },
         SQ_ERROR, 1, "trying to modify a class that has already been instantiated"},
        {"newslot then get", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtableex(v, 8);
             sq_pushstring(v, "k", -1);
             sq_pushinteger(v, 42);
             sq_newslot(v, -3, SQFalse);
             sq_pushstring(v, "k", -1);
             return sq_get(v, -2);
         },
         SQ_OK, 2, "42"},
        {"set of a missing key keeps key and value", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushstring(v, "nope", -1);
             sq_pushinteger(v, 1);
             return sq_set(v, -3);
         },
         SQ_ERROR, 3, "the index 'nope' does not exist"},
        {"set with a null key", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushnull(v);
             sq_pushinteger(v, 1);
             return sq_set(v, -3);
         },
         SQ_ERROR, 3, "the index 'null' does not exist"},
        {"get of a missing key pops the key", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushinteger(v, 9);
             return sq_get(v, -2);
         },
         SQ_ERROR, 1, "the index '9' does not exist"},
        {"get with a null key", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushnull(v);
             return sq_get(v, -2);
         },
         SQ_ERROR, 1, "the index 'null' does not exist"},
        {"rawset with a null key pops both", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushnull(v);
             sq_pushinteger(v, 1);
             return sq_rawset(v, -3);
         },
         SQ_ERROR, 1, "null key"},
        {"rawset on an integer pops both", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 3);
             sq_pushstring(v, "k", -1);
             sq_pushinteger(v, 1);
             return sq_rawset(v, -3);
         },
         SQ_ERROR, 1, "rawset works only on array/table/class and instance"},
        {"rawset of a missing instance member keeps both", "class Point { x = 0 } p <- Point();",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "p");
             sq_pushstring(v, "z", -1);
             sq_pushinteger(v, 1);
             return sq_rawset(v, -3);
         },
         SQ_ERROR, 3, "the index 'z' does not exist"},
        {"rawget of a weak reference gives its target", "held <- [1]; t <- { w = held.weakref() };",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "t");
             sq_pushstring(v, "w", -1);
             return sq_rawget(v, -2);
         },
         SQ_OK, 2, "array"},
        {"rawget of an array with a string key", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 2);
             sq_pushstring(v, "x", -1);
             return sq_rawget(v, -2);
         },
         SQ_ERROR, 1, "invalid index type for an array"},
        {"deleteslot of a missing key pops the key", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushstring(v, "gone", -1);
             return sq_deleteslot(v, -2, SQTrue);
         },
         SQ_ERROR, 1, "the index 'gone' does not exist"},
        {"deleteslot on an array keeps the key", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 1);
             sq_pushinteger(v, 0);
             return sq_deleteslot(v, -2, SQFalse);
         },
         SQ_ERROR, 2, "wrong argument type, expected 'table' got 'array'"},
        {"deleteslot with a null key keeps it", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushnull(v);
             return sq_deleteslot(v, -2, SQFalse);
         },
         SQ_ERROR, 2, "null is not a valid key"},
        {"deleteslot pushes the value it removed", "t <- { a = \"was here\" };",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "t");
             sq_pushstring(v, "a", -1);
             return sq_deleteslot(v, -2, SQTrue);
         },
         SQ_OK, 2, "was here"},
        {"rawdeleteslot of a missing key pushes null", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushstring(v, "gone", -1);
             return sq_rawdeleteslot(v, -2, SQTrue);
         },
         SQ_OK, 2, "null"},
        {"a delegate cycle is refused", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_push(v, -1);
             return sq_setdelegate(v, -2);
         },
         SQ_ERROR, 2, "delagate cycle"},
        {"a table without a delegate gives null", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             return sq_getdelegate(v, -1);
         },
         SQ_OK, 2, "null"},
        {"bools have no default delegate", nullptr,
         [](HSQUIRRELVM v) { return sq_getdefaultdelegate(v, OT_BOOL); }, SQ_ERROR, 0,
         "the type doesn't have a default delegate"},
        {"integers have one", nullptr, [](HSQUIRRELVM v) { return sq_getdefaultdelegate(v, OT_INTEGER); },
         SQ_OK, 1, "table"},
        {"the root table refuses an array", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 0);
             return sq_setroottable(v);
         },
         SQ_ERROR, 1, "ivalid type"},
        {"next cannot walk a generator", "function Gen() { yield 1; } g <- Gen();",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "g");
             sq_pushnull(v);
             return sq_next(v, -2);
         },
         SQ_ERROR, 2, "cannot iterate a generator"},
    });
}

TEST(CApiTables, NextOverAClassListsMembersNotMetamethods)
{
    HSQUIRRELVM v = sq_open(1024);
    ASSERT_TRUE(
        RunScript(v, "class Vec { x = 1; function _add(o) { return this; } function len() { return 0; } }"));
    PushGlobal(v, "Vec");
    sq_pushnull(v);
    std::vector<std::string> keys;
    for (int guard = 0; guard < 10 && SQ_SUCCEEDED(sq_next(v, -2)); guard++)
    {
        keys.push_back(Shown(v, -2));
        sq_pop(v, 2);
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"len", "x"}));
    sq_close(v);
}

TEST(CApiArrays, FailuresAndStackEffects)
{
    CheckRows({
        {"append needs a value", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 0);
             return sq_arrayappend(v, -1);
         },
         SQ_ERROR, 1, "not enough params in the stack"},
        {"append to a table", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushinteger(v, 1);
             return sq_arrayappend(v, -2);
         },
         SQ_ERROR, 2, "wrong argument type, expected 'array' got 'table'"},
        {"insert out of range still consumes the value", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 1);
             sq_pushinteger(v, 5);
             return sq_arrayinsert(v, -2, 3);
         },
         SQ_ERROR, 1, "index out of range"},
        {"insert at the end", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 1);
             sq_pushinteger(v, 5);
             sq_arrayinsert(v, -2, 1);
             return sq_arraypop(v, -1, SQTrue);
         },
         SQ_OK, 2, "5"},
        {"pop of an empty array", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 0);
             return sq_arraypop(v, -1, SQTrue);
         },
         SQ_ERROR, 1, "empty array"},
        {"negative resize", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 0);
             return sq_arrayresize(v, -1, -1);
         },
         SQ_ERROR, 1, "negative size"},
        {"remove out of range", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 2);
             return sq_arrayremove(v, -1, 2);
         },
         SQ_ERROR, 1, "index out of range"},
        {"reverse of an empty array", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 0);
             return sq_arrayreverse(v, -1);
         },
         SQ_OK, 1, "array"},
        {"clone refuses an integer", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 4);
             return sq_clone(v, -1);
         },
         SQ_ERROR, 1, "cloning a integer"},
        {"clone refuses userdata", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newuserdata(v, 4);
             return sq_clone(v, -1);
         },
         SQ_ERROR, 1, "cloning a userdata"},
        {"clone of an array", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newarray(v, 3);
             sq_clone(v, -1);
             return sq_getsize(v, -1);
         },
         3, 2, "array"},
        {"size of an integer", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 4);
             return sq_getsize(v, -1);
         },
         SQ_ERROR, 1, "unexpected type integer"},
    });
}

const SQUserPointer kShapeTag = SQUserPointer(0x51);

TEST(CApiClasses, OrdersTagsAttributesAndMembers)
{
    const char* shapes = "class Shape </ kind = \"base\" /> { </ unit = \"count\" /> sides = 0 }\n"
                         "class Square extends Shape {}\n"
                         "sq <- Square(); t <- {};";
    CheckRows({
        {"instanceof takes the class below the instance", shapes,
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "Shape");
             PushGlobal(v, "sq");
             return SQInteger(sq_instanceof(v));
         },
         SQTrue, 2, "instance"},
        {"instanceof with the order swapped", shapes,
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "sq");
             PushGlobal(v, "Shape");
             return SQInteger(sq_instanceof(v));
         },
         SQ_ERROR, 2, "invalid param type"},
        {"a derived class has no type tag of its own", shapes,
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "Shape");
             sq_settypetag(v, -1, kShapeTag);
             PushGlobal(v, "Square");
             SQUserPointer tag = kShapeTag;
             sq_gettypetag(v, -1, &tag);
             return SQInteger(tag != nullptr);
         },
         0, 2, "class"},
        {"a member's attributes", shapes,
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "Shape");
             sq_pushstring(v, "sides", -1);
             sq_getattributes(v, -2);
             sq_pushstring(v, "unit", -1);
             return sq_get(v, -2);
         },
         SQ_OK, 3, "count"},
        {"attributes of a missing member keep the key", shapes,
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "Shape");
             sq_pushstring(v, "corners", -1);
             return sq_getattributes(v, -2);
         },
         SQ_ERROR, 2, "wrong index"},
        {"setting attributes of a missing member keeps key and value", shapes,
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "Shape");
             sq_pushstring(v, "corners", -1);
             sq_pushnull(v);
             return sq_setattributes(v, -3);
         },
         SQ_ERROR, 3, "wrong index"},
        {"attributes of a table", shapes,
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "t");
             sq_pushnull(v);
             return sq_getattributes(v, -2);
         },
         SQ_ERROR, 2, "wrong argument type, expected 'class' got 'table'"},
        {"the base of a derived class", shapes,
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "Square");
             sq_getbase(v, -1);
             sq_pushnull(v);
             sq_getattributes(v, -2);
             sq_pushstring(v, "kind", -1);
             return sq_get(v, -2);
         },
         SQ_OK, 4, "base"},
        {"an instantiated class keeps its user data size", shapes,
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "Square");
             return sq_setclassudsize(v, -1, 16);
         },
         SQ_ERROR, 1, "the class is locked"},
        {"a new member with attributes", shapes,
         [](HSQUIRRELVM v)
         {
             sq_newclass(v, SQFalse);
             sq_pushstring(v, "speed", -1);
             sq_pushinteger(v, 3);
             sq_newtable(v);
             sq_pushstring(v, "max", -1);
             sq_pushinteger(v, 9);
             sq_newslot(v, -3, SQFalse);
             sq_newmember(v, -4, SQFalse);
             sq_pushstring(v, "speed", -1);
             sq_getattributes(v, -2);
             sq_pushstring(v, "max", -1);
             return sq_rawget(v, -2);
         },
         SQ_OK, 3, "9"},
        {"new members only go into classes", shapes,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushstring(v, "k", -1);
             sq_pushinteger(v, 1);
             sq_pushnull(v);
             return sq_rawnewmember(v, -4, SQFalse);
         },
         SQ_ERROR, 4, "new member only works with classes"},
        {"getclass of a table", shapes,
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "t");
             return sq_getclass(v, -1);
         },
         SQ_ERROR, 1, "wrong argument type, expected 'instance' got 'table'"},
    });
}

std::vector<std::string> g_released;

SQInteger RecordRelease(SQUserPointer p, SQInteger size)
{
    g_released.push_back(std::to_string(reinterpret_cast<uintptr_t>(p)) + "/" + std::to_string(size));
    return 1;
}

TEST(CApiClasses, ReleaseHooksOfClassesAndInstances)
{
    g_released.clear();
    HSQUIRRELVM v = sq_open(1024);
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, SQUserPointer(7));
    sq_setclassudsize(v, -1, 8);
    sq_setreleasehook(v, -1, RecordRelease);
    EXPECT_EQ(sq_getreleasehook(v, -1), RecordRelease);
    sq_createinstance(v, -1);
    sq_setinstanceup(v, -1, SQUserPointer(3));
    EXPECT_EQ(sq_getreleasehook(v, -1), nullptr);
    EXPECT_TRUE(g_released.empty());
    // the instance has no hook of its own: only its class's death is heard, with the tag
    sq_poptop(v);
    EXPECT_TRUE(g_released.empty());
    sq_createinstance(v, -1);
    sq_setinstanceup(v, -1, SQUserPointer(5));
    sq_setreleasehook(v, -1, RecordRelease);
    EXPECT_EQ(sq_getreleasehook(v, -1), RecordRelease);
    sq_poptop(v);
    sq_poptop(v);
    EXPECT_EQ(g_released, (std::vector<std::string>{"5/0", "7/0"}));
    sq_close(v);
}

// Tracked(id): an instance whose release hook records its id.
SQInteger TrackedConstructor(HSQUIRRELVM v)
{
    SQInteger id = 0;
    sq_getinteger(v, 2, &id);
    sq_setinstanceup(v, 1, reinterpret_cast<SQUserPointer>(uintptr_t(id)));
    sq_setreleasehook(v, 1, RecordRelease);
    return 0;
}

struct ReleaseCase
{
    const char* what;
    const char* script;
    std::vector<std::string> released;
};
// A user pointer with its high bits set: no compact array cell holds it, so an array given one keeps full
// values from then on.
const SQUserPointer kWidePointer = reinterpret_cast<SQUserPointer>(uintptr_t(0xFFFF000000001234ull));
SQInteger PushWidePointer(HSQUIRRELVM v)
{
    sq_pushuserpointer(v, kWidePointer);
    return 1;
}

// Runs a script in a VM that has the class Tracked (and WidePointer()) and expects the hooks to have heard
// these releases.
void ExpectReleases(const char* what, const char* script, const std::vector<std::string>& released)
{
    g_released.clear();
    HSQUIRRELVM v = sq_open(1024);
    sq_pushroottable(v);
    sq_pushstring(v, "Tracked", -1);
    sq_newclass(v, SQFalse);
    sq_pushstring(v, "constructor", -1);
    sq_newclosure(v, TrackedConstructor, 0);
    sq_newslot(v, -3, SQFalse);
    sq_newslot(v, -3, SQFalse);
    sq_poptop(v);
    SetGlobalNative(v, "WidePointer", PushWidePointer);
    EXPECT_TRUE(RunScript(v, script)) << what << ": " << LastError(v);
    EXPECT_EQ(g_released, released) << what;
    sq_close(v);
}

// A frame that ends lets go of its slots highest first, so the locals declared last are released first.
TEST(CApiClasses, AnEndingFrameReleasesItsLastLocalsFirst)
{
    const ReleaseCase cases[] = {
        {"a function's locals",
         "function F() { local a = Tracked(1), b = Tracked(2), c = Tracked(3); b = null; }\nF();",
         {"2/0", "3/0", "1/0"}},
        {"a generator's locals",
         "function G() { local a = Tracked(1), b = Tracked(2); yield 0; }\n"
         "local g = G(); resume g; resume g;",
         {"2/0", "1/0"}},
        {"the main function's locals",
         "local a = Tracked(1), b = Tracked(2), c = Tracked(3);",
         {"3/0", "2/0", "1/0"}},
    };
    for (const ReleaseCase& c : cases)
        ExpectReleases(c.what, c.script, c.released);
}

// An array's storage moves as it grows; every value stays held once, and values leave the array first to
// last, as 3.0 lets them go, whichever call shortens it.
TEST(CApiClasses, AnArrayHoldsItsValuesOnceAndReleasesThemFirstToLast)
{
    const ReleaseCase cases[] = {
        {"clear",
         "local a = [Tracked(1), Tracked(2), Tracked(3)]; a.clear(); a.append(Tracked(4));",
         {"1/0", "2/0", "3/0", "4/0"}},
        {"resize down",
         "local a = [Tracked(1), Tracked(2), Tracked(3)]; a.resize(1); a = null;",
         {"2/0", "3/0", "1/0"}},
        // remove and pop give the value back: the frame's register holds it to the end
        {"remove",
         "local a = [Tracked(1), Tracked(2), Tracked(3)]; a.remove(1); a = null;",
         {"1/0", "3/0", "2/0"}},
        {"pop", "local a = [Tracked(1), Tracked(2), Tracked(3)]; a.pop(); a = null;", {"1/0", "2/0", "3/0"}},
        {"insert",
         "local a = [Tracked(1), Tracked(3)]; a.insert(1, Tracked(2)); a = null;",
         {"1/0", "2/0", "3/0"}},
        {"growth past many reallocations",
         "local a = []; for (local i = 1; i <= 5; i++) a.append(Tracked(i));\n"
         "for (local i = 0; i < 100000; i++) a.push(i); a.resize(5); a.reverse(); a = null;",
         {"5/0", "4/0", "3/0", "2/0", "1/0"}},
        {"an array that turns to full values",
         "local a = [Tracked(1), Tracked(2)]; a.append(WidePointer()); a.resize(1); a = null;",
         {"2/0", "1/0"}},
        {"a full-value array shortened",
         "local a = [Tracked(1), WidePointer(), Tracked(2)]; a.remove(0); a = null;",
         {"2/0", "1/0"}},
        {"clear makes a full-value array compact again",
         "local a = [WidePointer(), Tracked(1)]; a.clear(); a.append(Tracked(2)); a.append(Tracked(3));\n"
         "a.resize(1); a = null;",
         {"1/0", "3/0", "2/0"}},
        {"a cycle through an array",
         "local a = []; a.append({arr = a, t = Tracked(1)}); a = null; collectgarbage();",
         {"1/0"}},
        {"a cycle through a full-value array",
         "local a = [WidePointer()]; a.append({arr = a, t = Tracked(1)}); a = null; collectgarbage();",
         {"1/0"}},
        {"a weak reference in an array",
         "local t = Tracked(1); local a = [t.weakref()]; t = null;\n"
         "if (a[0] != null) throw \"kept\";",
         {"1/0"}},
        {"a weak reference in a full-value array",
         "local t = Tracked(1); local a = [WidePointer(), t.weakref()]; t = null;\n"
         "if (a[1] != null) throw \"kept\";",
         {"1/0"}},
    };
    for (const ReleaseCase& c : cases)
        ExpectReleases(c.what, c.script, c.released);
}

// ---- every kind of value through every way into and out of an array

// The kinds of value, each stored in the global X before a case runs. Script-made ones come from these
// globals; the user pointers span the address bits an array's compact cells keep and those they cannot.
const char* const kKindGlobals =
    "::T <- {}; ::L <- [1]; ::F <- function() {}; class C {}; ::K <- C; ::I <- C();\n"
    "function Gen() { yield 1; } ::G <- Gen(); ::Th <- newthread(F);\n"
    "::W <- T.weakref(); ::S <- \"a string\";";

SQInteger Identity(HSQUIRRELVM)
{
    return 0;
}

struct ValueKind
{
    const char* what;
    std::function<void(HSQUIRRELVM)> push;
    bool weak; // reads that resolve weak references give T
};
std::function<void(HSQUIRRELVM)> Global(const char* name)
{
    return [name](HSQUIRRELVM v) { PushGlobal(v, name); };
}
std::function<void(HSQUIRRELVM)> Pointer(uintptr_t p)
{
    return [p](HSQUIRRELVM v) { sq_pushuserpointer(v, reinterpret_cast<SQUserPointer>(p)); };
}
std::function<void(HSQUIRRELVM)> Float(float f)
{
    return [f](HSQUIRRELVM v) { sq_pushfloat(v, f); };
}
std::function<void(HSQUIRRELVM)> Integer(SQInteger i)
{
    return [i](HSQUIRRELVM v) { sq_pushinteger(v, i); };
}

const std::vector<ValueKind>& ValueKinds()
{
    static const std::vector<ValueKind> kinds = {
        {"zero", Integer(0), false},
        {"minus one", Integer(-1), false},
        {"INT_MIN", Integer(std::numeric_limits<SQInteger>::min()), false},
        {"INT_MAX", Integer(std::numeric_limits<SQInteger>::max()), false},
        {"a float", Float(0.25f), false},
        {"NaN", Float(std::numeric_limits<float>::quiet_NaN()), false},
        {"minus zero", Float(-0.0f), false},
        {"infinity", Float(std::numeric_limits<float>::infinity()), false},
        {"minus infinity", Float(-std::numeric_limits<float>::infinity()), false},
        {"true", [](HSQUIRRELVM v) { sq_pushbool(v, SQTrue); }, false},
        {"false", [](HSQUIRRELVM v) { sq_pushbool(v, SQFalse); }, false},
        {"null", [](HSQUIRRELVM v) { sq_pushnull(v); }, false},
        {"a string", Global("S"), false},
        {"a table", Global("T"), false},
        {"an array", Global("L"), false},
        {"a closure", Global("F"), false},
        {"a native closure", [](HSQUIRRELVM v) { sq_newclosure(v, Identity, 0); }, false},
        {"a class", Global("K"), false},
        {"an instance", Global("I"), false},
        {"a generator", Global("G"), false},
        {"a thread", Global("Th"), false},
        {"a weak reference", Global("W"), true},
        {"user data", [](HSQUIRRELVM v) { sq_newuserdata(v, 16); }, false},
        {"the null user pointer", Pointer(0), false},
        {"a small user pointer", Pointer(0x1234), false},
        {"a user pointer at bit 47", Pointer(uintptr_t(1) << 47), false},
        {"a user pointer at bit 48", Pointer(uintptr_t(1) << 48), false},
        {"a user pointer with its high bits set", Pointer(0xFFFF000000001234ull), false},
    };
    return kinds;
}

// Each script placement gets the array [7, "s"] and the value x and returns an array; its pattern gives
// what the result holds: 7, "s", x, n for null, w for the WidePointer() user pointer.
const char* const kPlacements = R"(
function Rank(e) { return e == 7 ? 0 : e == "s" ? 1 : 2; }
::Place <- {
    append = function(a, x) { a.append(x); return a; },
    push = function(a, x) { a.push(x); return a; },
    insert = function(a, x) { a.insert(1, x); return a; },
    index = function(a, x) { a[1] = x; return a; },
    literal = function(a, x) { return [x, 7]; },
    resize = function(a, x) { a.resize(4, x); return a; },
    array = function(a, x) { return array(2, x); },
    reverse = function(a, x) { a.append(x); a.reverse(); return a; },
    remove = function(a, x) { a.insert(0, x); a.remove(1); return a; },
    pop = function(a, x) { a.append(x); return [a.pop()]; },
    top = function(a, x) { a.append(x); return [a.top()]; },
    cloned = function(a, x) { a.append(x); return clone a; },
    slice = function(a, x) { a.append(x); return a.slice(1); },
    extend = function(a, x) { a.extend([x]); return a; },
    map = function(a, x) { a.append(x); return a.map(function(e) { return e; }); },
    apply = function(a, x) { a.append(x); a.apply(function(e) { return e; }); return a; },
    filter = function(a, x) { a.append(x); return a.filter(function(i, e) { return true; }); },
    reduce = function(a, x) { return [[7, x].reduce(function(p, q) { return q; })]; },
    sort = function(a, x) { a.append(x); a.sort(function(p, q) { return Rank(q) <=> Rank(p); }); return a; },
    vargv = function(a, x) { return (function(...) { return vargv; })(7, x); },
    acall = function(a, x) { return (function(p, q) { return [q, p]; }).acall([null, x, 7]); },
    clear = function(a, x) { a.append(x); a.clear(); a.append(x); a.append(7); return a; },
    widenafter = function(a, x) { a.append(x); a.append(WidePointer()); return a; },
    widenbefore = function(a, x) { a.append(WidePointer()); a.append(x); return a; },
    walk = function(a, x) { a.append(x); local b = []; foreach (e in a) b.append(e); return b; },
    get = function(a, x) { a.append(x); return [a[2]]; },
}
::Read <- function(a, i) { return a[i]; }
)";

struct Placement
{
    const char* what;
    std::function<void(HSQUIRRELVM)> place; // [base, x] on the stack; pushes the resulting array
    const char* pattern;
    bool resolvesWeak = false;
};
std::function<void(HSQUIRRELVM)> ByScript(const char* name)
{
    return [name](HSQUIRRELVM v)
    {
        PushGlobal(v, "Place");
        sq_pushstring(v, name, -1);
        sq_get(v, -2);
        sq_remove(v, -2);
        sq_pushroottable(v);
        sq_push(v, -4);
        sq_push(v, -4);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQTrue))) << LastError(v);
        sq_remove(v, -2);
    };
}

const std::vector<Placement>& Placements()
{
    static const std::vector<Placement> placements = {
        {"append", ByScript("append"), "7sx"},
        {"push", ByScript("push"), "7sx"},
        {"insert", ByScript("insert"), "7xs"},
        {"index", ByScript("index"), "7x"},
        {"literal", ByScript("literal"), "x7"},
        {"resize", ByScript("resize"), "7sxx"},
        {"array()", ByScript("array"), "xx"},
        {"reverse", ByScript("reverse"), "xs7"},
        {"remove", ByScript("remove"), "xs"},
        {"pop", ByScript("pop"), "x"},
        {"top", ByScript("top"), "x"},
        {"clone", ByScript("cloned"), "7sx"},
        {"slice", ByScript("slice"), "sx"},
        {"extend", ByScript("extend"), "7sx"},
        {"map", ByScript("map"), "7sx"},
        {"apply", ByScript("apply"), "7sx"},
        {"filter", ByScript("filter"), "7sx"},
        {"reduce", ByScript("reduce"), "x"},
        {"sort", ByScript("sort"), "xs7"},
        {"vargv", ByScript("vargv"), "7x"},
        {"acall", ByScript("acall"), "7x"},
        {"clear", ByScript("clear"), "x7"},
        {"turned to full values after", ByScript("widenafter"), "7sxw"},
        {"turned to full values before", ByScript("widenbefore"), "7swx"},
        {"foreach", ByScript("walk"), "7sx", true},
        {"a[i]", ByScript("get"), "x", true},
        {"sq_arrayappend",
         [](HSQUIRRELVM v)
         {
             sq_arrayappend(v, -2);
             sq_push(v, -1);
         },
         "7sx"},
        {"sq_arrayinsert",
         [](HSQUIRRELVM v)
         {
             sq_arrayinsert(v, -2, 0);
             sq_push(v, -1);
         },
         "x7s"},
        {"sq_set",
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 1);
             sq_push(v, -2);
             sq_set(v, -4);
             sq_push(v, -2);
         },
         "7x"},
        {"sq_arrayresize",
         [](HSQUIRRELVM v)
         {
             sq_arrayresize(v, -2, 4);
             sq_pushinteger(v, 3);
             sq_push(v, -2);
             sq_set(v, -4);
             sq_push(v, -2);
         },
         "7snx"},
        {"sq_arrayreverse",
         [](HSQUIRRELVM v)
         {
             sq_arrayappend(v, -2);
             sq_arrayreverse(v, -1);
             sq_push(v, -1);
         },
         "xs7"},
        {"sq_arrayremove",
         [](HSQUIRRELVM v)
         {
             sq_arrayinsert(v, -2, 0);
             sq_arrayremove(v, -1, 1);
             sq_push(v, -1);
         },
         "xs"},
        {"sq_arraypop",
         [](HSQUIRRELVM v)
         {
             sq_arrayappend(v, -2);
             sq_arraypop(v, -1, SQTrue);
             sq_newarray(v, 0);
             sq_push(v, -2);
             sq_arrayappend(v, -2);
         },
         "x"},
        {"sq_clone",
         [](HSQUIRRELVM v)
         {
             sq_arrayappend(v, -2);
             sq_clone(v, -1);
         },
         "7sx"},
    };
    return placements;
}

bool SameObject(const HSQOBJECT& a, const HSQOBJECT& b)
{
    return a._type == b._type && a._unVal.raw == b._unVal.raw;
}
HSQOBJECT StackObject(HSQUIRRELVM v, SQInteger idx)
{
    HSQOBJECT o;
    sq_getstackobj(v, idx, &o);
    return o;
}
SQUnsignedInteger CountedRefs(const HSQOBJECT& o)
{
    return ISREFCOUNTED(o._type) ? o._unVal.pRefCounted->refs : 0;
}

// The array on top holds what the pattern says, read raw, through sq_get and through a script's a[i].
void ExpectArray(HSQUIRRELVM v, const char* pattern, const HSQOBJECT& x, const HSQOBJECT& resolved)
{
    ASSERT_EQ(sq_getsize(v, -1), SQInteger(strlen(pattern)));
    for (SQInteger i = 0; pattern[i]; i++)
    {
        SCOPED_TRACE(i);
        for (int read = 0; read < 3; read++)
        {
            if (read == 2)
            {
                PushGlobal(v, "Read");
                sq_pushroottable(v);
                sq_push(v, -3);
                sq_pushinteger(v, i);
                ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQTrue))) << LastError(v);
                sq_remove(v, -2);
            }
            else
            {
                sq_pushinteger(v, i);
                ASSERT_TRUE(SQ_SUCCEEDED(read == 0 ? sq_rawget(v, -2) : sq_get(v, -2)));
            }
            const HSQOBJECT got = StackObject(v, -1);
            switch (pattern[i])
            {
            case '7':
                EXPECT_EQ(Shown(v, -1), "7");
                break;
            case 's':
                EXPECT_EQ(Shown(v, -1), "s");
                break;
            case 'n':
                EXPECT_EQ(got._type, OT_NULL);
                break;
            case 'w':
                EXPECT_TRUE(got._type == OT_USERPOINTER && got._unVal.pUserPointer == kWidePointer);
                break;
            default:
                EXPECT_TRUE(SameObject(got, read == 0 ? x : resolved)) << "read " << read;
            }
            sq_poptop(v);
        }
    }
}

// Every kind of value goes into an array every way there is and comes out as it went in, bit for bit;
// once the arrays are gone every object holds the references it held before.
TEST(CApiArrays, EveryKindOfValueGoesInAndComesOutUnchanged)
{
    for (const ValueKind& kind : ValueKinds())
    {
        SCOPED_TRACE(kind.what);
        HSQUIRRELVM v = sq_open(1024);
        SetGlobalNative(v, "WidePointer", PushWidePointer);
        ASSERT_TRUE(RunScript(v, kKindGlobals)) << LastError(v);
        ASSERT_TRUE(RunScript(v, kPlacements)) << LastError(v);
        sq_pushroottable(v);
        sq_pushstring(v, "X", -1);
        kind.push(v);
        sq_newslot(v, -3, SQFalse);
        sq_poptop(v);
        PushGlobal(v, "X");
        const HSQOBJECT x = StackObject(v, -1);
        PushGlobal(v, "T");
        const HSQOBJECT resolved = kind.weak ? StackObject(v, -1) : x;
        sq_settop(v, 0);
        const SQUnsignedInteger refs = CountedRefs(x), resolvedRefs = CountedRefs(resolved);
        for (const Placement& p : Placements())
        {
            SCOPED_TRACE(p.what);
            ASSERT_TRUE(RunScript(v, "::Base <- [7, \"s\"];"));
            PushGlobal(v, "Base");
            PushGlobal(v, "X");
            p.place(v);
            ExpectArray(v, p.pattern, p.resolvesWeak ? resolved : x, resolved);
            sq_settop(v, 0);
            ASSERT_TRUE(RunScript(v, "::Base <- null;"));
            sq_collectgarbage(v);
            EXPECT_EQ(CountedRefs(x), refs);
            EXPECT_EQ(CountedRefs(resolved), resolvedRefs);
        }
        sq_close(v);
    }
}

SQInteger FreeVariables(HSQUIRRELVM v)
{
    // arguments first (this and one), then the free variables
    sq_pushinteger(v, sq_gettop(v));
    sq_tostring(v, -1);
    std::string text = Shown(v, -1) + ":" + Shown(v, 3) + "," + Shown(v, 4);
    sq_pushstring(v, text.c_str(), -1);
    return 1;
}

SQInteger Callee(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_getcallee(v)))
        return SQ_ERROR;
    return SQ_SUCCEEDED(sq_getclosurename(v, -1)) ? 1 : SQ_ERROR;
}

// Pushes 0 .. n-1 and answers with the sum of what it reads back from the first, middle and last slots.
SQInteger PushMany(HSQUIRRELVM v)
{
    SQInteger n = 0;
    sq_getinteger(v, 2, &n);
    const SQInteger base = sq_gettop(v);
    for (SQInteger i = 0; i < n; i++)
        sq_pushinteger(v, i);
    if (sq_gettop(v) != base + n)
        return sq_throwerror(v, "pushes were dropped");
    SQInteger first = -1, middle = -1, last = -1;
    sq_getinteger(v, base + 1, &first);
    sq_getinteger(v, base + 1 + n / 2, &middle);
    sq_getinteger(v, -1, &last);
    sq_pushinteger(v, first + middle + last);
    return 1;
}

// The stack grows as pushes need it, in a native's frame and in the host's, on any thread.
TEST(CApiNatives, PushesGrowTheStackFarPastItsFirstSize)
{
    struct Case
    {
        const char* script;
        const char* result;
    };
    const Case cases[] = {
        {"::result <- pushmany(100000);", "149999"},
        {"function deep(n) { return n == 0 ? pushmany(300000) : deep(n - 1); } ::result <- deep(1000);",
         "449999"},
        {"::result <- newthread(pushmany).call(200000);", "299999"},
    };
    for (const Case& c : cases)
    {
        HSQUIRRELVM v = sq_open(1024);
        SetGlobalNative(v, "pushmany", PushMany);
        EXPECT_TRUE(RunScript(v, c.script)) << c.script << ": " << LastError(v);
        PushGlobal(v, "result");
        EXPECT_EQ(c.result, Shown(v, -1)) << c.script;
        sq_poptop(v);
        for (SQInteger i = 0; i < 500000; i++)
            sq_pushinteger(v, i);
        EXPECT_EQ(500000, sq_gettop(v));
        SQInteger last = 0;
        sq_getinteger(v, -1, &last);
        EXPECT_EQ(499999, last);
        sq_close(v);
    }
}

TEST(CApiNatives, FreeVariablesNamesAndTypeMasks)
{
    CheckRows({
        {"the last free variable pushed is the first the native sees", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushstring(v, "pushed first", -1);
             sq_pushstring(v, "pushed last", -1);
             sq_newclosure(v, FreeVariables, 2);
             sq_pushroottable(v);
             sq_pushinteger(v, 1);
             return sq_call(v, 2, SQTrue, SQFalse);
         },
         SQ_OK, 2, "4:pushed last,pushed first"},
        {"free variable 0 is the one pushed last", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 10);
             sq_pushinteger(v, 20);
             sq_newclosure(v, FreeVariables, 2);
             sq_getfreevariable(v, -1, 0);
             return SQInteger(SQ_OK);
         },
         SQ_OK, 2, "20"},
        {"setting a free variable out of range keeps the value", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newclosure(v, FreeVariables, 0);
             sq_pushinteger(v, 1);
             return sq_setfreevariable(v, -2, 0);
         },
         SQ_ERROR, 2, "invalid free var index"},
        {"setting a free variable of a table", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushinteger(v, 1);
             return sq_setfreevariable(v, -2, 0);
         },
         SQ_ERROR, 2, "unexpected type table"},
        {"vargv counts as a parameter", "function Many(a, ...) {}",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "Many");
             SQUnsignedInteger nparams = 0, nfree = 0;
             sq_getclosureinfo(v, -1, &nparams, &nfree);
             return SQInteger(nparams);
         },
         3, 1, "function"},
        {"a trailing '|' in a mask", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newclosure(v, FreeVariables, 0);
             return sq_setparamscheck(v, 2, ".i|");
         },
         SQ_ERROR, 1, "invalid typemask"},
        {"a leading '|' in a mask", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newclosure(v, FreeVariables, 0);
             return sq_setparamscheck(v, 2, "|i");
         },
         SQ_ERROR, 1, "invalid typemask"},
        {"alternatives in a mask", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newclosure(v, FreeVariables, 0);
             return sq_setparamscheck(v, SQ_MATCHTYPEMASKSTRING, ".i|f s");
         },
         SQ_OK, 1, "function"},
        {"the callee is the native running", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newclosure(v, Callee, 0);
             sq_setnativeclosurename(v, -1, "whoami");
             sq_pushroottable(v);
             return sq_call(v, 1, SQTrue, SQFalse);
         },
         SQ_OK, 2, "whoami"},
        {"no callee outside any call", nullptr, [](HSQUIRRELVM v) { return sq_getcallee(v); }, SQ_ERROR, 0,
         "no closure in the calls stack"},
        {"an anonymous function has a null name", "anon <- function() {}",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "anon");
             return sq_getclosurename(v, -1);
         },
         SQ_OK, 2, "null"},
        {"a named function's name", "function Named() {}",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "Named");
             return sq_getclosurename(v, -1);
         },
         SQ_OK, 2, "Named"},
        {"the name of a table", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             return sq_getclosurename(v, -1);
         },
         SQ_ERROR, 1, "the target is not a closure"},
        {"bindenv of an array", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newclosure(v, FreeVariables, 0);
             sq_newarray(v, 0);
             return sq_bindenv(v, -2);
         },
         SQ_ERROR, 2, "invalid environment"},
    });
}

TEST(CApiNatives, BindenvHoldsItsEnvironmentWeakly)
{
    HSQUIRRELVM v = sq_open(1024);
    ASSERT_TRUE(RunScript(v, "function Where() { return this; }"));
    PushGlobal(v, "Where");
    sq_newtable(v);
    sq_weakref(v, -1);
    HSQOBJECT watch;
    sq_getstackobj(v, -1, &watch);
    sq_addref(v, &watch);
    sq_poptop(v);
    ASSERT_EQ(sq_bindenv(v, -2), SQ_OK);
    EXPECT_EQ(sq_gettop(v), 2); // the environment was consumed, the bound copy pushed
    sq_pushobject(v, watch);
    sq_getweakrefval(v, -1);
    EXPECT_EQ(sq_gettype(v, -1), OT_NULL); // nothing but the binding held the table
    sq_release(v, &watch);
    sq_close(v);
}

SQInteger g_handlerCalls = 0;

SQInteger CountHandler(HSQUIRRELVM)
{
    g_handlerCalls++;
    return 0;
}

// Runs a script the way a host that raises errors would, through a native that calls back into it.
SQInteger CallBack(HSQUIRRELVM v)
{
    sq_push(v, 2);
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)))
        return SQ_ERROR;
    return 0;
}

SQInteger Throws(HSQUIRRELVM v)
{
    return sq_throwerror(v, "native failure");
}

TEST(CApiErrors, TheHandlerRunsOncePerLoopThatLeavesTheErrorUncaught)
{
    struct Case
    {
        const char* what;
        const char* script;
        bool notifyAll;
        SQInteger calls;
    };
    const Case cases[] = {
        {"uncaught in script", "throw \"x\";", false, 1},
        {"caught in script", "try { throw \"x\"; } catch (e) {}", false, 0},
        {"caught, all exceptions notified", "try { throw \"x\"; } catch (e) {}", true, 1},
        {"across a native calling back, uncaught", "callback(function() { throw \"x\"; });", false, 2},
        {"across a native, caught outside it", "try { callback(function() { throw \"x\"; }); } catch (e) {}",
         false, 1},
        {"across a native, caught inside the callback",
         "callback(function() { try { throw \"x\"; } catch (e) {} });", false, 0},
        {"a native failing in script", "throws();", false, 1},
        {"a failing metamethod", "class G { function _get(k) { throw \"no \" + k; } } G().missing;", false,
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HSQUIRRELVM v = sq_open(1024);
        SetGlobalNative(v, "callback", CallBack);
        SetGlobalNative(v, "throws", Throws);
        sq_newclosure(v, CountHandler, 0);
        sq_seterrorhandler(v);
        sq_notifyallexceptions(v, c.notifyAll ? SQTrue : SQFalse);
        g_handlerCalls = 0;
        RunScript(v, c.script);
        EXPECT_EQ(g_handlerCalls, c.calls);
        sq_close(v);
    }
}

TEST(CApiErrors, HostCallsThatFailAndWhatTheyReport)
{
    CheckRows({
        {"a native called directly reaches no handler", nullptr,
         [](HSQUIRRELVM v)
         {
             g_handlerCalls = 0;
             sq_newclosure(v, CountHandler, 0);
             sq_seterrorhandler(v);
             sq_newclosure(v, Throws, 0);
             sq_pushroottable(v);
             const SQRESULT r = sq_call(v, 1, SQFalse, SQTrue);
             return g_handlerCalls == 0 ? r : SQInteger(99);
         },
         SQ_ERROR, 1, "native failure"},
        {"a script error with raiseerror off reaches no handler", nullptr,
         [](HSQUIRRELVM v)
         {
             g_handlerCalls = 0;
             sq_newclosure(v, CountHandler, 0);
             sq_seterrorhandler(v);
             Compile(v, "throw \"quiet\";");
             sq_pushroottable(v);
             const SQRESULT r = sq_call(v, 1, SQFalse, SQFalse);
             return g_handlerCalls == 0 ? r : SQInteger(99);
         },
         SQ_ERROR, 1, "quiet"},
        {"resuming a failing generator raises only when asked",
         "function Gen() { yield 1; throw \"spent\"; } g <- Gen();",
         [](HSQUIRRELVM v)
         {
             g_handlerCalls = 0;
             sq_newclosure(v, CountHandler, 0);
             sq_seterrorhandler(v);
             PushGlobal(v, "g");
             sq_resume(v, SQFalse, SQFalse);
             const SQRESULT quiet = sq_resume(v, SQFalse, SQFalse);
             return quiet == SQ_ERROR && g_handlerCalls == 0 ? quiet : SQInteger(99);
         },
         SQ_ERROR, 1, "spent"},
        {"calling an integer says so", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 3);
             sq_pushroottable(v);
             return sq_call(v, 1, SQFalse, SQFalse);
         },
         SQ_ERROR, 1, "attempt to call 'integer'"},
        {"an error handler that is not a function is left on the stack", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 12);
             sq_seterrorhandler(v);
             return SQInteger(SQ_OK);
         },
         SQ_OK, 1, "12"},
        {"getstring of an integer", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 5);
             const SQChar* s = nullptr;
             return sq_getstring(v, -1, &s);
         },
         SQ_ERROR, 1, "wrong argument type, expected 'string' got '5'"},
        {"getthread of a float", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushfloat(v, 1.5f);
             HSQUIRRELVM t = nullptr;
             return sq_getthread(v, -1, &t);
         },
         SQ_ERROR, 1, "wrong argument type, expected 'thread' got '1.5'"},
        {"getuserpointer of a table", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             SQUserPointer p = nullptr;
             return sq_getuserpointer(v, -1, &p);
         },
         SQ_ERROR, 1, "wrong argument type, expected 'userdata' got 'table'"},
        {"getuserdata of a string", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushstring(v, "text", -1);
             SQUserPointer p = nullptr;
             return sq_getuserdata(v, -1, &p, nullptr);
         },
         SQ_ERROR, 1, "wrong argument type, expected 'userdata' got 'text'"},
        {"gettypetag of an integer", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 1);
             SQUserPointer tag = nullptr;
             return sq_gettypetag(v, -1, &tag);
         },
         SQ_ERROR, 1, "invalid object type"},
        {"getinteger refuses a bool", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushbool(v, SQTrue);
             SQInteger i = 0;
             return sq_getinteger(v, -1, &i);
         },
         SQ_ERROR, 1, "true"},
        {"throwobject makes any value the error", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 404);
             return sq_throwobject(v);
         },
         SQ_ERROR, 0, "404"},
        {"function info with nothing running", nullptr,
         [](HSQUIRRELVM v)
         {
             SQFunctionInfo fi;
             return sq_getfunctioninfo(v, 0, &fi);
         },
         SQ_ERROR, 0, "the object is not a closure"},
    });
}

TEST(CApiCompile, CompilingPushesAClosureOrReportsTheError)
{
    CheckRows({
        {"a good buffer", nullptr,
         [](HSQUIRRELVM v) { return SQInteger(Compile(v, "local a = 1;") ? 0 : -1); }, SQ_OK, 1, "function"},
        {"a bad buffer pushes nothing", nullptr,
         [](HSQUIRRELVM v) { return SQInteger(Compile(v, "local = ;") ? 0 : -1); }, SQ_ERROR, 0,
         "expected 'IDENTIFIER'"},
        {"the compiled closure is named main", nullptr,
         [](HSQUIRRELVM v)
         {
             Compile(v, "return 1;");
             return sq_getclosurename(v, -1);
         },
         SQ_OK, 2, "main"},
    });
}

std::vector<std::string> g_seen;

SQInteger Probe(HSQUIRRELVM v)
{
    SQStackInfos si;
    for (SQInteger level = 0; level < 2 && SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++)
        g_seen.push_back(std::string(si.funcname ? si.funcname : "(null)") + "@" +
                         (si.source ? si.source : "(null)") + ":" + std::to_string(si.line));
    for (SQUnsignedInteger i = 0; const SQChar* name = sq_getlocal(v, 1, i); i++)
    {
        g_seen.push_back(std::string("[") + name + "] " + Shown(v, -1));
        sq_poptop(v);
    }
    return 0;
}

TEST(CApiDebug, StackInfosAndLocalsAsReportsPrintThem)
{
    struct Case
    {
        const char* what;
        const char* script;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"locals close last-declared first, this last",
         "function F(a) {\n local x = 1;\n { local gone = 0; }\n local z = \"zed\";\n probe();\n}\nF(7);",
         {"probe@NATIVE:-1", "F@capi:6", "[z] zed", "[x] 1", "[a] 7", "[this] table"}},
        {"an inner block's locals come before the enclosing ones",
         "function G() {\n local outer = 1;\n if (true) {\n  local inner = 2;\n  probe();\n }\n}\nG();",
         {"probe@NATIVE:-1", "G@capi:7", "[inner] 2", "[outer] 1", "[this] table"}},
        {"an anonymous function has no name",
         "(function() {\n probe();\n})();",
         {"probe@NATIVE:-1", "(null)@capi:3", "[this] table"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HSQUIRRELVM v = sq_open(1024);
        sq_enabledebuginfo(v, SQTrue);
        SetGlobalNative(v, "probe", Probe);
        g_seen.clear();
        ASSERT_TRUE(RunScript(v, c.script)) << LastError(v);
        EXPECT_EQ(g_seen, c.seen);
        sq_close(v);
    }
}

std::vector<std::string> g_hooked;

void NativeHook(HSQUIRRELVM, SQInteger type, const SQChar* source, SQInteger line, const SQChar* func)
{
    g_hooked.push_back(std::string(1, char(type)) + " " + (func ? func : "(null)") + " " +
                       (source ? source : "(null)") + " " + std::to_string(line));
}

TEST(CApiDebug, ANativeDebugHookSeesCallsLinesAndReturns)
{
    g_hooked.clear();
    HSQUIRRELVM v = sq_open(1024);
    sq_enabledebuginfo(v, SQTrue);
    sq_setnativedebughook(v, NativeHook);
    ASSERT_TRUE(RunScript(v, "function Twice(n) {\n  return n * 2;\n}\nTwice(1);\n"));
    const std::vector<std::string> expected = {"c main capi 1",  "l main capi 1",  "l main capi 4",
                                               "c Twice capi 2", "l Twice capi 2", "r Twice capi 3",
                                               "r main capi 5"};
    EXPECT_EQ(g_hooked, expected);
    // a script hook replaces it
    g_hooked.clear();
    sq_pushnull(v);
    sq_setdebughook(v);
    ASSERT_TRUE(RunScript(v, "local a = 1;"));
    EXPECT_TRUE(g_hooked.empty());
    sq_close(v);
}

TEST(CApiReferences, TheHostCountsItsOwnReferences)
{
    HSQUIRRELVM v = sq_open(1024);
    sq_newtable(v);
    HSQOBJECT held;
    sq_getstackobj(v, -1, &held);
    HSQOBJECT stray = held;
    sq_weakref(v, -1);
    HSQOBJECT watch;
    sq_getstackobj(v, -1, &watch);
    sq_addref(v, &watch);
    sq_pop(v, 2);
    EXPECT_EQ(sq_getrefcount(v, &held), 0u);
    EXPECT_EQ(sq_release(v, &stray), SQFalse); // never added: nothing happens
    sq_resetobject(&stray);
    sq_newtable(v);
    sq_getstackobj(v, -1, &held);
    sq_addref(v, &held);
    sq_addref(v, &held);
    sq_poptop(v);
    EXPECT_EQ(sq_getrefcount(v, &held), 2u);
    EXPECT_EQ(sq_release(v, &held), SQFalse);
    EXPECT_EQ(held._type, OT_TABLE); // still held, so the handle stays
    EXPECT_EQ(sq_getrefcount(v, &held), 1u);
    sq_pushobject(v, held);
    sq_weakref(v, -1);
    HSQOBJECT second;
    sq_getstackobj(v, -1, &second);
    sq_addref(v, &second);
    sq_pop(v, 2);
    EXPECT_EQ(sq_release(v, &held), SQTrue);
    EXPECT_EQ(held._type, OT_NULL); // the last reference clears the handle
    sq_pushobject(v, second);
    sq_getweakrefval(v, -1);
    EXPECT_EQ(sq_gettype(v, -1), OT_NULL); // and the table is gone
    sq_pop(v, 2);
    sq_release(v, &second);
    sq_release(v, &watch);
    EXPECT_EQ(sq_getrefcount(v, &watch), 0u);
    sq_close(v);
}

std::vector<std::string> g_closed;

SQInteger RecordClose(SQUserPointer p, SQInteger)
{
    g_closed.push_back(static_cast<const char*>(*static_cast<const char* const*>(p)));
    return 1;
}

void PushTaggedUserData(HSQUIRRELVM v, const char* name)
{
    *static_cast<const char**>(sq_newuserdata(v, sizeof(const char*))) = name;
    sq_setreleasehook(v, -1, RecordClose);
}

TEST(CApiReferences, CloseReleasesGlobalsThenTheStackThenTheHostsReferences)
{
    g_closed.clear();
    HSQUIRRELVM v = sq_open(1024);
    PushTaggedUserData(v, "held");
    HSQOBJECT held;
    sq_getstackobj(v, -1, &held);
    sq_addref(v, &held);
    sq_poptop(v);
    sq_pushroottable(v);
    sq_pushstring(v, "global", -1);
    PushTaggedUserData(v, "global");
    sq_newslot(v, -3, SQFalse);
    sq_poptop(v);
    PushTaggedUserData(v, "stack");
    sq_close(v);
    EXPECT_EQ(g_closed, (std::vector<std::string>{"global", "stack", "held"}));
}

TEST(CApiValues, ConversionsCollectionAndVersion)
{
    CheckRows({
        {"objtobool of a non-bool", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 1);
             HSQOBJECT o;
             sq_getstackobj(v, -1, &o);
             return SQInteger(sq_objtobool(&o));
         },
         SQFalse, 1, "1"},
        {"objtobool of true", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushbool(v, SQTrue);
             HSQOBJECT o;
             sq_getstackobj(v, -1, &o);
             return SQInteger(sq_objtobool(&o));
         },
         SQTrue, 1, "true"},
        {"collecting counts cycles, not objects",
         "function Ring(n) { local first = {}; local t = first; for (local i = 1; i < n; i++) { local next = "
         "{ prev = t }; t.next <- next; t = next; } t.next <- first; }\nRing(3); Ring(5);",
         [](HSQUIRRELVM v) { return sq_collectgarbage(v); }, 2, 0, ""},
        {"nothing to collect", nullptr, [](HSQUIRRELVM v) { return sq_collectgarbage(v); }, 0, 0, ""},
        {"unreachable objects come back in an array", "local a = {}; local b = { a = a }; a.b <- b;",
         [](HSQUIRRELVM v)
         {
             sq_resurrectunreachable(v);
             return sq_getsize(v, -1);
         },
         2, 1, "array"},
        {"a weak reference to an integer is the integer", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushinteger(v, 8);
             sq_weakref(v, -1);
             return SQInteger(sq_gettype(v, -1) == OT_INTEGER);
         },
         1, 2, "8"},
        {"the target of something that is no weak reference", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             return sq_getweakrefval(v, -1);
         },
         SQ_ERROR, 1, "the object must be a weakref"},
        {"nothing unreachable gives null", nullptr, [](HSQUIRRELVM v) { return sq_resurrectunreachable(v); },
         SQ_OK, 1, "null"},
        {"the version number", nullptr, [](HSQUIRRELVM) { return sq_getversion(); }, SQUIRREL_VERSION_NUMBER,
         0, ""},
    });
}

SQInteger TakesUserPointer(HSQUIRRELVM)
{
    return 0;
}

// A writer that takes the first `room` calls and fails every one after.
SQInteger WriteInto(SQUserPointer room, SQUserPointer, SQInteger size)
{
    SQInteger& left = *static_cast<SQInteger*>(room);
    return left-- > 0 ? size : -1;
}

struct Bytes
{
    const char* data;
    size_t size;
    size_t at;
};

SQInteger ReadFrom(SQUserPointer user, SQUserPointer dest, SQInteger size)
{
    Bytes& b = *static_cast<Bytes*>(user);
    const size_t n = std::min(size_t(size), b.size - b.at);
    memcpy(dest, b.data + b.at, n);
    b.at += n;
    return SQInteger(n);
}

SQRESULT ReadClosure(HSQUIRRELVM v, const char* data, size_t size)
{
    Bytes b{data, size, 0};
    return sq_readclosure(v, ReadFrom, &b);
}

SQRESULT WriteClosure(HSQUIRRELVM v, SQInteger room)
{
    Compile(v, "return 1;");
    return sq_writeclosure(v, WriteInto, &room);
}

// The texts and stack effects of host data and of failed calls, as 3.0 has them.
TEST(CApiValues, HostDataAndFailedCallsReportAs30)
{
    CheckRows({
        {"a user pointer is userdata to typeof", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushuserpointer(v, nullptr);
             return sq_typeof(v, -1);
         },
         SQ_OK, 2, "userdata"},
        {"a user pointer as text", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushuserpointer(v, reinterpret_cast<SQUserPointer>(0x1234));
             return sq_tostring(v, -1);
         },
         SQ_OK, 2, "(userdata : 0x0x1234)"},
        {"a 'p' parameter mask names userdata", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newclosure(v, TakesUserPointer, 0);
             sq_setparamscheck(v, 2, ".p");
             sq_pushroottable(v);
             sq_pushinteger(v, 3);
             return sq_call(v, 2, SQFalse, SQFalse);
         },
         SQ_ERROR, 1, "parameter 1 has an invalid type 'integer' ; expected: 'userdata'"},
        {"a null user pointer is false", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushuserpointer(v, nullptr);
             SQBool b = SQTrue;
             sq_tobool(v, -1, &b);
             return SQInteger(b);
         },
         SQFalse, 1, "userdata"},
        {"any other user pointer is true", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushuserpointer(v, &v);
             SQBool b = SQFalse;
             sq_tobool(v, -1, &b);
             return SQInteger(b);
         },
         SQTrue, 1, "userdata"},
        {"cloning a user pointer", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_pushuserpointer(v, nullptr);
             return sq_clone(v, -1);
         },
         SQ_ERROR, 1, "cloning a userdata"},
        {"a member handle of a missing member leaves the key", "class K { x = 1 }",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "K");
             sq_pushstring(v, "y", -1);
             HSQMEMBERHANDLE h;
             return sq_getmemberhandle(v, -2, &h);
         },
         SQ_ERROR, 2, "wrong index"},
        {"a member handle of a table", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             sq_pushstring(v, "y", -1);
             HSQMEMBERHANDLE h;
             return sq_getmemberhandle(v, -2, &h);
         },
         SQ_ERROR, 2, "wrong argument type, expected 'class' got 'table'"},
        {"a found member handle pops the key", "class K { x = 7 }",
         [](HSQUIRRELVM v)
         {
             PushGlobal(v, "K");
             sq_pushstring(v, "x", -1);
             HSQMEMBERHANDLE h;
             sq_getmemberhandle(v, -2, &h);
             return sq_getbyhandle(v, -1, &h);
         },
         SQ_OK, 2, "7"},
        {"get by handle on a table", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             HSQMEMBERHANDLE h{SQFalse, 0};
             return sq_getbyhandle(v, -1, &h);
         },
         SQ_ERROR, 1, "wrong type(expected class or instance)"},
        {"writing something that is no closure", nullptr,
         [](HSQUIRRELVM v)
         {
             sq_newtable(v);
             SQInteger room = 100;
             return sq_writeclosure(v, WriteInto, &room);
         },
         SQ_ERROR, 1, "wrong argument type, expected 'function' got 'table'"},
        {"a writer that fails at once", nullptr, [](HSQUIRRELVM v) { return WriteClosure(v, 0); }, SQ_ERROR,
         1, "io error"},
        {"a writer that fails after the stream tag", nullptr,
         [](HSQUIRRELVM v) { return WriteClosure(v, 1); }, SQ_ERROR, 1, "io error (write function failure)"},
        {"reading from an empty stream", nullptr, [](HSQUIRRELVM v) { return ReadClosure(v, "", 0); },
         SQ_ERROR, 0, "io error"},
        {"reading source text as bytecode", nullptr, [](HSQUIRRELVM v) { return ReadClosure(v, "print", 5); },
         SQ_ERROR, 0, "invalid stream"},
        {"reading a stream tag alone", nullptr, [](HSQUIRRELVM v) { return ReadClosure(v, "\xFA\xFA", 2); },
         SQ_ERROR, 0, "io error, read function failure, the origin stream could be corrupted/trucated"},
    });
}

SQInteger ThreadBody(HSQUIRRELVM v)
{
    sq_pushstring(v, "from the thread", -1);
    return 1;
}

TEST(CApiThreads, ThreadsShareTheRootAndMoveValues)
{
    CheckRows({
        {"newthread pushes the thread on its friend", nullptr,
         [](HSQUIRRELVM v)
         {
             HSQUIRRELVM t = sq_newthread(v, 256);
             HSQUIRRELVM same = nullptr;
             sq_getthread(v, -1, &same);
             return SQInteger(same == t && sq_getvmstate(t) == SQ_VMSTATE_IDLE);
         },
         1, 1, "thread"},
        {"a value moves between threads", nullptr,
         [](HSQUIRRELVM v)
         {
             HSQUIRRELVM t = sq_newthread(v, 256);
             sq_pushstring(t, "moved", -1);
             sq_move(v, t, -1);
             return sq_gettop(t);
         },
         1, 2, "moved"},
        {"a thread sees the root table of its friend", "shared <- 5;",
         [](HSQUIRRELVM v)
         {
             HSQUIRRELVM t = sq_newthread(v, 256);
             PushGlobal(t, "shared");
             sq_move(v, t, -1);
             return SQInteger(SQ_OK);
         },
         SQ_OK, 2, "5"},
        {"a native runs on a thread", nullptr,
         [](HSQUIRRELVM v)
         {
             HSQUIRRELVM t = sq_newthread(v, 256);
             sq_newclosure(t, ThreadBody, 0);
             sq_pushroottable(t);
             sq_call(t, 1, SQTrue, SQFalse);
             sq_move(v, t, -1);
             return sq_gettop(t);
         },
         2, 2, "from the thread"},
    });
}

TEST(CApiStreams, TheFileWrappersReadWriteAndSeek)
{
    TempDir dir;
    const std::string path = dir.PathOf("bytes.bin");
    SQFILE f = sqstd_fopen(path.c_str(), "wb+");
    ASSERT_NE(f, nullptr);
    char text[] = "squirrel";
    EXPECT_EQ(sqstd_fwrite(text, 1, 8, f), 8);
    EXPECT_EQ(sqstd_fflush(f), 0);
    EXPECT_EQ(sqstd_ftell(f), 8);
    EXPECT_EQ(sqstd_fseek(f, 3, SQ_SEEK_SET), 0);
    char buffer[8] = {};
    EXPECT_EQ(sqstd_fread(buffer, 1, 8, f), 5);
    EXPECT_EQ(std::string(buffer, 5), "irrel");
    EXPECT_NE(sqstd_feof(f), 0);
    EXPECT_EQ(sqstd_fseek(f, -2, SQ_SEEK_END), 0);
    EXPECT_EQ(sqstd_ftell(f), 6);
    EXPECT_EQ(sqstd_fseek(f, 1, SQ_SEEK_CUR), 0);
    EXPECT_EQ(sqstd_ftell(f), 7);
    EXPECT_EQ(sqstd_fseek(f, 0, 9), -1); // not an origin
    EXPECT_EQ(sqstd_fclose(f), 0);
    EXPECT_EQ(sqstd_fopen(dir.PathOf("missing/none").c_str(), "rb"), nullptr);
}

} // namespace
