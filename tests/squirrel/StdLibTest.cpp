// The standard libraries driven through the VM, as the interpreter sets them up.
#include <sqstdaux.h>
#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <sqstdsystem.h>
#include <squirrel.h>

#include "squirrel/stdlib/SqLocalText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Everything the VM prints and every error it reports land in these two strings; StdVm clears them
// when constructed, so only one VM at a time can be observed.
std::string g_stdPrinted;
std::string g_errors;

// vsnprintf returns the length it needed, which may exceed the buffer. min clips that to the 4095
// bytes actually written before the terminator, so long messages are cut short. An empty or failed
// result appends nothing.
void AppendFormatted(std::string* out, const SQChar* format, va_list args)
{
    char buffer[4096];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n > 0)
        out->append(buffer, size_t(std::min<int>(n, int(sizeof buffer) - 1)));
}

// The print and error callbacks given to sq_setprintfunc differ only in which string they append
// to.
void PrintToString(HSQUIRRELVM, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatted(&g_stdPrinted, format, args);
    va_end(args);
}

void ErrorToString(HSQUIRRELVM, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatted(&g_errors, format, args);
    va_end(args);
}

// A VM with the base library and every standard library in its root table, as the interpreter sets it up.
class StdVm
{
public:
    StdVm()
    {
        g_stdPrinted.clear();
        g_errors.clear();
        // 1024 is the initial stack size passed to sq_open.
        m_v = sq_open(1024);
        sq_setprintfunc(m_v, PrintToString, ErrorToString);
        // The root table is pushed so that each register call adds its functions to it, then
        // popped once all of them are in.
        sq_pushroottable(m_v);
        sq_registerbaselib(m_v);
        sqstd_register_bloblib(m_v);
        sqstd_register_iolib(m_v);
        sqstd_register_systemlib(m_v);
        sqstd_register_mathlib(m_v);
        sqstd_register_stringlib(m_v);
        sq_pop(m_v, 1);
        // Installs the handlers that send uncaught errors, call stacks and locals through the
        // error callback, as the tests below check.
        sqstd_seterrorhandlers(m_v);
    }
    ~StdVm() { sq_close(m_v); }
    StdVm(const StdVm&) = delete;
    StdVm& operator=(const StdVm&) = delete;

    HSQUIRRELVM Vm() const { return m_v; }

    // Compiles source under the given name, which appears in error lines, and calls it with the
    // root table as this. The SQTrue arguments route compile and runtime errors to the handlers,
    // which is what fills g_errors.
    bool Run(const std::string& source, const char* name)
    {
        const SQInteger top = sq_gettop(m_v);
        bool ok = SQ_SUCCEEDED(sq_compilebuffer(m_v, source.c_str(), SQInteger(source.size()), name, SQTrue));
        if (ok)
        {
            sq_pushroottable(m_v);
            ok = SQ_SUCCEEDED(sq_call(m_v, 1, SQFalse, SQTrue));
        }
        // Restoring the saved top drops the closure and any leftovers whether or not a step
        // failed, so repeated runs on one VM start from the same stack.
        sq_settop(m_v, top);
        return ok;
    }

private:
    HSQUIRRELVM m_v;
};

std::string ReadText(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as stored, so outputs compare exactly.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::filesystem::path> LibraryScripts()
{
    std::vector<std::filesystem::path> scripts;
    // Kept apart from the language scripts until the language runner registers the libraries.
    const std::filesystem::path folder =
        std::filesystem::path(PENDREL_SOURCE_DIR) / "tests/squirrel/conformance/std_libs";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("std_", 0) == 0 && entry.path().extension() == ".nut")
            scripts.push_back(entry.path());
    }
    // directory_iterator visits in no set order, so sorting keeps test order and names stable.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

} // namespace

