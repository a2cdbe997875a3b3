// The interpreter's fast paths (integer and float arithmetic, compare-and-jump, calls, returns with open
// outers, generators) against what Squirrel 3.0 gives: each script runs every edge of one path and prints
// what it saw, errors included.
#include "SquirrelRunner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

// One script and the exact text it must print. The name is also the test's parameter name and its
// printed form, so it must hold only letters, digits and underscores and differ from every other
// case's name, or Google Test refuses the instantiation when the tests start.
struct ScriptCase
{
    // Shown in failure messages through PrintTo and appended to the test name by the generator at
    // the end of the file, as in
    // InterpreterPaths.PrintWhatSquirrel30Prints/IntegerArithmeticWrapsAt32Bits.
    const char* name;
    // Script text run as one compilation unit; each line ends in a newline so the compiler's line
    // numbers match those the debug hook case prints.
    const char* source;
    // Everything the script prints, joined with no separators added. Spaces, including a trailing
    // one left by the last print, are part of the comparison.
    const char* output;
};

// Google Test finds this overload by argument-dependent lookup because it sits in the same
// namespace as ScriptCase. Without it, a failure would print the struct as raw bytes instead of
// the case's name.
void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state of its own; every test instance gets one ScriptCase through GetParam and runs it
// in isolation.
class InterpreterPaths : public testing::TestWithParam<ScriptCase>
{
};

// Runs one table entry and holds it to the recorded output: it must compile, run to its end and
// print exactly the expected text.
TEST_P(InterpreterPaths, PrintWhatSquirrel30Prints)
{
    // A reference into kCases, which lives for the whole program, so no copy of the strings is
    // needed.
    const ScriptCase& c = GetParam();
    // All that is checked afterwards comes from the returned value: the compiled and ran flags,
    // the error text and the printed output.
    SquirrelRun run = RunSquirrel(c.source);
    // A failed compile stops the case here, since there is no output to compare; the compiler's
    // error is shown with the failure.
    ASSERT_TRUE(run.compiled) << run.error;
    // An expectation rather than an assertion, so the output comparison below still runs and shows
    // what was printed beside the expected text when the run raised an error.
    EXPECT_TRUE(run.ran) << run.error;
    // Compares the whole string, so one changed value, a lost space or an extra line fails the
    // case.
    EXPECT_EQ(c.output, run.output);
}

