// A round of the demo played through its own window, read from what the
// game writes to "round.sav". A small window: no test here reads pixels.

#include "SteeredGameFixture.h"

namespace
{
using Round = RoundSave;

// The steps the game writes the round at while a menu is open, enough to
// show that it went on stepping.
constexpr int kStepsSeen = 30;

class DemoRoundEndToEndTest : public SteeredGameTest
{
protected:
    // The round's clock stands while the game goes on stepping: the steps
    // counted rise, the time stays.
    void ExpectTheClockStands(const char* what)
    {
        const Round before = WaitForRound([](Round& r) { return r["screens"] == 1; });
        ASSERT_EQ(before.at("screens"), 1) << what;
        const Round after =
            WaitForRound([&](Round& r) { return r["watch"] >= before.at("watch") + kStepsSeen; });
        EXPECT_GE(after.at("watch"), before.at("watch") + kStepsSeen)
            << what << ": the game stopped stepping";
        EXPECT_EQ(after.at("time"), before.at("time")) << what << ": the round's clock ran";
        EXPECT_EQ(after.at("health"), before.at("health")) << what << ": the dragon tired";
    }
};
} // namespace

// Held Space without steering: the dragon circles where the round began,
// where no crystal floats and no house stands, so nothing is gathered or
// burnt; flying tires it, and the round is lost. Its result shows.
TEST_F(DemoRoundEndToEndTest, HeldSpaceWithoutSteeringGathersNothingAndLosesTheRound)
{
    const std::string window = StartGame(InASmallWindow({"-nosound"}));
    ASSERT_FALSE(window.empty()) << "the level never came up";
    KeysDown(window, {"space"});
    const Round round = WaitForRound([](Round& r) { return r["playing"] == 0; });
    KeysUp(window, {"space"});
    ASSERT_EQ(round.at("playing"), 0) << "the round never ended";
    EXPECT_EQ(round.at("lost"), 1);
    EXPECT_EQ(round.at("crystals"), 0) << "a crystal on the idle circle";
    EXPECT_EQ(round.at("houses"), 0) << "a house on the idle circle";
    EXPECT_EQ(round.at("score"), 200 * round.at("knights"));
    EXPECT_EQ(round.at("health"), 0);
    EXPECT_EQ(round.at("posted"), -1) << "a lost round went on the leaderboard";
    EXPECT_TRUE(WaitForTitle(window, "Tolvan - round over")) << Title(window);
}

// A player who steers to the crystals gathers them, each worth 100, and
// outscores the held Space above (which gathers none); each crystal gives
// strength back, so the dragon is stronger than its flight alone leaves it.
TEST_F(DemoRoundEndToEndTest, SteeringToTheCrystalsGathersThemAndOutscoresHeldSpace)
{
    const std::string window = StartGame(InASmallWindow({"-nosound"}));
    ASSERT_FALSE(window.empty()) << "the level never came up";
    const Round round = SteerTo(window, "crystal", [](Round& r) { return r["crystals"] >= 3; });
    ASSERT_GE(round.at("crystals"), 3) << "the steered dragon gathered too few crystals:\n"
                                       << ReadWhole(Demo() / "round.sav");
    EXPECT_EQ(round.at("playing"), 1);
    EXPECT_EQ(round.at("score"),
              100 * round.at("crystals") + 150 * round.at("houses") + 200 * round.at("knights"));
    EXPECT_GT(round.at("score"), 200 * round.at("knights"));
    // Tiring alone takes 4 strength (hundredths) a second, the time in tenths.
    EXPECT_GT(round.at("health"), 100 - round.at("time") * 4 / 10);
}

// The M menu, the U screens, the pause and the question to quit each stop
// the round: the dragon does not tire and the round's time stands while
// the game goes on stepping. Escape goes back one level each time; in play
// it asks first, and Return plays on.
TEST_F(DemoRoundEndToEndTest, MenusAndScreensStopTheRoundsClock)
{
    const std::string window = StartGame(InASmallWindow({"-nosound"}));
    ASSERT_FALSE(window.empty()) << "the level never came up";
    XDoTool("mousemove --window " + window + " 2 2");
    ASSERT_GT(WaitForRound([](Round& r) { return r["time"] > 5; }).at("time"), 5);

    struct Stop
    {
        const char* what;
        const char* key;
        const char* title;
        const char* back; // the key that plays on
    };
    const Stop stops[] = {{"the M menu", "m", "Tolvan - menu", "Escape"},
                          {"the upgrade screens", "u", "Tolvan - upgrades 1", "Escape"},
                          {"the pause", "p", "Tolvan - paused", "Escape"},
                          {"the question to quit", "Escape", "Tolvan - quit?", "Return"}};
    for (const Stop& stop : stops)
    {
        ASSERT_TRUE(PressUntilTitle(window, stop.key, stop.title)) << stop.what;
        ExpectTheClockStands(stop.what);
        ASSERT_TRUE(PressUntilPlaying(window, stop.back)) << stop.what;
    }
    const int time = Now()["time"];
    EXPECT_GT(WaitForRound([&](Round& r) { return r["time"] > time; }).at("time"), time)
        << "the round did not go on";
    EXPECT_EQ(waitpid(m_engine, nullptr, WNOHANG), 0) << "the game quit";
}

