// Closures, the variables they capture and generators, as they are made, reused, copied and collected in
// bulk: each script computes a number that any stale captured value, lost default or misplaced frame would
// change.
#include <gtest/gtest.h>

#include <squirrel.h>

#include <cstring>
#include <string>

namespace
{
// One script run: name becomes the generated test's suffix, so each must be unique and made only
// of letters, digits and underscores; source is compiled and called with the root table as 'this',
// and the integer it returns must equal expected.
struct ScriptCase
{
    const char* name;
    const char* source; // returns an integer
    SQInteger expected;
};

// Each case gets its own VM, opened with an initial stack of 1024 slots in SetUp and closed in
// TearDown, so garbage, weak references and blocks left by one script cannot reach the next.
class ClosureLifetime : public testing::TestWithParam<ScriptCase>
{
protected:
    void SetUp() override { v = sq_open(1024); }
    void TearDown() override { sq_close(v); }
    // The script's integer result, or -1 with the error in 'error'.
    SQInteger Evaluate(const char* source, std::string& error)
    {
        // Stays -1 on a compile or run failure, which is what both failure paths return.
        SQInteger result = -1;
        // Compiled with raiseerror off, so no compiler error handler runs; on success the new
        // closure sits on top of the stack.
        if (SQ_FAILED(sq_compilebuffer(v, source, SQInteger(strlen(source)), "test.nut", SQFalse)))
        {
            error = "does not compile";
            return result;
        }
        // The root table is the call's only argument, its 'this', hence the count 1 passed to
        // sq_call.
        sq_pushroottable(v);
        // With retval true the script's return value is pushed above the closure; raiseerror false
        // keeps the VM's error handler out of it, so the message is taken from the last error
        // instead.
        if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)))
        {
            // Reads the result and drops it, leaving the closure for the final pop.
            sq_getinteger(v, -1, &result);
            sq_pop(v, 1);
        }
        else
        {
            // Pushes the error object; a thrown non-string makes sq_getstring fail and leaves the
            // placeholder text in place.
            sq_getlasterror(v);
            const SQChar* text = "(not a string)";
            sq_getstring(v, -1, &text);
            error = text;
            sq_pop(v, 1);
        }
        // Pops the compiled closure on both paths, so the stack ends as it began.
        sq_pop(v, 1);
        return result;
    }
    HSQUIRRELVM v = nullptr;
};

TEST_P(ClosureLifetime, ScriptComputesItsNumber)
{
    std::string error;
    // The captured error text is attached so a failing case shows why the script stopped instead
    // of only -1.
    EXPECT_EQ(Evaluate(GetParam().source, error), GetParam().expected) << error;
}