// Expected outputs follow from 32-bit integers and truncating division. For example, 46341 * 46341
// is 2147488281, which less 2^32 prints -2147479015; 65536 * 65536 wraps to 0; -7 % 3 gives -1 and
// -7 / 2 gives -3; -16 >>> 28 is 0xFFFFFFF0 shifted, giving 15. Sums check loop counts: the
// generator's 499500 is 0 through 999, nested(300) gives 10 * 44850 + 300 = 448800, tail(5000, 0)
// gives 5000 * 5001 / 2 = 12502500, and each counter(i) called twice returns i + 2, so 1000 of
// them add to 499500 + 2000 = 501500.
const ScriptCase kCases[] = {
    {"IntegerArithmeticWrapsAt32Bits",
     "local big = 2147483647, small = -2147483647 - 1, one = 1, two = 2;\n"
     "local r = [big + 1, small - 1, big * 2, small * -1, big + big, small + small, big + one, small - one, "
     "big * two, -small];\n"
     "local i = big; i++; r.append(i);\n"
     "local j = small; j--; r.append(j);\n"
     "local k = big; k += 1; r.append(k);\n"
     "local m = small; m -= 1; r.append(m);\n"
     "r.append(++big); r.append(--small);\n"
     "r.append(65536 * (one * 65536));\n"
     "r.append(46341 * 46341);\n"
     "foreach (v in r) print(v + \" \");\n",
     "-2147483648 2147483647 -2 -2147483648 -2 0 -2147483648 2147483647 -2 -2147483648 -2147483648 "
     "2147483647 -2147483648 2147483647 -2147483648 2147483647 0 -2147479015 "},
    {"IntegersAndFloatsMix",
     "local a = 3, f = 0.5, n = -7;\n"
     "local r = [a + f, f + a, a * f, a - f, f - a, a / 2, a / 2.0, a % 2, n % 3, n / 2, 7.5 % 2, a + 0.25, "
     "0.25 + a, f * f, a * 1.0];\n"
     "foreach (v in r) print(typeof v + \":\" + v + \" \");\n"
     "local x = 1.0; x++; print(typeof x + \":\" + x + \" \");\n"
     "local y = 2; y += 0.5; print(typeof y + \":\" + y);\n",
     "float:3.5 float:3.5 float:1.5 float:2.5 float:-2.5 integer:1 float:1.5 integer:1 integer:-1 integer:-3 "
     "float:1.5 float:3.25 float:3.25 float:0.25 float:3 float:2 float:2.5"},
    {"DivisionAndModuloByZeroFail",
     "local a = 7, zero = 0, fz = 0.0;\n"
     "local tries = [\n"
     "    function() { return a / zero; }, function() { return a % zero; },\n"
     "    function() { return a / 0; }, function() { return a % 0; },\n"
     "    function() { return 7.0 / zero; }, function() { return a / fz; },\n"
     "    function() { return zero / a; }];\n"
     "foreach (t in tries) { try { print(t() + \" \"); } catch (e) { print(\"[\" + e + \"] \"); } }\n",
     "[division by zero] [modulo by zero] [division by zero] [modulo by zero] inf inf 0 "},
    {"ComparisonsOrderOrFail",
     "local n = null, one = 1, s = \"a\", t = \"b\", f = 1.5;\n"
     "local tries = [\n"
     "    function() { return one < f; }, function() { return f > one; }, function() { return s < t; },\n"
     "    function() { return one <= 1; }, function() { return one >= 2; }, function() { return one <=> f; "
     "},\n"
     "    function() { return s <=> t; }, function() { return n < one; }, function() { return s < one; },\n"
     "    function() { return one > s; }, function() { return n <=> one; }, function() { return n >= n; },\n"
     "    function() { if (n < one) return \"jumped\"; return \"fell\"; },\n"
     "    function() { if (s > 1) return \"jumped\"; return \"fell\"; },\n"
     "    function() { if (one < 2) return \"jumped\"; return \"fell\"; },\n"
     "    function() { if (one > 2.5) return \"jumped\"; return \"fell\"; },\n"
     "    function() { while (f < one) return \"looped\"; return \"done\"; }];\n"
     "foreach (t in tries) { try { print(t() + \" \"); } catch (e) { print(\"[\" + e + \"] \"); } }\n",
     "true true true true false -1 -1 true [comparison between 'a' and '1'] [comparison between '1' and 'a'] "
     "-1 true jumped [comparison between 'a' and '1'] jumped fell done "},
    {"BitwiseOperatorsEachDoTheirOwn",
     "local a = 13, b = 7, neg = -16, f = 1.5, thirtyone = 31, two = 2, big = 28;\n"
     "local r = [a & b, a | b, a ^ b, a & 7, a | 7, a ^ 7, 1 << thirtyone, neg >> two, neg >>> big, neg >> "
     "2, neg >>> 28, 1 << 31, a / b, a % b, a / 2, a % 5];\n"
     "foreach (v in r) print(v + \" \");\n"
     "foreach (t in [function() { return f & 1; }, function() { return a << f; }, function() { return ~f; }, "
     "function() { return \"x\" | 1; }])\n"
     "    { try { print(t() + \" \"); } catch (e) { print(\"[\" + e + \"] \"); } }\n",
     "5 15 10 5 15 10 -2147483648 -4 15 -4 15 -2147483648 1 6 6 3 [bitwise op between 'float' and 'integer'] "
     "[bitwise op between 'integer' and 'float'] [attempt to perform a bitwise op on a float] [bitwise op "
     "between 'string' and 'integer'] "},
    {"EqualityJumpsAgreeWithValues",
     "local vals = [null, 0, 1, 1.0, \"1\", \"a\", true, false, [], {}];\n"
     "local out = \"\";\n"
     "foreach (x in vals) foreach (y in vals) { if (x == y) out += \"1\"; else out += \"0\"; if (x != y) out "
     "+= \"n\"; else out += \"e\"; }\n"
     "print(out + \" \");\n"
     "local one = 1;\n"
     "if (one == 1) print(\"k1 \"); if (one != 1) print(\"k2 \"); if (one == null) print(\"k3 \"); if (\"a\" "
     "== \"a\") print(\"k4 \");\n",
     "1e0n0n0n0n0n0n0n0n0n0n1e0n0n0n0n0n0n0n0n0n0n1e1e0n0n0n0n0n0n0n0n1e1e0n0n0n0n0n0n0n0n0n0n1e0n0n0n0n0n0n0"
     "n0n0n0n1e0n0n0n0n0n0n0n0n0n0n1e0n0n0n0n0n0n0n0n0n0n1e0n0n0n0n0n0n0n0n0n0n1e0n0n0n0n0n0n0n0n0n0n1e k1 "
     "k4 "},
    {"GeneratorsResumeWithOuters",
     "function make(limit) {\n"
     "    local seen = 0;\n"
     "    local gen = (function() { for (local i = 0; i < limit; i++) { seen += i; yield seen; } return -1; "
     "})();\n"
     "    return [gen, function() { return seen; }];\n"
     "}\n"
     "local pair = make(1000), last = null, count = 0;\n"
     "foreach (v in pair[0]) { last = v; count++; }\n"
     "print(count + \" \" + last + \" \" + pair[1]() + \" \");\n"
     "local again = make(5), got = [];\n"
     "for (local k = 0; k < 7; k++) { try { got.append(resume again[0]); } catch (e) { got.append(\"[\" + e "
     "+ \"]\"); } }\n"
     "foreach (g in got) print(g + \" \");\n"
     "function counters(n) { for (local i = 0; i < n; i++) { local j = i; yield function() { return j * 10; "
     "}; } }\n"
     "foreach (f in counters(5)) print(f() + \" \");\n"
     "function nested(n) { foreach (v in counters(n)) yield v() + 1; }\n"
     "local total = 0; foreach (v in nested(300)) total += v; print(total + \" \");\n"
     "function withTrap(n) { for (local i = 0; i < n; i++) { try { if (i % 3 == 2) throw i; yield i; } catch "
     "(e) { yield \"c\" + e; } } }\n"
     "foreach (v in withTrap(7)) print(v + \" \");\n",
     "1000 499500 499500 0 1 3 6 10 -1 [resuming dead generator] 0 10 20 30 40 448800 0 1 c2 3 4 c5 6 "},
    {"ClosuresKeepWhatTheyCaptured",
     "local fs = [];\n"
     "for (local i = 0; i < 4; i++) fs.append(function() { return i; });\n"
     "for (local i = 0; i < 4; i++) { local j = i; fs.append(function() { return j; }); }\n"
     "foreach (k, v in [\"a\", \"b\"]) fs.append(function() { return k + v; });\n"
     "foreach (f in fs) print(f() + \" \");\n"
     "local keep = null;\n"
     "function f(x) { local n = x * 2; keep = function() { n += 1; return n; }; return n; }\n"
     "print(f(5) + \" \" + keep() + \" \" + keep() + \" \");\n"
     "function g(x) { local a = x, b = x + 1; keep = function() { return a + b; }; return b; }\n"
     "print(g(1) + \" \" + keep() + \" \");\n"
     "function counter(start) { local n = start; return function() { n += 1; return n; }; }\n"
     "local total = 0;\n"
     "for (local i = 0; i < 1000; i++) { local next = counter(i); next(); total += next(); }\n"
     "print(total + \" \");\n"
     "function shared() { local v = 0; return [function() { v++; return v; }, function() { return v; }]; }\n"
     "local p = shared(); p[0](); p[0](); print(p[1]() + \" \");\n",
     "4 4 4 4 0 1 2 3 1b 1b 10 11 12 2 3 501500 2 "},
    {"RecursionStopsAtTheStackLimit",
     "function down(n) { return n == 0 ? 0 : 1 + down(n - 1); }\n"
     "print(down(150) + \" \");\n"
     "local depth = 0;\n"
     "function dive() { depth++; dive(); }\n"
     "try { dive(); } catch (e) { print(e + \" \"); }\n"
     "print((depth > 50) + \" \");\n"
     "local depth2 = 0;\n"
     "function diveOuter(n) { depth2++; local f = function() { return n; }; return diveOuter(n + 1) + f(); "
     "}\n"
     "try { diveOuter(0); } catch (e) { print(e + \" \"); }\n"
     "print((depth2 > 30) + \" \" + down(100) + \" \");\n"
     "function tail(n, acc) { if (n == 0) return acc; return tail(n - 1, acc + n); }\n"
     "print(tail(5000, 0));\n",
     "150 stack overflow true stack overflow true 100 12502500"},
    {"RecursionGrowsTheStackToAMillionSlots",
     "function d(n) { return n == 0 ? 0 : 1 + d(n - 1); }\n"
     "print(d(20000) + \" \" + newthread(d).call(5000) + \" \");\n"
     "function g(n) { yield d(n); }\n"
     "print(resume g(30000) + \" \");\n"
     "local depth = 0;\n"
     "function dive() { depth++; dive(); }\n"
     "try { dive(); } catch (e) print(e + \" \" + (depth > 200000) + \" \" + (depth < 1048576) + \" \");\n"
     "depth = 0;\n"
     "print(newthread(function() { try { dive(); } catch (e) return e; }).call() + \" \" + (depth > "
     "200000));\n",
     "20000 5000 30000 stack overflow true true stack overflow true"},
    {"NativeCallsNestAHundredDeepPerThread",
     "local depth = 0;\n"
     "function r(n) { depth = n; return [1].map(function(v) { return r(n + 1); }); }\n"
     "try { r(0); } catch (e) print(depth + \" \" + e + \" \");\n"
     "depth = 0;\n"
     "print(newthread(function() { try { r(0); } catch (e) return depth + \" \" + e; }).call() + \" \");\n"
     "function s(n) { depth = n; return [2, 1].sort(function(a, b) { s(n + 1); return a <=> b; }); }\n"
     "try { s(0); } catch (e) print(depth + \" \" + e);\n",
     "49 Native stack overflow 49 Native stack overflow 49 Native stack overflow"},
    // each thread a call makes nests its own loop: the hundred per thread is never reached, the two hundred
    // across threads is
    {"NativeCallsNestTwoHundredDeepAcrossThreads",
     "local depth = 0;\n"
     "function nest(n) { depth = n; return newthread(nest).call(n + 1); }\n"
     "try { nest(0); } catch (e) print(depth + \" \" + e);\n",
     "99 Native stack overflow"},
    {"ForeachKeyAndValueStartNull",
     "local seen = [];\n"
     "class It { function _nexti(i) { seen.append(getstackinfos(2).locals); return null; } }\n"
     "function f() { foreach (k, v in [\"a\", \"b\"]) {} foreach (k, v in It()) {} }\n"
     "function g() { foreach (v in {x = 1}) {} foreach (v in It()) {} }\n"
     "f(); g();\n"
     "print(typeof seen[0].k + \" \" + typeof seen[0].v + \" \" + typeof seen[1].v);\n",
     "null null null"},
    {"MethodCallsFindTheirKeys",
     "class A { v = 1; function get(x) { return x + v; } }\n"
     "local a = A(), name = \"get\";\n"
     "local t = { get = function(x) { return x * 2; } };\n"
     "local d = { get = function(x) { return x - 1; } };\n"
     "local u = {}; u.setdelegate(d);\n"
     "print(a.get(1) + \" \" + a[name](1) + \" \" + t.get(3) + \" \" + t[name](3) + \" \" + u.get(5) + \" \" "
     "+ u[name](5) + \" \");\n"
     "foreach (f in [function() { return t.nothere(); }, function() { return t[\"no\" + \"pe\"](); }, "
     "function() { return a.missing(); }, function() { local n = null; return n.get(); }])\n"
     "    { try { print(f() + \" \"); } catch (e) { print(\"[\" + e + \"] \"); } }\n"
     "local big = 100000, neg = -70000, minus = -1;\n"
     "print((big + neg + minus) + \" \" + neg + \" \" + (-2147483647 - 1));\n",
     "2 2 6 6 4 4 [the index 'nothere' does not exist] [the index 'nope' does not exist] [the index "
     "'missing' does not exist] [the index 'get' does not exist] 29999 -70000 -2147483648"},
    {"DebugHookSeesEveryLineCallAndReturn",
     "local events = [];\n"
     "setdebughook(function(type, src, line, fn) { if (src == \"dbg\") events.append(type.tochar() + line + "
     "(fn ? fn : \"\")); });\n"
     "enabledebuginfo(true);\n"
     "local code = compilestring(\"local s = 0\\nfunction add(a, b) {\\n  return a + b\\n}\\nfor (local i = "
     "0; i < 3; i++) {\\n  s = add(s, i * 2)\\n  s += 1\\n}\\nfunction mk(n) {\\n  local m = n\\n  return "
     "function() { return m }\\n}\\nfunction last(n) {\\n  return add(n, 1)\\n}\\nreturn last(s) + "
     "mk(4)()\", \"dbg\");\n"
     "enabledebuginfo(false);\n"
     "local result = code();\n"
     "setdebughook(null);\n"
     "local text = \"\";\n"
     "foreach (e in events) text += e + \" \";\n"
     "print(result + \" | \" + text);\n",
     "14 | c1main l1main l2main l5main l6main c3add l3add r4add l7main l6main c3add l3add r4add l7main "
     "l6main c3add l3add r4add l7main l9main l13main l16main c14last l14last c3add l3add r4add r15last c10mk "
     "l10mk l11mk r12mk c11 l11 r11 r16main "},
    {"CountingLoopsTestTheirBounds",
     "local out = [];\n"
     "local fb = 3.5, sb = \"x\", nb = null, three = 3;\n"
     "for (local i = 0; i < three; i++) out.append(i);\n"
     "for (local i = 0; i < 3; i += 1) out.append(\"k\" + i);\n"
     "for (local i = 0; i < fb; i++) out.append(\"f\" + i);\n"
     "for (local i = 2147483645; i < 2147483647; i++) out.append(i);\n"
     "for (local i = 5; i > 2; i--) out.append(\"d\" + i);\n"
     "local w = 2147483647; w++; if (w < 0) out.append(\"wrapped \" + w);\n"
     "local v = -2147483647 - 1; v--; if (v < 0) out.append(\"neg\"); else out.append(\"wrapped \" + v);\n"
     "local self = 0; for (local i = 0; i < i + 2 && self < 4; i++) self++; out.append(\"self\" + self);\n"
     "local j = 0; while (j < 4) { j++; } out.append(\"j\" + j);\n"
     "local n = 0; do { n++; } while (n < 5); out.append(\"n\" + n);\n"
     "foreach (f in [function() { for (local i = 0; i < sb; i++) {} }, function() { for (local i = 0; i < "
     "nb; i++) out.append(\"nb\" + i); return \"null bound\"; }])\n"
     "    { try { out.append(f()); } catch (e) { out.append(\"[\" + e + \"]\"); } }\n"
     "foreach (f in [function() { local b = 3; for (local i = 0; i < b; i++) if (i == 1) b = \"x\"; },\n"
     "               function() { local b = 3, c = 0; for (local i = 0; i < b; i++) { c++; if (i == 0) b = "
     "2.5; } return \"c\" + c; }])\n"
     "    { try { out.append(f()); } catch (e) { out.append(\"[\" + e + \"]\"); } }\n"
     "local fl = 0.5; for (; fl < 3; fl++) out.append(\"fl\" + fl);\n"
     "foreach (o in out) print(o + \" \");\n",
     "0 1 2 k0 k1 k2 f0 f1 f2 f3 2147483645 2147483646 d5 d4 d3 wrapped -2147483648 wrapped 2147483647 self4 "
     "j4 n5 [comparison between '0' and 'x'] null bound [comparison between '2' and 'x'] c3 fl0.5 fl1.5 "
     "fl2.5 "},
};

INSTANTIATE_TEST_SUITE_P(Squirrel, InterpreterPaths, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScriptCase>& info)
                         { return std::string(info.param.name); });

} // namespace
