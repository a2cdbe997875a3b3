// Calls of native functions and lookups of built-in methods, the interpreter's shortest paths: parameter
// checks and their messages, free variables and bound environments of natives, errors and suspensions
// crossing a native, natives calling back into script, the debug hook, and method names that host
// additions to the default delegates or a table's own delegate answer.
#include <sqstdstring.h>
#include <squirrel.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

// named, as the test sources may build as one unit
namespace nativecalls
{
namespace
{

// Everything the VM prints or reports as an error, in order; SetUp empties it so each test
// compares only its own output.
std::string printed;

// Installed for both print and error output; each call formats into a 1024-byte buffer, so one
// message longer than 1023 characters is cut short before it is appended.
void Print(HSQUIRRELVM, const SQChar* fmt, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    printed += buf;
}

// Reached only when the parameter check set in SetUp lets the call through, so an "ok" line in a
// script marks a call that passed its count and type check.
SQInteger ReturnOk(HSQUIRRELVM v)
{
    sq_pushstring(v, "ok", -1);
    return 1;
}

// Its two free variables as they lie above the arguments (the last one pushed first), then how many
// arguments it saw, 'this' included.
SQInteger DescribeOuters(HSQUIRRELVM v)
{
    // With outers(1, "x") the stack is this, 1, "x", 4, 3: top is 5, the free variables sit at 4
    // and 5, and 5 - 2 gives 3 arguments.
    const SQInteger top = sq_gettop(v);
    SQInteger first = 0, second = 0;
    sq_getinteger(v, top - 1, &first);
    sq_getinteger(v, top, &second);
    char text[64];
    snprintf(text, sizeof text, "%d+%d/%d", int(first), int(second), int(top - 2));
    sq_pushstring(v, text, -1);
    return 1;
}

SQInteger ReturnThis(HSQUIRRELVM v)
{
    // Slot 1 is the call's 'this', so a closure bound with bindenv returns the bound table and
    // thisof.call("own") returns the string it was given.
    sq_push(v, 1);
    return 1;
}

SQInteger Throw(HSQUIRRELVM v)
{
    // sq_throwerror records the message and returns the error code, which the native must return
    // itself for the call to fail.
    return sq_throwerror(v, "native failed");
}

// Calls its argument with 'this' and 10; the stack it leaves is the one it found.
SQInteger CallBack(HSQUIRRELVM v)
{
    const SQInteger top = sq_gettop(v);
    // Slot 2 is the script function handed in; it goes first as the callee, followed by this
    // native's own 'this' and 10, so the scripts' callback prints typeof this + n as "table10".
    sq_push(v, 2);
    sq_push(v, 1);
    sq_pushinteger(v, 10);
    if (SQ_FAILED(sq_call(v, 2, SQTrue, SQTrue)))
    {
        // Cutting back to the entry height and returning SQ_ERROR passes the callee's error, such
        // as "thrown 10", out unchanged to the script's catch.
        sq_settop(v, top);
        return SQ_ERROR;
    }
    // After a successful call the callee still lies below its result; removing it leaves only the
    // result, one slot above the entry height.
    sq_remove(v, -2);
    // Returning 1 hands back only the top slot, so the result must sit exactly one above the
    // height this native found.
    if (sq_gettop(v) != top + 1)
        return sq_throwerror(v, "the callback moved the stack");
    return 1;
}

SQInteger Twice(HSQUIRRELVM v)
{
    // The copy of 'this' is turned to text at the top of the stack and doubled: 21 gives "2121",
    // "ab" gives "abab", and an array's text starts "(array", which the script slices to six
    // characters.
    sq_push(v, 1);
    sq_tostring(v, -1);
    const SQChar* s = nullptr;
    sq_getstring(v, -1, &s);
    std::string text = std::string(s) + s;
    sq_pushstring(v, text.c_str(), -1);
    return 1;
}

SQInteger FromDelegate(HSQUIRRELVM v)
{
    // Planted under index keys 1 and 0 of the string and array delegates; its text appears in no
    // expected output, which is how the scripts show that an index never reaches the delegate.
    sq_pushstring(v, "from the delegate", -1);
    return 1;
}

int waiterReleases = 0;
SQInteger CountWaiterRelease(SQUserPointer, SQInteger)
{
    // Runs when the user data made by MakeWaiter is freed, which follows only once the closure
    // holding it is dropped.
    waiterReleases++;
    return 1;
}

SQInteger SuspendWithValue(HSQUIRRELVM v)
{
    // The value left on top when suspending is what the caller receives from the suspended call;
    // the suspension test reads "paused" from there.
    sq_pushstring(v, "paused", -1);
    return sq_suspendvm(v);
}

// A new native that suspends its thread, holding (as a free variable) user data that counts its release.
SQInteger MakeWaiter(HSQUIRRELVM v)
{
    // sq_newclosure with one free variable takes the user data from the top of the stack into the
    // closure, so the closure alone keeps the 4-byte block alive; returning 1 hands the closure
    // back.
    sq_newuserdata(v, 4);
    sq_setreleasehook(v, -1, CountWaiterRelease);
    sq_newclosure(v, SuspendWithValue, 1);
    return 1;
}

struct NativeSpec
{
    const char* name;
    SQFUNCTION f;
    // As sq_setparamscheck takes it, with 'this' counted: 3 means exactly three, -3 at least
    // three, 0 no count check; so typed("s", 1) passes and atleast(1) fails.
    SQInteger nparams;
    const char* mask; // null: no parameter check
};

class NativeCalls : public testing::Test
{
protected:
    void SetUp() override
    {
        printed.clear();
        // The VM starts with 1024 stack slots; the base and string libraries go into the root
        // table, which is then popped.
        v = sq_open(1024);
        sq_setprintfunc(v, Print, Print);
        sq_pushroottable(v);
        sq_registerbaselib(v);
        sqstd_register_stringlib(v);
        sq_pop(v, 1);
        const NativeSpec natives[] = {
            {"typed", ReturnOk, 3, ".sn"},      {"atleast", ReturnOk, -3, nullptr},
            {"thisof", ReturnThis, 0, nullptr}, {"fail", Throw, 0, nullptr},
            {"callback", CallBack, 2, ".c"},    {"makewaiter", MakeWaiter, 1, nullptr}};
        for (const NativeSpec& n : natives)
        {
            // Each pass pushes root, name and closure; the check and name apply to the closure on
            // top, sq_newslot moves name and closure into root, and the pop removes root, leaving
            // the stack empty for the next pass.
            sq_pushroottable(v);
            sq_pushstring(v, n.name, -1);
            sq_newclosure(v, n.f, 0);
            sq_setparamscheck(v, n.nparams, n.mask);
            sq_setnativeclosurename(v, -1, n.name);
            sq_newslot(v, -3, SQFalse);
            sq_pop(v, 1);
        }
        sq_pushroottable(v);
        sq_pushstring(v, "outers", -1);
        sq_pushinteger(v, 3);
        sq_pushinteger(v, 4);
        sq_newclosure(v, DescribeOuters, 2);
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
        // Run and the host-stack tests start from an empty stack.
        EXPECT_EQ(0, sq_gettop(v));
    }
    void TearDown() override { sq_close(v); }
    // Adds a native under name to the default delegate of type t.
    void AddToDefaultDelegate(SQObjectType t, const SQChar* name, SQFUNCTION f)
    {
        // sq_getdefaultdelegate pushes the method table shared by every value of type t in this
        // VM, so the addition is seen by all of them; a failed lookup ends the helper through
        // ASSERT_TRUE.
        ASSERT_TRUE(SQ_SUCCEEDED(sq_getdefaultdelegate(v, t)));
        sq_pushstring(v, name, -1);
        sq_newclosure(v, f, 0);
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
    }
    // The integer-key form plants keys such as 1 and 0, which the scripts then use as string and
    // array indices.
    void AddToDefaultDelegate(SQObjectType t, SQInteger key, SQFUNCTION f)
    {
        ASSERT_TRUE(SQ_SUCCEEDED(sq_getdefaultdelegate(v, t)));
        sq_pushinteger(v, key);
        sq_newclosure(v, f, 0);
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
    }
    // Runs source as the root function; the stack is as it was afterwards, whether it failed or not.
    bool Run(const char* source)
    {
        // Compile errors go to the error function and so into printed; on success the compiled
        // closure sits on the stack and is called with the root table as its 'this'.
        if (SQ_FAILED(sq_compilebuffer(v, source, SQInteger(strlen(source)), "native", SQTrue)))
            return false;
        sq_pushroottable(v);
        // No return value is kept and errors are not raised, so a runtime error only makes ok
        // false.
        const bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse));
        // Pops the compiled closure, since sq_call has already taken the root table it was given.
        sq_pop(v, 1);
        EXPECT_EQ(0, sq_gettop(v));
        return ok;
    }
    HSQUIRRELVM v = nullptr;
};

