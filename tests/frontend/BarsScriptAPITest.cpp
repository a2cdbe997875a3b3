/*
 * Drives the billboard-bar script bindings through a Squirrel VM and checks each result twice: in
 * script globals and in the native table returned by GetBillboardBars. Each test runs script text
 * with Run, then reads globals with GlobalInt and the captured error reports with ReportsContain
 * or Reports. The fixture adds the general and frontend script registrations on top of the base
 * ones. It empties the bars in TearDown before the base fixture closes the VM.
 */
#include "frontend/BarsScriptAPI.h"

#include "frontend/BillboardBars.h"
#include "frontend/FrontendScriptAPI.h"
#include "tests/script/ScriptTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class BarsScriptAPITest : public ScriptTest
{
protected:
    void Register(HSQUIRRELVM vm) override
    {
        ScriptTest::Register(vm);
        RegisterFrontendGeneralScriptAPI(vm);
        RegisterFrontendScriptAPI(vm);
    }
    void TearDown() override
    {
        // As the application does before its VM closes.
        BillboardBarsShutdown();
        ScriptTest::TearDown();
    }
};

// The loop of 512 adds fills the table, so the next add answers -1 and logs the report. Destroying
// slot 5 frees it, and BarDestroyByIndex(0, -1) changes nothing. The add stored in 'again'
// therefore lands in slot 5.
TEST_F(BarsScriptAPITest, TheAddPastTheLastBarAnswersMinusOneAndAFreedIndexComesBack)
{
    Run("local white = rgba8888(255, 255, 255, 255); local at = Vec3(0, 1, 0);"
        "for (local i = 0; i < 512; i += 1) BarAdd(0.5, at, 1.0, 0.2, white, white, true);"
        "full <- BarAdd(0.5, at, 1.0, 0.2, white, white, 1);"
        "BarDestroyByIndex(0, 5); BarDestroyByIndex(0, -1);"
        "again <- BarAdd(0.5, at, 1.0, 0.2, white, white, false);");
    EXPECT_EQ(GlobalInt("full"), -1);
    EXPECT_TRUE(ReportsContain("Too Many Bars, Not Creating Bar \n"));
    EXPECT_EQ(GlobalInt("again"), 5) << Reports();
    // Slot 5 holds the bar added with false, so its horizontal flag is off.
    EXPECT_FALSE(GetBillboardBars().Bar(5).horizontal);
}

TEST_F(BarsScriptAPITest, TheArgumentsReachTheBar)
{
    // Each BarAdd argument is checked in its own field by one component: fill, position, width,
    // height, both colours and the horizontal flag.
    Run("index <- BarAdd(0.25, Vec3(1, 2, 3), 2.0, 0.5, rgba8888(10, 20, 30, 40), rgba8888(1, 2, 3, 4), "
        "true);");
    const BillboardBar& bar = GetBillboardBars().Bar(GlobalInt("index"));
    EXPECT_FLOAT_EQ(bar.fill, 0.25f);
    EXPECT_FLOAT_EQ(bar.position.y, 2.0f);
    EXPECT_FLOAT_EQ(bar.width, 2.0f);
    EXPECT_FLOAT_EQ(bar.height, 0.5f);
    EXPECT_EQ(bar.fillColour.g, 20);
    EXPECT_EQ(bar.backgroundColour.a, 4);
    EXPECT_TRUE(bar.horizontal);
}

// Arguments of another class are refused even when their native object is
// large enough to read.
TEST_F(BarsScriptAPITest, EngineObjectsOfAnotherClassAreRefused)
{
    // Each call puts an engine object of the wrong class in one argument: a Mat4 where a position
    // goes, a Vec3 or Mat4 where a colour goes, or a Mat4 where a font goes.
    const char* calls[] = {
        "BarAdd(0.5, Mat4(), 1.0, 1.0, rgba8888(1, 1, 1, 1), rgba8888(1, 1, 1, 1), true)",
        "BarAdd(0.5, Vec3(0, 0, 0), 1.0, 1.0, Vec3(1, 1, 1), rgba8888(1, 1, 1, 1), true)",
        "BarStringAdd(\"hi\", Mat4(), Vec3(0, 0, 0), 1.0, rgba8888(1, 1, 1, 1))",
        "BarStringAdd(\"hi\", BasicText(\"none.fnt\"), Vec3(0, 0, 0), 1.0, Mat4())",
        "BarTextureAdd(0, Mat4(), 1.0, 1.0, rgba8888(1, 1, 1, 1))",
    };
    for (const char* call : calls)
    {
        ClearReports();
        // 'result' is set to 99 first, so a refused call shows up as 99 left unchanged.
        Run(std::string("result <- 99; result = ") + call + ";");
        EXPECT_EQ(GlobalInt("result"), 99) << call;
        EXPECT_TRUE(ReportsContain("the object is not an instance of")) << call << "\n" << Reports();
    }
    // None of the refused calls may have taken a slot in any of the three tables.
    for (int i = 0; i < kBillboardBarSlots; ++i)
        EXPECT_FALSE(GetBillboardBars().Bar(i).active || GetBillboardBars().StringBar(i).active ||
                     GetBillboardBars().PictureBar(i).active);
}

