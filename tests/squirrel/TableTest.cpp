// Tables keep Squirrel 3.0's layout through inserts, deletes, regrowth and rebuilds, hold their keys and
// values with exact reference counts while they rebuild, and find a key made by joining text and numbers in
// the slot of the equal literal.
#include "squirrel/SquirrelRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Walks print the count, a digest of every key and value in walk order, and the first keys; the expected
// lines are what the interpreter printed before table nodes kept their keys' hashes.
const char* const kWalkOrder = R"(
function code(k) {
    local s = typeof k == "string" ? k : typeof k + ":" + k;
    local h = 0;
    foreach (c in s) h = (h * 31 + c) & 0x3fffffff;
    return h;
}
function walk(t) {
    local h = 7, n = 0, first = "";
    foreach (k, v in t) {
        h = (h * 131 + code(k) + v) & 0x3fffffff;
        if (n < 12) first += k + ",";
        n++;
    }
    return n + " " + h + " " + first;
}
local t = {};
local objs = [];
for (local i = 0; i < 3000; i++) {
    t["k" + i] <- i;
    if (i % 3 == 0) t[i * 7] <- i;
    if (i % 5 == 0) t[i + 0.5] <- i;

}
print(walk(t) + "\n");
for (local i = 0; i < 3000; i += 2) delete t["k" + i];
for (local i = 0; i < 3000; i += 3) delete t[i * 7];

print(walk(t) + "\n");
for (local i = 0; i < 2990; i++) if (("k" + i) in t) delete t["k" + i];
print(walk(t) + "\n");
for (local i = 0; i < 500; i++) t[i + "z"] <- i;
t[true] <- 1;
t[-2147483647 - 1] <- 2;
print(walk(t) + "\n");
t.clear();
for (local i = 0; i < 40; i++) t["c" + (i * 37 % 40)] <- i;
print(walk(t) + "\n");
)";

// Keys added inside a foreach rebuild the table under the walk, many times over.
const char* const kGrowDuringWalk = R"(
local t = {};
for (local i = 0; i < 6; i++) t["g" + i] <- i;
local seen = "", added = 0;
foreach (k, v in t) {
    seen += k + " ";
    if (added < 200) { for (local j = 0; j < 20; j++) t["n" + added + "_" + j] <- j; added++; }
}
local missing = 0;
for (local a = 0; a < added; a++) for (local j = 0; j < 20; j++) if (t["n" + a + "_" + j] != j) missing++;
print(seen.len() + " " + t.len() + " " + missing + " " + seen.slice(0, 60));
)";

// Instance keys and cyclic values dropped while the table shrinks and rebuilds; weak values die with the
// collector's pass, and nothing the table held outlives its clear.
const char* const kWeakAndCollected = R"(
class Box { n = 0; constructor(x) { n = x; } }
local t = {}, weaks = [], kept = [];
for (local i = 0; i < 400; i++) {
    local key = Box(i);
    local val = { self = null, n = i };
    val.self = val; // a cycle only the collector frees
    t[key] <- val;
    weaks.append(key.weakref());
    if (i % 4 == 0) kept.append(key);
    t["s" + i] <- val.weakref();
}
local keys = [];
foreach (k, v in t) if (typeof k == "instance" && k.n % 4 != 0) keys.append(k);
foreach (k in keys) delete t[k];
keys = null;
local alive = 0;
foreach (w in weaks) if (w != null) alive++;
collectgarbage();
local strongVals = 0, deadWeak = 0;
foreach (k, v in t) {
    if (typeof k == "instance") strongVals += v.n == k.n ? 1 : 0;
    else if (v == null) deadWeak++;
}
t.clear();
kept = null;
local afterClear = 0;
foreach (w in weaks) if (w != null) afterClear++;
print(alive + " " + strongVals + " " + deadWeak + " " + t.len() + " " + afterClear + " " + collectgarbage());
)";

struct JoinCase
{
    const char* joined;  // an expression that joins text and a number
    const char* literal; // the same text as a literal
};

const JoinCase kJoins[] = {
    {"\"ab\" + \"cd\"", "\"abcd\""},
    {"\"\" + \"\"", "\"\""},
    {"\"k\" + (-2147483647 - 1)", "\"k-2147483648\""},
    {"(-2147483647 - 1) + \"k\"", "\"-2147483648k\""},
    {"\"m\" + 2147483647", "\"m2147483647\""},
    {"2147483647 + \"m\"", "\"2147483647m\""},
    {"\"k\" + 0", "\"k0\""},
    {"0 + \"\"", "\"0\""},
    {"\"\" + 7", "\"7\""},
    {"\"n\" + -17", "\"n-17\""},
    {"-17 + \"n\"", "\"-17n\""},
    {"\"k\" + 999999", "\"k999999\""},
    {"1000000 + \"k\"", "\"1000000k\""},
    {"\"f\" + 1.5", "\"f1.5\""},
    {"-0.25 + \"f\"", "\"-0.25f\""},
    {"\"e\" + 1e20", "\"e1e+20\""},
    {"\"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\" + 12345",
     "\"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz12345\""},
};
} // namespace

TEST(Table, WalkOrderSurvivesInsertsDeletesAndRegrowth)
{
    const SquirrelRun run = RunSquirrel(kWalkOrder);
    ASSERT_TRUE(run.ran) << run.error;
    EXPECT_EQ("4600 183453447 0,5.5,10.5,15.5,16401,8211,20.5,21,25.5,30.5,35.5,16422,\n"
              "2100 592113033 5.5,10.5,15.5,20.5,25.5,30.5,35.5,40.5,45.5,50.5,55.5,60.5,\n"
              "605 22383066 0.5,2050.5,5.5,2055.5,10.5,2060.5,15.5,2065.5,20.5,2070.5,25.5,2075.5,\n"
              "1107 474216153 0.5,true,2050.5,315z,5.5,454z,2055.5,10.5,2060.5,15.5,2065.5,339z,\n"
              "40 241563155 c9,c8,c1,c0,c3,c2,c5,c4,c7,c6,c28,c29,\n",
              run.output);
}

TEST(Table, KeysAddedDuringAWalkAreAllThere)
{
    const SquirrelRun run = RunSquirrel(kGrowDuringWalk);
    ASSERT_TRUE(run.ran) << run.error;
    EXPECT_EQ("27034 4006 0 g4 n0_19 n0_5 n2_19 n3_15 n3_16 n5_12 n2_9 n2_8 n2_7 n2_6 n2", run.output);
}

TEST(Table, RebuildsKeepReferencesExact)
{
    const SquirrelRun run = RunSquirrel(kWeakAndCollected);
    ASSERT_TRUE(run.ran) << run.error;
    EXPECT_EQ("100 100 300 0 0 100", run.output);
}

TEST(Table, JoinedKeysFindTheSlotOfTheEqualLiteral)
{
    for (const JoinCase& c : kJoins)
    {
        // filler keys before and after make the table rebuild between the two stores
        const std::string source = std::string("local t = {};\n") + "t[" + c.literal + "] <- 1;\n" +
                                   "for (local i = 0; i < 100; i++) t[\"fill\" + i] <- i;\n" + "t[" +
                                   c.joined + "] <- 2;\n" + "print(t.len() + \" \" + t[" + c.literal +
                                   "] + \" \" + (" + c.joined + " == " + c.literal + "));";
        const SquirrelRun run = RunSquirrel(source);
        ASSERT_TRUE(run.ran) << c.joined << ": " << run.error;
        EXPECT_EQ("101 2 true", run.output) << c.joined;
    }
}
