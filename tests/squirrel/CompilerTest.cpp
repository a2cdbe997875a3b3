// What the compiler accepts and the code it makes, seen through what scripts print: call arguments, class
// names and the tail calls a return makes, as Squirrel 3.0 has them.
#include "SquirrelRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct PrintCase
{
    const char* source;
    const char* printed;
};

void ExpectPrinted(const PrintCase& c, const std::string& prelude = "")
{
    SquirrelRun run = RunSquirrel(prelude + c.source);
    ASSERT_TRUE(run.compiled) << c.source << ": " << run.error;
    EXPECT_TRUE(run.ran) << c.source << ": " << run.error;
    EXPECT_EQ(c.printed, run.output) << c.source;
}

// Arguments may go without commas between them; a comma still needs an argument after it.
TEST(Compiler, CallArgumentsNeedNoCommas)
{
    const PrintCase cases[] = {
        {"print(va(1 2 3));", "3"},        {"print(va(1, 2 3));", "3"},  {"print(va(1\n2\n3));", "3"},
        {"print(va(\"a\" 1.5 {}));", "3"}, {"print(add(1)(2 3));", "6"}, {"print(va(1 -2));", "1"},
    };
    const std::string prelude = "function va(...) { return vargv.len(); }\n"
                                "function add(a) { return function(b, c) { return a + b + c; }; }\n";
    for (const PrintCase& c : cases)
        ExpectPrinted(c, prelude);
}

// A class statement's name is any expression that ends in a slot, which the class becomes.
TEST(Compiler, AClassNameIsAnyExpressionEndingInASlot)
{
    const PrintCase cases[] = {
        {"class ::A {} print(typeof ::A);", "class"},
        {"B <- {}; class B[1] {} print(typeof B[1]);", "class"},
        {"T <- {}; class T.U { x = 1 } print(T.U().x);", "1"},
        {"local t = {}; class t[\"k\"] {} print(typeof t.k);", "class"},
        {"function f() { class ::G {} } f(); print(typeof G);", "class"},
    };
    for (const PrintCase& c : cases)
        ExpectPrinted(c);
}

// who() names the frame below its caller. A return made by a tail call replaces the returning frame, so
// the callee's caller's caller is what came before that frame.
const char* const kWho =
    "function who() { local s = getstackinfos(3); return s ? s.src + \":\" + s.func : \"none\"; }\n"
    "function x() { local w = who(); return w; }\n";

// 3.0 tail-calls a return's call whatever frame makes it: one a native entered, a constructor, or a call
// that needs default parameters, variable arguments or a bound environment.
TEST(Compiler, AReturnTailCallsWhateverTheFrame)
{
    const PrintCase cases[] = {
        {"function f() { return x(); }\nprint(f());", "test:main"},
        {"function f() { return x(); }\nprint(f.call(this));", "NATIVE:call"},
        {"function f() { return x(); }\nprint(f.pcall(this));", "NATIVE:pcall"},
        {"function f() { return x(); }\nprint(f.acall([this]));", "NATIVE:acall"},
        {"print([1].map(@(v) x())[0]);", "NATIVE:map"},
        {"class M { function _get(k) { return ::x(); } }\nprint(M().y);", "test:main"},
        {"function f() { return x(); }\nprint(newthread(f).call());", "none"},
        {"function d(a, b = 2) { local w = who(); return w; }\nfunction f() { return d(1); }\nprint(f());",
         "test:main"},
        {"function v(...) { local w = who(); return w; }\nfunction f() { return v(1, 2); }\nprint(f());",
         "test:main"},
        {"local env = {};\nlocal b = (function() { local w = who(); return w; }).bindenv(env);\n"
         "function f() { return b(); }\nprint(f());",
         "test:main"},
        {"function s() { ::seen <- who(); }\nclass K { constructor() { return s(); } }\nK();\nprint(seen);",
         "test:main"},
        {"function down(n, acc = 0) { if (n == 0) return \"deep\"; return down(n - 1); }\n"
         "print(down.call(this, 300000));",
         "deep"},
        {"function more(n, ...) { if (n == 0) return vargv.len(); return more(n - 1, n); "
         "}\nprint(more(300000));",
         "1"},
    };
    for (const PrintCase& c : cases)
        ExpectPrinted(c, kWho);
}

// Only a call that is the last instruction before the return is a tail call: not one wrapped in '?:',
// '&&', '||' or parentheses, and not one in the main function of a script, which is no nested function.
TEST(Compiler, AReturnTailCallsOnlyABareCall)
{
    const PrintCase cases[] = {
        {"function f(c) { return c ? x() : x(); }\nprint(f(true));", "test:f"},
        {"function f(c) { return c ? null : x(); }\nprint(f(false));", "test:f"},
        {"function f(c) { return c && x(); }\nprint(f(true));", "test:f"},
        {"function f(c) { return c || x(); }\nprint(f(null));", "test:f"},
        {"function f() { return (x()); }\nprint(f());", "test:f"},
        {"function f() { return (x)(); }\nprint(f());", "test:main"},
        {"function f() { return 1, x(); }\nprint(f());", "test:main"},
        {"function f() { return ::x(); }\nprint(f());", "test:main"},
        {"function f() { try { return x(); } catch (e) {} }\nprint(f());", "test:f"},
        {"print(compilestring(\"return x();\", \"inner\")());", "inner:main"},
        {"local f = @() x();\nprint(f());", "test:main"},
    };
    for (const PrintCase& c : cases)
        ExpectPrinted(c, kWho);
}

} // namespace
