// Natives made from rows: `this` and every argument read by the function's
// parameter types, optional arguments, results of every kind, natives that
// take the VM, classes with their own getter, globals and service calls.
#include "ScriptTestFixture.h"

#include "core/Vec3.h"
#include "script/MathScriptAPI.h"
#include "script/ScriptFixedAnswer.h"
#include "script/ScriptMethodRow.h"

#include <string>
#include <vector>

namespace
{
struct Tally
{
    int total = 0;
    const char* label = nullptr;

    int Add(int n) { return total += n; }
    float Half() const { return float(total) / 2.0f; }
    const char* Label() const { return label; }
};

// A gauge is refused by its own getter once it is no longer alive.
struct Gauge
{
    bool alive = true;
    float level = 0.0f;
};
Gauge* CheckedGauge(HSQUIRRELVM vm, SQInteger index);

struct Service
{
    int calls = 0;
    int Call(int n) { return calls += n; }
};
Service g_service;
Service& TheService()
{
    return g_service;
}
} // namespace

PENDREL_SCRIPT_CLASS(Tally, "Tally");
PENDREL_SCRIPT_CLASS(Gauge, "Gauge");
PENDREL_SCRIPT_FETCH(Gauge, CheckedGauge);

namespace
{
Gauge* CheckedGauge(HSQUIRRELVM vm, SQInteger index)
{
    Gauge* gauge = ScriptCheckInstance<Gauge>(vm, index, "Gauge");
    if (gauge && !gauge->alive)
    {
        sq_throwerror(vm, "the gauge is gone");
        return nullptr;
    }
    return gauge;
}

int AddTwice(Tally& tally, int n)
{
    return tally.Add(2 * n);
}
int AddOptional(Tally& tally, ScriptOptional<int, 5> n)
{
    return tally.Add(n);
}
bool Negated(const Tally&, ScriptOr<bool, true> flag)
{
    return !flag;
}
std::vector<Vec3> Points(const Tally& tally, int count)
{
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i)
        points.push_back(Vec3(float(tally.total), float(i), 0.0f));
    return points;
}
void WriteInto(const Tally& tally, Vec3& out)
{
    out = Vec3(float(tally.total), 1.0f, 2.0f);
}
SQInteger Refuse(HSQUIRRELVM vm, Tally& tally, int limit)
{
    if (tally.total > limit)
        return sq_throwerror(vm, "over the limit");
    return ScriptReturnInt(vm, limit - tally.total);
}
void Fill(Gauge& gauge, float level)
{
    gauge.level = level;
}
float LevelOf(Tally&, Gauge& gauge)
{
    return gauge.level;
}
void Kill(Gauge& gauge)
{
    gauge.alive = false;
}
int Sum(int a, int b)
{
    return a + b;
}

// One name with an answer per owner, as the folders' tables have them.
constexpr char kFixedText[] = "fixed";
constexpr ScriptFixedAnswer kFixedAnswers[] = {
    {"Tally", "Step", ScriptAnswerNothing, "xn"},
    {"Gauge", "Step", ScriptAnswer<true>, nullptr},
    {nullptr, "Step", ScriptAnswer<7>, nullptr},
    {nullptr, "Name", ScriptAnswer<kFixedText>, nullptr},
};
constexpr ScriptMethodRow kTallyStep[] = {ScriptFixedAnswerRow(kFixedAnswers, "Tally", "Step")};
constexpr ScriptMethodRow kGaugeStep[] = {ScriptFixedAnswerRow(kFixedAnswers, "Gauge", "Step")};
constexpr ScriptMethodRow kFixedGlobals[] = {
    ScriptFixedAnswerRow(kFixedAnswers, nullptr, "Name"),
    ScriptFixedAnswerRow(kFixedAnswers, nullptr, "Step"),
    {"SumQuietly", ScriptFunctionCommand<Sum>, ".ii"},
    ScriptTypedFunction<Sum>("TypedSum"),
    ScriptTypedServiceCall<TheService, &Service::Call>("TypedCallService"),
};