// Scripts create and remove files next to themselves; each runs in a folder of its own so that other
// runs of the same script (another runner, another build) never share them.
class ScopedWorkingFolder
{
public:
    // The previous working folder is saved before switching, and the pid suffix separates
    // concurrent runs.
    explicit ScopedWorkingFolder(const std::string& name)
        : m_previous(std::filesystem::current_path()),
          m_folder(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder);
        std::filesystem::current_path(m_folder);
    }
    // The old folder is restored before this one is removed, and the error_code overload keeps a
    // failed removal from throwing inside a destructor.
    ~ScopedWorkingFolder()
    {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

class StdLibScript : public testing::TestWithParam<std::filesystem::path>
{
};

// Each script's printed output must equal the .out file beside it byte for byte; errors are shown
// through g_errors.
TEST_P(StdLibScript, PrintsItsExpectedOutput)
{
    const std::filesystem::path& script = GetParam();
    const ScopedWorkingFolder folder("sqstd_" + script.stem().string());
    StdVm vm;
    const bool ok = vm.Run(ReadText(script), script.filename().c_str());
    EXPECT_TRUE(ok) << g_errors;
    std::filesystem::path expected = script;
    expected.replace_extension(".out");
    EXPECT_EQ(g_stdPrinted, ReadText(expected));
}

// The test name is the script's stem, so a failure names the script directly.
INSTANTIATE_TEST_SUITE_P(StdLib, StdLibScript, testing::ValuesIn(LibraryScripts()),
                         [](const testing::TestParamInfo<std::filesystem::path>& info)
                         { return info.param.stem().string(); });

const char* const kFailingScript = "function fail(count) {\n"
                                   "    local ratio = 2.5;\n"
                                   "    local label = \"x\";\n"
                                   "    throw \"boom\";\n"
                                   "}\n"
                                   "fail(3);\n";

TEST(StdLib, UncaughtErrorsPrintTheMessageAndTheCallStack)
{
    StdVm vm;
    EXPECT_FALSE(vm.Run(kFailingScript, "errors.nut"));
    // rfind from position 0 matches only at the start, so the report must begin with the message
    // and then the call stack from the innermost function outward.
    EXPECT_EQ(g_errors.rfind("\nAN ERROR HAS OCCURED [boom]\n"
                             "\nCALLSTACK\n"
                             "*FUNCTION [fail()] errors.nut line [5]\n"
                             "*FUNCTION [main()] errors.nut line [7]\n"
                             "\nLOCALS\n",
                             0),
              0u)
        << g_errors;
    // Reports go only to the error callback, never to print.
    EXPECT_TRUE(g_stdPrinted.empty());
}

TEST(StdLib, RegexpsThatGiveUpRaiseAnErrorInsteadOfAnsweringNoMatch)
{
    StdVm vm;
    // A 3000-character subject against a nested star pattern must make match, search and capture
    // each throw the give-up text rather than return false, while a simple pattern still matches.
    // 30000 open parentheses make compiling throw a nesting error, which is caught and printed.
    const std::string script = "local s = \"" + std::string(3000, 'x') +
                               "\";\n"
                               "local r = regexp(\"((a*)*)*\");\n"
                               "foreach (call in [@() r.match(s), @() r.search(s), @() r.capture(s)])\n"
                               "    try { print(call() + \";\"); } catch (e) { print(e + \";\"); }\n"
                               "print(regexp(\"(x)*\").match(\"xxxx\") + \";\");\n"
                               "try { regexp(\"" +
                               std::string(30000, '(') + "\"); } catch (e) { print(e); }\n";
    EXPECT_TRUE(vm.Run(script, "giveup.nut")) << g_errors;
    EXPECT_EQ(g_stdPrinted, "the regexp is too complex for this text;the regexp is too complex for this text;"
                            "the regexp is too complex for this text;true;groups nested too deeply");
}

TEST(StdLib, CaughtErrorsPrintNothing)
{
    StdVm vm;
    // A caught throw leaves g_errors empty, so the handlers report only uncaught errors.
    EXPECT_TRUE(vm.Run("try { throw \"quiet\"; } catch (e) { print(e); }", "caught.nut"));
    EXPECT_EQ(g_stdPrinted, "quiet");
    EXPECT_TRUE(g_errors.empty()) << g_errors;
}

TEST(StdLib, UncaughtErrorsPrintTheLocalsOfEachLevel)
{
    StdVm vm;
    EXPECT_FALSE(vm.Run(kFailingScript, "errors.nut"));
    // The locals of every level appear: fail's label, ratio and the argument count, plus a this
    // shown as TABLE.
    for (const char* local : {"[label] \"x\"\n", "[ratio] 2.5\n", "[count] 3\n", "[this] TABLE\n"})
        EXPECT_NE(g_errors.find(local), std::string::npos) << local << "\n" << g_errors;
}

TEST(StdLib, LocalVariableLinesForEveryType)
{
    struct Case
    {
        const char* expression;
        const char* line;
    };
    // Each expression's value is returned onto the stack and formatted as a locals line named v.
    // 0.1 shows as 0.10000000149012 because the stored float is widened before printing, which
    // exposes its binary error.
    const Case cases[] = {
        {"null", "[v] NULL\n"},
        {"-7", "[v] -7\n"},
        {"2.5", "[v] 2.5\n"},
        {"0.1", "[v] 0.10000000149012\n"},
        {"true", "[v] true\n"},
        {"\"a b\"", "[v] \"a b\"\n"},
        {"{}", "[v] TABLE\n"},
        {"[]", "[v] ARRAY\n"},
        {"function() {}", "[v] CLOSURE\n"},
        {"print", "[v] NATIVECLOSURE\n"},
        {"(function() { yield 1; })()", "[v] GENERATOR\n"},
        {"blob(1)", "[v] INSTANCE\n"},
        {"newthread(print)", "[v] THREAD\n"},
        {"blob", "[v] CLASS\n"},
        {"[].weakref()", "[v] WEAKREF\n"},
    };
    StdVm vm;
    HSQUIRRELVM v = vm.Vm();
    for (const Case& c : cases)
    {
        const SQInteger top = sq_gettop(v);
        const std::string source = std::string("return ") + c.expression + ";";
        ASSERT_TRUE(
            SQ_SUCCEEDED(sq_compilebuffer(v, source.c_str(), SQInteger(source.size()), "local", SQTrue)))
            << c.expression;
        sq_pushroottable(v);
        // SQTrue keeps the returned value on the stack top for SqLocalText to format.
        ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue))) << c.expression;
        EXPECT_EQ(SqLocalText(v, "v"), c.line) << c.expression;
        sq_settop(v, top);
    }
    // A user pointer cannot be made from script source, so it is pushed directly.
    sq_pushuserpointer(v, nullptr);
    EXPECT_EQ(SqLocalText(v, "p"), "[p] USERPOINTER\n");
    sq_pop(v, 1);
}