// N chooses the sky shown and it stays: the option file keeps it, and the
// sky holds it well past the old ten seconds a half.
TEST_F(DemoRoundEndToEndTest, TheSkyHoldsThePlayersChoice)
{
    const std::string window = StartGame(InASmallWindow({"-nosound"}));
    ASSERT_FALSE(window.empty()) << "the level never came up";
    ASSERT_EQ(WaitForRound([](Round& r) { return r.count("night") > 0; }).at("night"), 0) << "a night start";
    ASSERT_TRUE(HoldUntil(window, {"n"}, kTitleLimit, [&] { return Now()["night"] == 1; }));
    EXPECT_NE(ReadWhole(Demo() / "OptionData.txt").find("sky\t2"), std::string::npos)
        << ReadWhole(Demo() / "OptionData.txt");
    // Fifteen seconds of play, in the round and after it.
    const int from = Now()["watch"];
    const Round later = WaitForRound([&](Round& r) { return r["night"] != 1 || r["watch"] >= from + 450; });
    EXPECT_GE(later.at("watch"), from + 450);
    EXPECT_EQ(later.at("night"), 1) << "the sky turned back by itself";
}

// An upgrade bought and the points left are kept in the saved data: the
// next start has them again.
TEST_F(DemoRoundEndToEndTest, UpgradesAndPointsAreKeptAcrossARestart)
{
    std::string window = StartGame(InASmallWindow({"-nosound"}));
    ASSERT_FALSE(window.empty()) << "the level never came up";
    const Round first = WaitForRound([](Round& r) { return r.count("points") > 0; });
    ASSERT_EQ(first.at("points"), 6);
    ASSERT_EQ(first.at("level0"), 0);
    XDoTool("mousemove --window " + window + " 2 2");
    ASSERT_TRUE(PressUntilTitle(window, "u", "Tolvan - upgrades 1"));
    ASSERT_TRUE(HoldUntil(window, {"Right"}, kTitleLimit, [&] { return Now()["points"] == 5; }));
    ASSERT_TRUE(HoldUntil(window, {"Return"}, kTitleLimit, [&] { return Now()["level0"] == 1; }));
    ASSERT_TRUE(PressUntilPlaying(window, "Escape"));
    ASSERT_TRUE(PressUntilTitle(window, "Escape", "Tolvan - quit?"));
    KeysDown(window, {"Escape"});
    ASSERT_EQ(ExitWithin(m_engine, kQuitLimit), 1);
    m_engine = -1;

    fs::remove(Demo() / "round.sav");
    window = StartGame(InASmallWindow({"-nosound"}));
    ASSERT_FALSE(window.empty()) << "the level never came up again";
    const Round again = WaitForRound([](Round& r) { return r.count("points") > 0; });
    EXPECT_EQ(again.at("level0"), 1);
    EXPECT_EQ(again.at("points"), 5);
}

// Steered at a point far off the board with Down held, the dragon dives
// only to just over the ground and is turned back at the board's edge: it
// stays over the tiles' 960 x 960 square.
TEST_F(DemoRoundEndToEndTest, TheDragonStaysOverTheBoardAndAboveTheGround)
{
    const std::string window = StartGame(InASmallWindow({"-nosound"}));
    ASSERT_FALSE(window.empty()) << "the level never came up";
    for (const Vec3& away : {Vec3(0.0f, 0.0f, -3000.0f), Vec3(3000.0f, 0.0f, 0.0f)})
    {
        const int from = WaitForRound([](Round& r) { return r.count("watch") > 0; }).at("watch");
        int lowest = 1000, farthest = 0;
        // Eight seconds of play: long enough to come down from the start's
        // height and to reach an edge at cruise speed.
        Round round = Now();
        while (round["watch"] < from + 240 && waitpid(m_engine, nullptr, WNOHANG) == 0)
        {
            HoldOnly(window, KeysTowards(round, away, false));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            round = Now();
            lowest = std::min(lowest, round["y"]);
            farthest = std::max(farthest, std::max(std::abs(round["x"]), std::abs(round["z"])));
        }
        HoldOnly(window, {});
        EXPECT_LT(lowest, 40) << "the dive never came down";
        EXPECT_GE(lowest, 18) << "the dragon went into the ground";
        EXPECT_GT(farthest, 400) << "the dragon never reached the edge";
        EXPECT_LE(farthest, 480) << "the dragon left the board";
    }
}