class ScriptMethodRowTest : public ScriptTest
{
protected:
    void Register(HSQUIRRELVM vm) override
    {
        g_service = Service();
        ScriptTest::Register(vm);
        RegisterMathScriptAPI(vm);
        static const ScriptMethodRow kTally[] = {
            {"Add", ScriptMethod<&Tally::Add>, "xi"},
            {"AddQuietly", ScriptCommand<&Tally::Add>, "xi"},
            {"Half", ScriptMethod<&Tally::Half>, "x"},
            {"Label", ScriptMethod<&Tally::Label>, "x"},
            {"AddTwice", ScriptMethod<AddTwice>, nullptr},
            {"AddOptional", ScriptMethod<AddOptional>, nullptr},
            {"Negated", ScriptMethod<Negated>, nullptr},
            {"Points", ScriptMethod<Points>, "xi"},
            {"WriteInto", ScriptCommand<WriteInto>, "xx"},
            {"Refuse", ScriptMethod<Refuse>, "xi"},
            {"LevelOf", ScriptMethod<LevelOf>, "xx"},
            // The same functions with masks from their types.
            ScriptTypedMethod<&Tally::Add>("TypedAdd"),
            ScriptTypedMethod<AddOptional>("TypedAddOptional"),
            ScriptTypedMethod<Negated>("TypedNegated"),
            ScriptTypedMethod<LevelOf>("TypedLevelOf"),
            PENDREL_METHOD_ROW(Tally, Half),
        };
        ScriptClassHandle handle;
        ScriptBindClass(handle, vm, "Tally", sizeof(Tally), nullptr, ScriptConstructDefault<Tally>);
        ScriptAddMethods(handle, kTally);
        ScriptAddMethods(handle, kTallyStep);
        static const ScriptMethodRow kGauge[] = {
            {"Fill", ScriptCommand<Fill>, "xn"},
            {"Kill", ScriptCommand<Kill>, "x"},
        };
        ScriptBindClass(handle, vm, "Gauge", sizeof(Gauge), nullptr, ScriptConstructDefault<Gauge>);
        ScriptAddMethods(handle, kGauge);
        ScriptAddMethods(handle, kGaugeStep);
        ScriptAddGlobals(vm, kFixedGlobals);
        ScriptBindGlobalFunction(vm, "Sum", ScriptFunction<Sum>);
        ScriptBindGlobalFunction(vm, "CallService", ScriptServiceCall<TheService, &Service::Call>);
    }
};

struct RowCase
{
    const char* script; // leaves its answer in `r`
    const char* answer; // the answer as text, or the error the call raises
};

// The answer as text: numbers, texts, null, and arrays of vectors.
const char* const kDescribe = R"nut(
function Describe(v) {
    switch (typeof v) {
    case "null": return "null";
    case "instance":
        if (v instanceof Vec3) return "(" + v.x + " " + v.y + " " + v.z + ")";
        return "instance";
    case "array": {
        local text = "[";
        foreach (i, item in v) text += (i > 0 ? " " : "") + Describe(item);
        return text + "]";
    }
    }
    return "" + v;
}
)nut";