// Native that prints the call stack of whatever script called it; returning 0 pushes no result.
SQInteger PrintCallStackNative(HSQUIRRELVM v)
{
    sqstd_printcallstack(v);
    return 0;
}

TEST(StdLib, PrintCallStackListsTheCallingFunctionsFromTheCaller)
{
    StdVm vm;
    HSQUIRRELVM v = vm.Vm();
    sq_pushroottable(v);
    sq_pushstring(v, "dump", -1);
    // Stored in the root table as dump, so script code can call it by name.
    sq_newclosure(v, PrintCallStackNative, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    EXPECT_TRUE(vm.Run("function inner() {\n    dump();\n}\ninner();\n", "stack.nut"));
    // The listing starts at inner, the script function that called dump, with no line for the
    // native itself.
    EXPECT_EQ(g_errors.rfind("\nCALLSTACK\n"
                             "*FUNCTION [inner()] stack.nut line [3]\n"
                             "*FUNCTION [main()] stack.nut line [5]\n"
                             "\nLOCALS\n",
                             0),
              0u)
        << g_errors;
}

TEST(StdLib, ErrorsThatAreNotStringsStillGetReported)
{
    StdVm vm;
    EXPECT_FALSE(vm.Run("throw 12;", "thrown.nut"));
    // A thrown integer has no string message, so [unknown] stands in its place.
    EXPECT_NE(g_errors.find("AN ERROR HAS OCCURED [unknown]"), std::string::npos) << g_errors;
}

TEST(StdLib, CompileErrorsPrintSourceLineAndColumn)
{
    StdVm vm;
    EXPECT_FALSE(vm.Run("local a = 1;\nlocal = 2;\n", "broken.nut"));
    EXPECT_EQ(g_errors.rfind("broken.nut line = (2) column = (", 0), 0u) << g_errors;
    EXPECT_NE(g_errors.find(") : error "), std::string::npos) << g_errors;
}

TEST(StdLib, BlobsCanBeMadeAndReadFromTheEmbeddingSide)
{
    StdVm vm;
    HSQUIRRELVM v = vm.Vm();
    const SQInteger top = sq_gettop(v);
    // createblob pushes a new blob instance and returns its data pointer for the caller to fill;
    // getblob on the same value returns that same pointer.
    SQUserPointer data = sqstd_createblob(v, 3);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, "abc", 3);
    EXPECT_EQ(sq_gettop(v), top + 1);
    EXPECT_EQ(sqstd_getblobsize(v, -1), 3);
    SQUserPointer again = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getblob(v, -1, &again)));
    EXPECT_EQ(again, data);
    // what is no blob fails with the error the instance lookup leaves
    const struct
    {
        void (*push)(HSQUIRRELVM);
        const char* error;
    } notBlobs[] = {
        {[](HSQUIRRELVM v) { sq_pushinteger(v, 5); }, "the object is not a class instance"},
        {[](HSQUIRRELVM v)
         {
             sq_newclass(v, SQFalse);
             sq_createinstance(v, -1);
             sq_remove(v, -2);
         },
         "invalid type tag"},
    };
    for (const auto& c : notBlobs)
    {
        c.push(v);
        // The error is reset first, so the text read back belongs to this lookup.
        sq_reseterror(v);
        EXPECT_TRUE(SQ_FAILED(sqstd_getblob(v, -1, &again)));
        sq_getlasterror(v);
        const SQChar* error = "";
        sq_getstring(v, -1, &error);
        EXPECT_STREQ(error, c.error);
        // The first pop drops the error string, the second drops the pushed value.
        sq_poptop(v);
        EXPECT_EQ(sqstd_getblobsize(v, -1), -1);
        sq_poptop(v);
    }
    sq_settop(v, top);
}