// Each expected value is worked out in C++ from the script's arithmetic. For the clone case: a()
// adds the default 5 to the shared n (5), b() makes 10, b(1) makes 11, the last a() makes 16, so
// 16 * 100 plus the kept default 5 gives 1605. For the shared-local case each pair calls p[0]
// twice, n is 2, p[1] returns 200, and 50 pairs sum to 10000. The knot case adds 1000000 only when
// collectgarbage reports at least 400 freed objects, twice the 200 knots made.
const ScriptCase kCases[] = {
    // every shape in turn, so each closure takes a block another shape gave back
    {"OutersAndDefaultsOfMixedShapesKeepTheirOwnValues",
     "function make(a, b) {"
     "  local c = a * 10;"
     "  switch (b % 3) {"
     "  case 0: return function(x = 7) { return a + x; };"
     "  case 1: return function(x = 1, y = 2, z = 3) { return a + c + x * 100 + y * 1000 + z * 10000; };"
     "  default: return function() { return a + b + c; };"
     "  }"
     "}"
     "local total = 0;"
     "for (local i = 0; i < 300; i++) total += make(i, i)();"
     "return total;",
     // i%3==0: i + 7; i%3==1: 11i + 32100; i%3==2: 12i
     (0 + 297) * 100 / 2 + 7 * 100 + 11 * ((1 + 298) * 100 / 2) + 32100 * 100 + 12 * ((2 + 299) * 100 / 2)},
    {"ClosuresOfOneFrameShareEachCapturedLocal",
     "function pair() {"
     "  local n = 0;"
     "  return [function() { n += 1; return n; }, function() { return n * 100; }];"
     "}"
     "local total = 0;"
     "for (local i = 0; i < 50; i++) { local p = pair(); p[0](); p[0](); total += p[1](); }"
     "return total;",
     50 * 200},
    {"ANestedClosureReachesTheOuterOfItsEnclosingClosure",
     "function outer(k) {"
     "  local hits = k;"
     "  return function() { return function() { hits += 1; return hits; }; };"
     "}"
     "local total = 0;"
     "for (local i = 0; i < 40; i++) { local mid = outer(i); mid()(); total += mid()(); }"
     "return total;",
     (0 + 39) * 40 / 2 + 2 * 40},
    {"AFreshOuterDoesNotSeeTheValueOfOneBeforeIt",
     "function box(v) { local x = v; return function() { return x; }; }"
     "local total = 0;"
     "for (local i = 0; i < 100; i++) { local f = box(i % 2 ? null : i); if (f() == null) total += 1000; "
     "else total += f(); }"
     "return total;",
     50 * 1000 + (0 + 98) * 50 / 2},
    {"ACloneSharesTheCapturedLocalAndKeepsTheDefaults",
     "function counter() { local n = 0; return function(step = 5) { n += step; return n; }; }"
     "local a = counter();"
     "local b = a.bindenv(this);"
     "a(); b(); b(1);"
     "return a() * 100 + a.getinfos().defparams[0];",
     1605},
    {"ClosuresInCyclesAreCollectedAndTheirBlocksServeNewOnes",
     "function knot(v) { local self = null; self = function() { return self ? v : -1; }; return self; }"
     "for (local i = 0; i < 200; i++) knot(i);"
     "local freed = collectgarbage();"
     "local total = 0;"
     "for (local i = 0; i < 200; i++) total += knot(i)();"
     "return (freed >= 400 ? 1000000 : 0) + total;",
     1000000 + 199 * 200 / 2},
    {"GeneratorsKeepTheirLocalsAndTrapsBetweenSteps",
     "function gen(n) {"
     "  local sum = 0;"
     "  for (local i = 0; i < n; i++) {"
     "    try { if (i % 3 == 2) throw i; sum += i; yield sum; }"
     "    catch (e) { yield -e; }"
     "  }"
     "  return 1000;"
     "}"
     "local total = 0, steps = 0;"
     "foreach (k, v in gen(9)) { total += v; steps += k; }"
     "return total * 100 + steps;",
     // yields 0, 1, -2, 4, 8, -5, 14, 21, -8
     (0 + 1 - 2 + 4 + 8 - 5 + 14 + 21 - 8) * 100 + 36},
    // A frame whose caller keeps no register for its function (one a native entered, a constructor's) holds
    // the callee of its tail call while the callee runs, and lets go of it when the native's loop ends.
    {"ATailCalleeLivesWhileItRunsAndGoesWithItsLoop",
     "local w = null;"
     "function make() { local g = function() { return w.ref() ? 7 : 0; }; w = g.weakref(); return g; }"
     "function viaRoot() { return make()(); }"
     "class K { constructor() { return make()(); } }"
     "function viaConstructor() { K(); return 3; }"
     "local a = viaRoot.call(this);"
     "local aGone = w.ref() == null ? 10 : 0;"
     "local b = [1].map(@(v) viaConstructor())[0];"
     "local bGone = w.ref() == null ? 100 : 0;"
     "return a + aGone + b + bGone;",
     7 + 10 + 3 + 100},
    {"ManyGeneratorsRunSideBySide",
     "function count(from) { for (local i = from; ; i++) yield i; }"
     "local gens = [];"
     "for (local i = 0; i < 20; i++) gens.append(count(i * 100));"
     "local total = 0;"
     "for (local round = 0; round < 3; round++) foreach (g in gens) total += resume g;"
     "return total;",
     3 * (0 + 1900) * 20 / 2 + 20 * (0 + 1 + 2)},
};

// The name generator returns each case's name unchanged, so gtest refuses duplicates or names with
// other characters when the suite is registered.
INSTANTIATE_TEST_SUITE_P(Scripts, ClosureLifetime, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });
} // namespace