TEST_F(ScriptMethodRowTest, RowsReadTheirArgumentsAndAnswerByTheFunctionsTypes)
{
    Run(kDescribe);
    const RowCase cases[] = {
        {"local t = Tally(); t.Add(3); r <- t.Add(4);", "7"},
        {"local t = Tally(); r <- t.AddQuietly(4);", "null"},
        {"local t = Tally(); t.Add(5); r <- t.Half();", "2.5"},
        {"r <- Tally().Label();", "null"},
        {"local t = Tally(); t.Add(1); r <- t.AddTwice(3);", "7"},
        {"r <- Tally().AddTwice(\"3\");", "wrong argument type"},
        {"r <- Tally().AddTwice();", "wrong argument type"},
        {"r <- Tally().AddOptional();", "5"},
        {"r <- Tally().AddOptional(2);", "2"},
        {"r <- Tally().AddOptional(\"2\");", "wrong argument type"},
        {"r <- Tally().Negated();", "false"},
        {"r <- Tally().Negated(false);", "true"},
        {"r <- Tally().Negated(0);", "false"},
        {"local t = Tally(); t.Add(4); r <- t.Points(2);", "[(4 0 0) (4 1 0)]"},
        {"r <- Tally().Points(0);", "[]"},
        {"local t = Tally(); t.Add(6); local v = Vec3(); t.WriteInto(v); r <- v;", "(6 1 2)"},
        {"r <- Tally().WriteInto(Tally());", "the object is not an instance of Vec3"},
        {"local t = Tally(); t.Add(2); r <- t.Refuse(5);", "3"},
        {"local t = Tally(); t.Add(9); r <- t.Refuse(5);", "over the limit"},
        {"local g = Gauge(); g.Fill(1.5); r <- Tally().LevelOf(g);", "1.5"},
        {"local g = Gauge(); g.Kill(); r <- Tally().LevelOf(g);", "the gauge is gone"},
        {"local g = Gauge(); g.Kill(); r <- g.Fill(1);", "the gauge is gone"},
        {"r <- Tally.Add.acall([Gauge(), 1]);", "the object is not an instance of Tally"},
        {"r <- Gauge.Fill.acall([Tally(), 1]);", "the object is not an instance of Gauge"},
        {"r <- Tally.AddTwice.acall([5, 1]);", "the object is not a class instance"},
        {"r <- Sum(2, 3);", "5"},
        {"r <- Sum(2);", "wrong argument type"},
        {"CallService(2); r <- CallService(3);", "5"},
        {"r <- SumQuietly(2, 3);", "null"},
        {"r <- Tally().Step(0.5);", "null"},
        {"r <- Gauge().Step();", "true"},
        {"r <- Step();", "7"},
        {"r <- Name();", "fixed"},
        {"local t = Tally(); t.TypedAdd(3); r <- t.TypedAdd(4);", "7"},
        {"r <- Tally().TypedAdd(\"3\");", "parameter 1 has an invalid type 'string' ; expected: 'integer'"},
        {"r <- Tally().TypedAdd(1.5);", "parameter 1 has an invalid type 'float' ; expected: 'integer'"},
        {"r <- Tally().TypedAdd();", "wrong number of parameters"},
        {"r <- Tally().TypedAddOptional();", "5"},
        {"r <- Tally().TypedAddOptional(2);", "2"},
        {"r <- Tally().TypedAddOptional(2.5);",
         "parameter 1 has an invalid type 'float' ; expected: 'integer'"},
        {"r <- Tally().TypedNegated(0);", "false"},
        {"r <- Tally().TypedNegated(false);", "true"},
        {"r <- Tally().TypedLevelOf(1);", "parameter 1 has an invalid type 'integer' ; expected: 'instance'"},
        {"local t = Tally(); t.Add(3); r <- t.Half();", "1.5"},
        {"r <- Tally().Half(1);", "wrong number of parameters"},
        {"r <- TypedSum(2, 3);", "5"},
        {"r <- TypedSum(2.5, 3);", "parameter 1 has an invalid type 'float' ; expected: 'integer'"},
        {"r <- TypedCallService(\"x\");", "parameter 1 has an invalid type 'string' ; expected: 'integer'"},
    };
    for (const RowCase& c : cases)
    {
        Run("r <- \"unset\"; rerr <- \"\";"
            "try { " +
            std::string(c.script) + " r = Describe(r); } catch (e) { rerr = e; }");
        const std::string error = GlobalString("rerr");
        EXPECT_EQ(error.empty() ? GlobalString("r") : error, c.answer) << c.script;
    }
    EXPECT_EQ(Reports(), "");
}
} // namespace