TEST(StdLib, FilesCanBeWrappedAndUnwrappedFromTheEmbeddingSide)
{
    StdVm vm;
    HSQUIRRELVM v = vm.Vm();
    const SQInteger top = sq_gettop(v);
    FILE* handle = std::tmpfile();
    ASSERT_NE(handle, nullptr);
    // SQTrue gives the handle to the file object, so this test never closes it.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_createfile(v, handle, SQTrue)));
    EXPECT_EQ(sq_gettype(v, -1), OT_INSTANCE);
    SQFILE unwrapped = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getfile(v, -1, &unwrapped)));
    EXPECT_EQ(unwrapped, handle);
    sqstd_createblob(v, 1);
    // A blob on top is not a file, so unwrapping fails.
    EXPECT_TRUE(SQ_FAILED(sqstd_getfile(v, -1, &unwrapped)));
    sq_settop(v, top); // the file object owns the handle and closes it when collected
}

TEST(StdLib, DofileRunsWithTheGivenThisAndPushesTheResult)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("sqstd_dofile_" + std::to_string(::getpid()) + ".nut");
    // The script reads this.x, so it returns 42 only when the table pushed below is used as this.
    std::ofstream(path) << "return this.x * 2;";
    StdVm vm;
    HSQUIRRELVM v = vm.Vm();
    const SQInteger top = sq_gettop(v);
    sq_newtable(v);
    sq_pushstring(v, "x", -1);
    sq_pushinteger(v, 21);
    sq_newslot(v, -3, SQFalse);
    // With SQTrue as the third argument, dofile pushes the script's result above the table it used
    // as this, so the stack grows by two.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(v, path.c_str(), SQTrue, SQFalse)));
    ASSERT_EQ(sq_gettop(v), top + 2);
    SQInteger result = 0;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &result)));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(sq_gettype(v, -2), OT_TABLE);
    sq_pop(v, 1);
    // Without a result requested nothing is pushed, and only the table remains.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(v, path.c_str(), SQFalse, SQFalse)));
    EXPECT_EQ(sq_gettop(v), top + 1);
    std::filesystem::remove(path);
    // Loading a missing file fails and pushes nothing.
    EXPECT_TRUE(SQ_FAILED(sqstd_loadfile(v, path.c_str(), SQFalse)));
    EXPECT_EQ(sq_gettop(v), top + 1);
    sq_settop(v, top);
}

// The compiler error handler hears of a syntax error only when the script passes true as the second argument.
TEST(StdLib, ScriptLoadersReportCompileErrorsOnlyWhenAsked)
{
    // bad.nut is written inside the scoped folder, so the scripts find it by relative path.
    const ScopedWorkingFolder folder("sqstd_raiseerror");
    std::ofstream("bad.nut") << "return 1 +;";
    // The thrown message is the same in every case; only a true second argument also sends the
    // compile error, with its line, to the error handler.
    const struct
    {
        const char* call;
        bool reported;
    } cases[] = {
        {"dofile(\"bad.nut\")", false},        {"dofile(\"bad.nut\", false)", false},
        {"dofile(\"bad.nut\", true)", true},   {"loadfile(\"bad.nut\")", false},
        {"loadfile(\"bad.nut\", true)", true},
    };
    for (const auto& c : cases)
    {
        // A fresh VM per case, so the captured strings hold only that case's output.
        StdVm vm;
        const std::string script = std::string("try { ") + c.call + "; } catch (e) { print(e); }";
        EXPECT_TRUE(vm.Run(script, "caller.nut")) << c.call;
        EXPECT_EQ(g_stdPrinted, "expression expected") << c.call;
        EXPECT_EQ(g_errors.find("bad.nut line = (1)") != std::string::npos, c.reported)
            << c.call << ": " << g_errors;
    }
}