// One parameterized run: name becomes the test's suffix, source goes to Run, and output must equal
// printed exactly.
struct ScriptCase
{
    const char* name;
    const char* source;
    const char* output;
};

void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

class NativeCallScripts : public NativeCalls, public testing::WithParamInterface<ScriptCase>
{
};

TEST_P(NativeCallScripts, PrintWhatSquirrel30Prints)
{
    const ScriptCase& c = GetParam();
    // Each test gets a fresh VM, so the additions are made here every time; float and bool receive
    // no twice, yet the last line of HostAdditionsToTheDefaultDelegates expects both to double.
    AddToDefaultDelegate(OT_STRING, "twice", Twice);
    AddToDefaultDelegate(OT_INTEGER, "twice", Twice);
    AddToDefaultDelegate(OT_ARRAY, "twice", Twice);
    AddToDefaultDelegate(OT_CLOSURE, "twice", Twice);
    // an index key in a delegate never hides the character or element at that index
    AddToDefaultDelegate(OT_STRING, 1, FromDelegate);
    AddToDefaultDelegate(OT_ARRAY, 0, FromDelegate);
    EXPECT_TRUE(Run(c.source)) << printed;
    EXPECT_EQ(c.output, printed);
}

// Worked from the expected output: typed needs exactly three slots with 'this' counted as
// parameter 0, so typed("s") reports a wrong count and "abc".len.call(5) a bad parameter 0;
// sorting [5, 1, 4, 2] downward, then mapping each x to the length of x*10's text plus x, gives 7
// 6 4 3; and since "abc".slice(0, 0) alone does not throw, n is 98 at the last fail and 99 at the
// end.
const ScriptCase kScripts[] = {
    {"ParameterCountsAndTypes",
     "local calls = [@() typed(\"s\", 1), @() typed(\"s\"), @() typed(\"s\", 1, 2), @() typed(1, 2),\n"
     "  @() typed(\"s\", \"t\"), @() atleast(1, 2), @() atleast(1), @() \"abc\".len(1),\n"
     "  @() \"abc\".slice(\"x\"), @() \"abc\".slice(0, 1, 2), @() (65).tochar(), @() [3, 1].sort(1),\n"
     "  @() format(1), @() \"abc\".find(), @() \"abc\".len.call(5)];\n"
     "foreach (c in calls) { try { print(c() + \"\\n\"); } catch (e) print(e + \"\\n\"); }\n",
     "ok\n"
     "wrong number of parameters\n"
     "wrong number of parameters\n"
     "parameter 1 has an invalid type 'integer' ; expected: 'string'\n"
     "parameter 2 has an invalid type 'string' ; expected: 'integer|float'\n"
     "ok\n"
     "wrong number of parameters\n"
     "wrong number of parameters\n"
     "parameter 1 has an invalid type 'string' ; expected: 'integer|float'\n"
     "a\n"
     "A\n"
     "parameter 1 has an invalid type 'integer' ; expected: 'function|function'\n"
     "parameter 1 has an invalid type 'integer' ; expected: 'string'\n"
     "wrong number of parameters\n"
     "parameter 0 has an invalid type 'integer' ; expected: 'string'\n"},
    {"FreeVariablesFollowTheArguments",
     "print(outers() + \" \" + outers(1, \"x\") + \" \" + outers(null) + \"\\n\");\n", "4+3/1 4+3/3 4+3/2\n"},
    {"ABoundEnvironmentIsThisUntilItGoes",
     "local t = {name = \"env\"};\n"
     "local bound = thisof.bindenv(t);\n"
     "print(bound().name + \" \" + bound.call(\"ignored\").name + \" \" + (thisof.call(\"own\")) + "
     "\"\\n\");\n"
     "t = null;\n"
     "print(bound() == null ? \"gone\\n\" : \"kept\\n\");\n",
     "env env own\ngone\n"},
    {"AnErrorLeavesTheCallersRegistersIntact",
     "local a = 1, b = \"two\", n = 0;\n"
     "for (local i = 0; i < 50; i++) {\n"
     "  try { fail(a, b, [i]); } catch (e) { n++; if (i == 49) print(e + \" \" + a + b + n + \"\\n\"); }\n"
     "  try { \"abc\".slice(i, 0); } catch (e) { n++; }\n"
     "}\n"
     "print(n + \" \" + a + b + \"\\n\");\n",
     "native failed 1two98\n99 1two\n"},
    {"NativesCallBackIntoScript",
     "local a = [5, 1, 4, 2];\n"
     "a.sort(function(x, y) { return y <=> x; });\n"
     "a.apply(function(x) { return (x * 10).tostring().len() + x; });\n"
     "foreach (x in a) print(x + \" \");\n"
     "print(callback(function(n) { return typeof this + n; }) + \"\\n\");\n"
     "try { [1, 2].apply(function(x) { if (x == 2) fail(); return x; }); } catch (e) print(e + \"\\n\");\n"
     "try { callback(function(n) { throw \"thrown \" + n; }); } catch (e) print(e + \"\\n\");\n"
     "print(callback(function(n) { return [n].map(@(x) x + 1)[0]; }) + \"\\n\");\n",
     "7 6 4 3 table10\nnative failed\nthrown 10\n11\n"},
    {"DeepNestingThroughNativesStops",
     "function down(n) { return [n].map(@(x) down(x + 1))[0]; }\n"
     "try { down(0); } catch (e) print(e + \"\\n\");\n"
     "print(\"after \" + \"abc\".len() + \"\\n\");\n",
     "Native stack overflow\nafter 3\n"},
    {"HostAdditionsToTheDefaultDelegates",
     "local f = function() {};\n"
     "print(\"ab\".twice() + \" \" + (21).twice() + \" \" + [1].twice().slice(0, 6) + \" \" + "
     "f.twice().slice(0, 9) + \"\\n\");\n"
     "print(\"ab\".len() + \" \" + (2.5).tostring() + \" \" + true.tostring() + \" \" + [1, 2].len() + "
     "\"\\n\");\n"
     "print((1.5).twice() + \" \" + (true).twice() + \"\\n\");\n",
     "abab 2121 (array (function\n2 2.5 true 2\n1.51.5 truetrue\n"},
    {"AnIndexIsNeverAMethodName",
     "try { \"abc\"[1](); } catch (e) print(e + \"\\n\");\n"
     "try { [\"x\"][0](); } catch (e) print(e + \"\\n\");\n"
     "try { [\"x\"][0.0](); } catch (e) print(e + \"\\n\");\n"
     "local f = [@() \"element\"];\n"
     "print(f[0]() + \"\\n\");\n"
     "try { \"abc\"[5](); } catch (e) print(e + \"\\n\");\n"
     "try { \"abc\".nothing(); } catch (e) print(e + \"\\n\");\n",
     "attempt to call 'integer'\nattempt to call 'string'\nattempt to call 'string'\nelement\n"
     "the index '5' does not exist\nthe index 'nothing' does not exist\n"},
    {"ATablesOwnDelegateComesBeforeTheDefaultMethods",
     "local d = {len = @() \"delegate len\", tostring = @() \"delegate text\"};\n"
     "local t = {a = 1, b = 2}.setdelegate(d);\n"
     "local plain = {a = 1, b = 2};\n"
     "plain.len <- @() \"own len\";\n"
     "print(t.len() + \" \" + t.tostring() + \" \" + plain.len() + \" \" + {x = 1}.len() + \"\\n\");\n"
     "class C { function len() { return \"member len\"; } static function tostring() { return \"static\"; } "
     "}\n"
     "print(C().len() + \" \" + C.tostring() + \"\\n\");\n",
     "delegate len delegate text own len 1\nmember len static\n"},
    {"AThreadSuspendsInANativeAndWakes",
     "local th = newthread(function(x) {\n"
     "  local got = suspend(x + \"!\");\n"
     "  local more = suspend(got.len());\n"
     "  return got + more;\n"
     "});\n"
     "print(th.call(\"a\") + \" \");\n"
     "print(th.wakeup(\"four\") + \" \");\n"
     "print(th.wakeup(\"5\") + \" \" + th.getstatus() + \"\\n\");\n",
     "a! 4 four5 idle\n"},
};

