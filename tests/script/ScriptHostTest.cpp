/*
 * Checks the script host's call helpers, error reporting and built-ins on the Squirrel VM of the
 * ScriptTest fixture. Calls are made by pushing integer arguments and comparing the stack top
 * before and after. Each test thereby pins how many slots a helper leaves: the result, a null in
 * its place, or nothing. Error tests read the host's error flag and its captured reports, and the
 * rest use the file table, the console listener, print output and the profile log.
 */
#include "ScriptTestFixture.h"

#include "core/FileTable.h"
#include "script/AppConsoleListener.h"

#include <cstring>

namespace
{
using ScriptHostTest = ScriptTest;

// Pushes in list order, so the first value becomes the first argument.
void PushInts(HSQUIRRELVM vm, std::initializer_list<int> values)
{
    for (int value : values)
        sq_pushinteger(vm, value);
}

TEST_F(ScriptHostTest, CallPassesArgumentsInOrderWithRootAsThis)
{
    // Called with 1 and 2 and the root table as this, Combine returns 1*10 + 2 + 100 = 112.
    Run("function Combine(a, b) { return a * 10 + b + (this == getroottable() ? 100 : 0); }");
    const SQInteger top = sq_gettop(vm());
    PushInts(vm(), {1, 2});
    // The fourth argument asks for a result, which stays on the stack where the arguments began.
    ASSERT_TRUE(ScriptCallFunction(vm(), "Combine", 2, true, false));
    SQInteger result = 0;
    sq_getinteger(vm(), -1, &result);
    EXPECT_EQ(result, 112);
    // Popping the result brings the stack back to its top before the arguments.
    sq_pop(vm(), 1);
    EXPECT_EQ(sq_gettop(vm()), top);
}

TEST_F(ScriptHostTest, CallWithoutResultLeavesTheStackAsBeforeTheArguments)
{
    Run("count <- 0; function Bump(n) { count += n; }");
    const SQInteger top = sq_gettop(vm());
    PushInts(vm(), {5});
    // Without a result, the argument is popped and nothing replaces it.
    EXPECT_TRUE(ScriptCall(vm(), "game", "Bump", 1, false, false));
    EXPECT_EQ(sq_gettop(vm()), top);
    EXPECT_EQ(GlobalInt("count"), 5);
}

TEST_F(ScriptHostTest, MissingFunctionReturnsFalseAndLeavesTheStackAsBeforeTheArguments)
{
    const SQInteger top = sq_gettop(vm());
    PushInts(vm(), {1, 2, 3});
    // A function that does not exist is not an error: the three arguments are popped, the flag
    // stays clear and nothing is reported.
    EXPECT_FALSE(ScriptCallFunction(vm(), "NoSuchFunction", 3, true, false));
    EXPECT_EQ(sq_gettop(vm()), top);
    EXPECT_FALSE(ScriptGetErrorFlag());
    EXPECT_EQ(Reports(), "");
}

TEST_F(ScriptHostTest, FailedCallThatWantedAResultLeavesNullInItsPlace)
{
    Run("function Fails(a) { throw \"broken\"; }");
    // A string below the arguments checks that the failed call leaves the caller's own slots
    // alone.
    sq_pushstring(vm(), "caller's slot", -1);
    const SQInteger top = sq_gettop(vm());
    PushInts(vm(), {7});
    // The call returns true even though the function throws. The error flag is set, and a null
    // takes the result's place, keeping the stack count the caller expects.
    EXPECT_TRUE(ScriptCallFunction(vm(), "Fails", 1, true, false));
    ASSERT_EQ(sq_gettop(vm()), top + 1);
    EXPECT_EQ(sq_gettype(vm(), -1), OT_NULL);
    sq_pop(vm(), 1);
    const SQChar* text = "";
    sq_getstring(vm(), -1, &text);
    EXPECT_STREQ(text, "caller's slot");
    EXPECT_TRUE(ScriptGetErrorFlag());
}

TEST_F(ScriptHostTest, EngineCallAfterAScriptErrorReturnsFalseAndPopsItsArguments)
{
    // The script sets the error flag at nothing.member, after Later is defined.
    Run("ran <- false; function Later(a, b) { ran = true; } local nothing = null; nothing.member = 1;");
    ASSERT_TRUE(ScriptGetErrorFlag());
    const SQInteger top = sq_gettop(vm());
    PushInts(vm(), {1, 2});
    // Once the flag is set, a call from the engine is refused: its arguments are popped and Later
    // never runs, so ran stays false.
    EXPECT_FALSE(ScriptCallFunction(vm(), "Later", 2, true, false));
    EXPECT_EQ(sq_gettop(vm()), top);
    EXPECT_EQ(GlobalInt("ran"), 0);
}

TEST_F(ScriptHostTest, ConsoleLineRunsAfterAnErrorAndPutsTheFlagBack)
{
    AppConsoleListener console;
    Run("null.member = 1;");
    ASSERT_TRUE(ScriptGetErrorFlag());
    // A console line runs despite the set flag and leaves the flag as it found it, set.
    console.OnLine(nullptr, "consoleRan <- 1;");
    EXPECT_EQ(GlobalInt("consoleRan"), 1);
    EXPECT_TRUE(ScriptGetErrorFlag());

    ScriptSetErrorFlag(false);
    ClearReports();
    // With the flag clear, a failing console line is reported, but the flag is put back to clear.
    console.OnLine(nullptr, "null.member = 2;");
    EXPECT_FALSE(ScriptGetErrorFlag());
    EXPECT_TRUE(ReportsContain("Squirrel error : "));
}

TEST_F(ScriptHostTest, CallMethodRunsOnTheObjectAndLeavesIt)
{
    Run("class Counter { total = 0; function Add(a, b) { total += a * b; } } counter <- Counter();");
    sq_pushroottable(vm());
    sq_pushstring(vm(), "counter", -1);
    // sq_get replaces the key with the counter's value, and removing the root table leaves the
    // instance on top.
    sq_get(vm(), -2);
    sq_remove(vm(), -2);
    const SQInteger objectSlot = sq_gettop(vm());
    PushInts(vm(), {3, 4});
    // With 3 and 4 pushed, the object sits at -3. Add makes total 3*4 = 12, and the arguments are
    // popped, leaving the object in place.
    EXPECT_TRUE(ScriptCallMethod(vm(), -3, "Add", 2, false));
    EXPECT_EQ(sq_gettop(vm()), objectSlot);
    PushInts(vm(), {1});
    // A missing method returns false and still pops its one argument.
    EXPECT_FALSE(ScriptCallMethod(vm(), -2, "Missing", 1, false));
    EXPECT_EQ(sq_gettop(vm()), objectSlot);
    sq_pop(vm(), 1);
    Run("total <- counter.total;");
    EXPECT_EQ(GlobalInt("total"), 12);
}

TEST_F(ScriptHostTest, CompileErrorReportsThePathLineAndColumnAndRunsNothing)
{
    EXPECT_TRUE(LoadScript("scripts/broken.nut", "before <- 1;\nlocal a = 2;\nlocal b = = 3;\n"));
    const std::string path = FileTableFind("scripts/broken.nut");
    EXPECT_TRUE(ReportsContain("compile error:\n" + path + "(3) : (col ")) << Reports();
    EXPECT_TRUE(ReportsContain("Script compile 'scripts/broken.nut' failed.\n"));
    EXPECT_TRUE(ScriptGetErrorFlag());
    EXPECT_FALSE(HasGlobal("before"));
}

TEST_F(ScriptHostTest, RunTimeErrorReportHasTheErrorTheCallStackAndTheLocals)
{
    LoadScript("scripts/fails.nut", "function Inner(x) {\n  local text = \"word\";\n  return x.missing;\n}\n"
                                    // Outer keeps its frame: "return Inner(5)" would be a tail call
                                    "function Outer() { local r = Inner(5); return r; }\n");
    ClearReports();
    EXPECT_TRUE(ScriptCallFunction(vm(), "Outer", 0, false, false));
    EXPECT_TRUE(ScriptGetErrorFlag());
    const std::string reports = Reports();
    EXPECT_EQ(reports.rfind("----------------\nSquirrel error : ", 0), 0u) << reports;
    EXPECT_NE(reports.find("        CALLSTACK:\n"), std::string::npos);
    EXPECT_NE(reports.find("        LOCALS:\n"), std::string::npos);
    // 17 is the length of a line of sixteen dashes and its newline, which ends the report.
    EXPECT_EQ(reports.substr(reports.size() - 17), "----------------\n");

    const std::string path = FileTableFind("scripts/fails.nut");
    EXPECT_NE(reports.find("        CALLSTACK:\n" + path + "(3) : Inner()\n" + path + "(5) : Outer()\n"),
              std::string::npos)
        << reports;
    EXPECT_NE(reports.find("[text] \"word\"\n"), std::string::npos) << reports;
    EXPECT_NE(reports.find("[x] 5\n"), std::string::npos) << reports;
}

TEST_F(ScriptHostTest, ErrorThatIsNotAStringIsReportedAsUnknown)
{
    // A thrown integer is reported as unknown.
    Run("throw 5;");
    EXPECT_TRUE(ReportsContain("Squirrel error : unknown.\n")) << Reports();
}

TEST_F(ScriptHostTest, MissingScriptFileIsReported)
{
    EXPECT_FALSE(ScriptLoadFile(vm(), "game", "scripts/none.nut"));
    // The report is exactly the failed open, and the call returns false.
    EXPECT_EQ(Reports(), "Open script scripts/none.nut failed.\n");
}

TEST_F(ScriptHostTest, LoadedFileIsMarkedAsAScriptInTheFileTable)
{
    ASSERT_TRUE(LoadScript("scripts/ok.nut", "loaded <- 1;"));
    EXPECT_EQ(GlobalInt("loaded"), 1);
    const FileTableEntry* entry = FileTableFindEntry("scripts/ok.nut");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, kResourceScript);
    // The entry keeps the resource name the script was loaded under.
    EXPECT_STREQ(static_cast<const char*>(entry->resource), "game");
}

