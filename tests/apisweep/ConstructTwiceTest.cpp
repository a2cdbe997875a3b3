// `inst.constructor()` on an instance that already holds its native object,
// for every class the application registers that builds its object in the
// instance: building again over the first object would leave it never ended
// (a leak, or worse for objects the engine has registered), so it is refused.

#include "game/App.h"
#include "game/AppScriptAPI.h"
#include "script/ScriptBinding.h"
#include "tests/script/ScriptTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// Whether the instance holds an object of its own that its release hook ends.
SQInteger HoldsOwnObject(HSQUIRRELVM vm)
{
    sq_pushbool(vm, sq_getreleasehook(vm, 2) != nullptr && sq_getsize(vm, 2) > 0 ? SQTrue : SQFalse);
    return 1;
}

const char* const kConstructTwice = R"twice(
// An entity's constructor builds the entity once; called again it only moves it.
entitiesMove <- { Actor = true, Prop = true };
// What the constructors take: nothing, a name, a position.
constructions <- [[], ["a"], [Vec3(1, 2, 3)]];

function Make(cls, args) {
    switch (args.len()) {
    case 0: return cls();
    case 1: return cls(args[0]);
    }
}

// The error of calling the constructor again, or null when it was taken.
function ConstructAgain(made, args) {
    local all = [made];
    all.extend(args);
    try {
        made.constructor.acall(all);
    } catch (e) {
        return e;
    }
    return null;
}

builtInPlace <- "";
takenTwice <- "";
foreach (name, cls in getroottable()) {
    if (typeof cls != "class" || name in entitiesMove)
        continue;
    foreach (args in constructions) {
        local made = null;
        try { made = Make(cls, args); } catch (e) { continue; }
        if (!HoldsOwnObject(made))
            break;
        builtInPlace += name + " ";
        local refusal = ConstructAgain(made, args);
        if (refusal != "the instance already holds its native object")
            takenTwice += name + ": " + (refusal == null ? "built again" : refusal) + "\n";
        break;
    }
}
)twice";

class ConstructTwiceTest : public ScriptTest
{
protected:
    void Register(HSQUIRRELVM vm) override
    {
        RegisterAppScriptAPI(vm);
        ScriptBindGlobalFunction(vm, "HoldsOwnObject", HoldsOwnObject);
    }
    void TearDown() override
    {
        AppReleaseScriptObjects();
        ScriptTest::TearDown();
    }
};

TEST_F(ConstructTwiceTest, EveryClassThatBuildsInPlaceRefusesASecondConstruction)
{
    Run(kConstructTwice);
    EXPECT_EQ(GlobalString("takenTwice"), "");
    // The frontend's elements, the cameras, timers, effects, paths, grids,
    // locators, fire, movers, save data and the online classes among them.
    const std::string built = GlobalString("builtInPlace");
    for (const char* name :
         {"Sprite ", "Menu ", "CameraController ", "GameTimer ", "FX ", "Path ", "GridPathFinder ",
          "Locator ", "FireProperties ", "composer ", "DataPacker ", "BasicText "})
        EXPECT_NE(built.find(name), std::string::npos) << name << "was not built; built: " << built;
    RecordProperty("built in place", built);
}

TEST_F(ConstructTwiceTest, AViewOverAnObjectTheEngineKeepsIsNotBuiltOver)
{
    Run(R"(
        saver <- SaveLoadFunctions();
        refusal <- null;
        try { saver.m_composer.constructor(); } catch (e) { refusal = e; }
    )");
    EXPECT_EQ(GlobalString("refusal"), "the instance already holds its native object") << Reports();
}
} // namespace