TEST_F(BarsScriptAPITest, InstancesOfScriptClassesDerivedFromTheWantedClassAreTaken)
{
    // Place and Tint pass the class check through their bases. Place(1, 2, 3) must give z 3 and
    // Tint(9, 9, 9, 9) red 9, so the data is read from the derived instances.
    Run("class Place extends Vec3 {} class Tint extends rgba8888 {}"
        "index <- BarAdd(0.5, Place(1, 2, 3), 1.0, 1.0, Tint(9, 9, 9, 9), rgba8888(1, 1, 1, 1), true);");
    ASSERT_EQ(GlobalInt("index"), 0) << Reports();
    EXPECT_FLOAT_EQ(GetBillboardBars().Bar(0).position.z, 3.0f);
    EXPECT_EQ(GetBillboardBars().Bar(0).fillColour.r, 9);
}

// A weak reference kept in a table reads as its object while that lives, else null.
TEST_F(BarsScriptAPITest, AStringBarKeepsItsFontAliveUntilItIsFreed)
{
    // Once AddLabel returns, the string bar holds the only strong reference to the font; the table
    // holds just a weak one. Alive therefore reports whether the bar still keeps that font.
    Run("function AddLabel(watch) {"
        "  local font = BasicText(\"fonts/none.fnt\"); watched[watch] <- font.weakref();"
        "  return BarStringAdd(\"label\", font, Vec3(0, 0, 0), 1.0, rgba8888(255, 255, 255, 255)); }"
        "watched <- {}; first <- AddLabel(\"first\"); second <- AddLabel(\"second\");"
        "function Alive(watch) { return watched[watch] != null ? 1 : 0; }");
    ASSERT_EQ(GlobalInt("first"), 0) << Reports();
    ASSERT_EQ(GlobalInt("second"), 1);
    // Kind 1 is the string table here. Destroying bar 'first' lets only the first font go, and
    // BarsClear then lets the second go.
    Run("a <- Alive(\"first\"); b <- Alive(\"second\"); BarDestroyByIndex(1, first);"
        "c <- Alive(\"first\"); d <- Alive(\"second\"); BarsClear(); e <- Alive(\"second\");");
    const struct
    {
        const char* name;
        int alive;
    } expected[] = {{"a", 1}, {"b", 1}, {"c", 0}, {"d", 1}, {"e", 0}};
    for (const auto& e : expected)
        EXPECT_EQ(GlobalInt(e.name), e.alive) << e.name << "\n" << Reports();
}

TEST_F(BarsScriptAPITest, PoolIndicesOutsideThePoolAreRefused)
{
    // -1 and 512 fall outside the texture pool and answer -1. 511 is the last entry; it is
    // accepted and takes picture slot 0.
    Run("low <- BarTextureAdd(-1, Vec3(0, 0, 0), 1.0, 1.0, rgba8888(1, 1, 1, 1));"
        "high <- BarTextureAdd(512, Vec3(0, 0, 0), 1.0, 1.0, rgba8888(1, 1, 1, 1));"
        "inside <- BarTextureAdd(511, Vec3(0, 0, 0), 1.0, 1.0, rgba8888(1, 1, 1, 1));");
    EXPECT_EQ(GlobalInt("low"), -1);
    EXPECT_EQ(GlobalInt("high"), -1);
    EXPECT_EQ(GlobalInt("inside"), 0);
}

TEST_F(BarsScriptAPITest, DestroyIndicesOfAnyNumberAreSafe)
{
    // Indices far past int range, negative, past the table, and the unknown kind 9 are all refused
    // without error. Setting 'done' afterwards proves the script kept running, and bar 0 must
    // survive all of them.
    Run("BarAdd(0.5, Vec3(0, 0, 0), 1.0, 1.0, rgba8888(1, 1, 1, 1), rgba8888(1, 1, 1, 1), true);"
        "BarDestroyByIndex(0, 1e30); BarDestroyByIndex(0, -1e30); BarDestroyByIndex(1e30, 0);"
        "BarDestroyByIndex(0, 600); BarDestroyByIndex(9, 0); done <- 1;");
    EXPECT_EQ(GlobalInt("done"), 1) << Reports();
    EXPECT_TRUE(GetBillboardBars().Bar(0).active);
    // Float arguments 0.0 are taken as kind 0 and index 0, so this call does destroy bar 0.
    Run("BarDestroyByIndex(0.0, 0.0);");
    EXPECT_FALSE(GetBillboardBars().Bar(0).active);
}
} // namespace