// A file that opens with EF BB is a UTF-8 mark or nothing: 3.0 refuses it rather than read the bytes as
// source when the mark is cut short or its third byte is wrong.
TEST(StdLib, LoadfileRefusesAFileWhoseUtf8MarkIsBroken)
{
    const ScopedWorkingFolder folder("sqstd_utf8mark");
    // A full mark is skipped and the rest runs. Two mark bytes followed by anything other than the
    // expected third byte are refused with the encoding error. Two bytes alone end the data early,
    // giving an I/O error, and a single EF byte is read as source, which does not compile.
    const struct
    {
        std::string bytes;
        const char* printed;
    } cases[] = {
        {"\xEF\xBB\xBFreturn 7;", "7"},           {"\xEF\xBBreturn 7;", "Unrecognozed ecoding"},
        {"\xEF\xBB\xBE", "Unrecognozed ecoding"}, {"\xEF\xBB", "io error"},
        {"\xEF", "expression expected"},
    };
    for (const auto& c : cases)
    {
        // Each case overwrites the same file in binary mode, so its bytes are written exactly.
        std::ofstream("mark.nut", std::ios::binary) << c.bytes;
        StdVm vm;
        EXPECT_TRUE(vm.Run("try { print(loadfile(\"mark.nut\")()); } catch (e) { print(e); }", "caller.nut"));
        EXPECT_EQ(g_stdPrinted, c.printed) << c.bytes;
    }
}

TEST(StdLib, FormatWritesIntoTheScratchpad)
{
    StdVm vm;
    HSQUIRRELVM v = vm.Vm();
    const SQInteger top = sq_gettop(v);
    sq_pushstring(v, "%s=%03d", -1);
    sq_pushstring(v, "n", -1);
    sq_pushinteger(v, 7);
    SQChar* out = nullptr;
    SQInteger length = 0;
    // The format sits at stack index top + 1 with its arguments above it; sqstd_format returns the
    // text and its length, which are read before the stack is reset.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_format(v, top + 1, &length, &out)));
    EXPECT_EQ(std::string(out, size_t(length)), "n=007");
    sq_settop(v, top);
}

TEST(StdLib, RegularExpressionApiReportsMatchesAndSubExpressions)
{
    const SQChar* error = nullptr;
    // An unclosed group fails to compile, returning null and setting an error text.
    EXPECT_EQ(sqstd_rex_compile("(a", &error), nullptr);
    EXPECT_NE(error, nullptr);
    SQRex* rex = sqstd_rex_compile("(\\d+)-(\\d+)", &error);
    ASSERT_NE(rex, nullptr);
    // match needs the whole text to match, so a trailing x fails, whereas search finds a match
    // anywhere.
    EXPECT_TRUE(sqstd_rex_match(rex, "12-345"));
    EXPECT_FALSE(sqstd_rex_match(rex, "12-345x"));
    const char* text = "ab 7-8 cd";
    const SQChar* begin = nullptr;
    const SQChar* end = nullptr;
    ASSERT_TRUE(sqstd_rex_search(rex, text, &begin, &end));
    // The match "7-8" runs from 3 to 6, the end being one past its last character.
    EXPECT_EQ(begin - text, 3);
    EXPECT_EQ(end - text, 6);
    // The count includes the whole match as expression 0, so two groups give 3. Index 2 is the
    // second group, "8" at offset 5 with length 1, and index 3 is out of range.
    EXPECT_EQ(sqstd_rex_getsubexpcount(rex), 3);
    SQRexMatch match;
    ASSERT_TRUE(sqstd_rex_getsubexp(rex, 2, &match));
    EXPECT_EQ(match.begin - text, 5);
    EXPECT_EQ(match.len, 1);
    EXPECT_FALSE(sqstd_rex_getsubexp(rex, 3, &match));
    // The range ends at text + 5, before the match is complete, so nothing is found.
    EXPECT_FALSE(sqstd_rex_searchrange(rex, text, text + 5, &begin, &end));
    sqstd_rex_free(rex);
}