// The third argument names each instance after its ScriptCase, so names must stay unique and
// usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Squirrel, NativeCallScripts, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });

TEST_F(NativeCalls, ADebugHookSeesTheScriptFramesNativesCall)
{
    // Line events are skipped, so only calls and returns are recorded: three cmp pairs for the
    // two-element sort, one anonymous pair for the function handed to callback, and nothing for
    // len or the natives themselves.
    ASSERT_TRUE(Run("::events <- [];\n"
                    "function cmp(a, b) { return a <=> b; }\n"
                    "function hook(type, src, line, name) { if (type != 'l') ::events.append(type.tochar() + "
                    "(name || \"anonymous\")); }\n"
                    "setdebughook(hook);\n"
                    "local a = [2, 1].sort(cmp);\n"
                    "local n = \"abc\".len() + callback(@(x) x);\n"
                    "setdebughook(null);\n"
                    "foreach (e in ::events) print(e + \" \");\n"));
    EXPECT_EQ("ccmp rcmp ccmp rcmp ccmp rcmp canonymous ranonymous ", printed);
}

// The register that held the native keeps it while the thread waits, as in 3.0: the native's free
// variables go only when the woken script moves on.
TEST_F(NativeCalls, ASuspendingNativeIsHeldUntilTheThreadWakes)
{
    // The counter is global and outlives each test's VM.
    waiterReleases = 0;
    ASSERT_TRUE(
        Run("function script() { local got = makewaiter()(); ::released <- \"ran on\"; return got; }"));
    // Run only defines script; it is fetched from root and called with root as 'this', keeping its
    // return value.
    sq_pushroottable(v);
    sq_pushstring(v, "script", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    sq_pushroottable(v);
    // The call succeeds while the thread is suspended inside the native.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
    ASSERT_EQ(SQ_VMSTATE_SUSPENDED, sq_getvmstate(v));
    const SQChar* text = nullptr;
    sq_getstring(v, -1, &text);
    EXPECT_STREQ("paused", text);
    // No release yet: the closure makewaiter returned is still held while the thread waits.
    EXPECT_EQ(0, waiterReleases);
    sq_pop(v, 1);
    // With the first flag true, the pushed "resumed" becomes what the suspended call returns into
    // the script, which hands it back as got; the closure is dropped as the script moves on, so
    // one release follows.
    sq_pushstring(v, "resumed", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(v, SQTrue, SQTrue, SQTrue, SQFalse)));
    EXPECT_EQ(1, waiterReleases);
    sq_getstring(v, -1, &text);
    EXPECT_STREQ("resumed", text);
    sq_settop(v, 0);
}

TEST_F(NativeCalls, AFailingNativeLeavesTheHostStackAsItWas)
{
    sq_pushroottable(v);
    sq_pushstring(v, "fail", -1);
    // The stack holds root and fail; root and 1 follow as 'this' and the argument, and errors are
    // not raised.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    sq_pushroottable(v);
    sq_pushinteger(v, 1);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse)));
    // A failed call removes its parameters but keeps the callee, so the same fail sits on top for
    // the second, argument-free call.
    EXPECT_EQ(2, sq_gettop(v));
    sq_pushroottable(v);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse)));
    EXPECT_EQ(2, sq_gettop(v));
    sq_settop(v, 0);
}

} // namespace
} // namespace nativecalls