TEST_F(ScriptHostTest, DofileRunsAFileAndNonStringArgumentsAreIgnored)
{
    WriteScript("scripts/other.nut", "fromOther <- 42;");
    // dofile with a number and SetAppTitle with a number are ignored without raising the flag.
    Run("dofile(\"scripts/other.nut\"); dofile(3); SetAppTitle(5); SetAppTitle(\"Title\");");
    EXPECT_EQ(GlobalInt("fromOther"), 42);
    EXPECT_FALSE(ScriptGetErrorFlag());
}

TEST_F(ScriptHostTest, PrintDumpsArraysRecursively)
{
    Run("print([1, [2, 3], \"a\"]); print(\"plain\");");
    // Each nesting level indents four spaces, and the last print ends without a newline.
    EXPECT_EQ(s_printed, "Array: \n"
                         "    1\n"
                         "    Array: \n"
                         "        2\n"
                         "        3\n"
                         "    a\n"
                         "plain");
}

TEST_F(ScriptHostTest, PrintOfAnArrayHoldingItselfStops)
{
    Run("local a = [1]; a.append(a); print(a);");
    // The array that holds itself is printed once: "Array: " appears only at the start, and no
    // error follows.
    EXPECT_EQ(s_printed.rfind("Array: \n    1\n    ", 0), 0u) << s_printed;
    EXPECT_EQ(s_printed.find("Array: ", 1), std::string::npos) << s_printed;
    EXPECT_FALSE(ScriptGetErrorFlag());
}

TEST_F(ScriptHostTest, ProfiledCallRunsAndLogsOnlyWhatTheHookSaw)
{
    Run("calls <- 0; function Step(dt) { calls += 1; }");
    sq_pushfloat(vm(), 0.5f);
    // Only the first call passes true for profiling, and the log must name Step.
    EXPECT_TRUE(ScriptCallFunction(vm(), "Step", 1, false, true));
    sq_pushfloat(vm(), 0.5f);
    EXPECT_TRUE(ScriptCallFunction(vm(), "Step", 1, false, false));
    EXPECT_EQ(GlobalInt("calls"), 2);
    const std::string log = ScriptGetProfileLog();
    EXPECT_NE(log.find("Step ("), std::string::npos) << log;
}
} // namespace
