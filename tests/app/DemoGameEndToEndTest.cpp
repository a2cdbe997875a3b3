// The demo played as a game through its own window: what the player does
// decides the score, the menus hold their content, and the options outlive
// a restart. The game writes its round to "round.sav" (score, crystals,
// houses, knights) whenever it tells the player something.

#include "SteeredGameFixture.h"

#include "online/storefront/StorefrontBoards.h"

#include <map>

namespace
{
// A crystal's faces: a cyan nothing else in the scene has.
bool IsCrystal(const uint8_t* pixel)
{
    return pixel[1] >= 240 && pixel[2] >= 240 && pixel[0] >= 110 && pixel[0] <= 215;
}

// The "Burning!" label over a lit house: its letters' own orange.
bool IsBurningLabel(const uint8_t* pixel)
{
    return pixel[0] >= 250 && pixel[1] >= 145 && pixel[1] <= 155 && pixel[2] >= 55 && pixel[2] <= 65;
}

// The flames' pale yellow cores. The field's stripes, the flowers, the
// crystals and the HUD's texts all stay below one of these bounds; crystal
// sparkles and the flight path's strip do not, but never show with a label.
bool IsFlame(const uint8_t* pixel)
{
    return pixel[0] >= 248 && pixel[1] >= 244 && pixel[2] >= 104 && pixel[2] <= 184;
}

// Where a burning house's label shows: the box of its width and height
// holding the most label-coloured pixels, if it holds enough for the word
// (the dragon's scales have a few of that orange, spread along its body).
constexpr int kLabelWidth = 160;
constexpr int kLabelHeight = 28;
constexpr int kLabelLeast = 150;

bool FindBurningLabel(const Picture& picture, Box& label)
{
    // Sums over the rectangle from the origin, so any box is counted at once.
    const int w = picture.width, h = picture.height;
    std::vector<int> sums(size_t(w + 1) * size_t(h + 1), 0);
    const auto at = [&](int x, int y) -> int& { return sums[size_t(y) * size_t(w + 1) + size_t(x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at(x + 1, y + 1) =
                at(x, y + 1) + at(x + 1, y) - at(x, y) + (IsBurningLabel(picture.At(x, y)) ? 1 : 0);
    int best = 0;
    for (int y = 0; y + kLabelHeight <= h; y += 2)
        for (int x = 0; x + kLabelWidth <= w; x += 4)
        {
            const int count = at(x + kLabelWidth, y + kLabelHeight) - at(x, y + kLabelHeight) -
                              at(x + kLabelWidth, y) + at(x, y);
            if (count > best)
            {
                best = count;
                label = {x, y, x + kLabelWidth, y + kLabelHeight};
            }
        }
    return best >= kLabelLeast;
}

// Flames round a burning house's label: the fire rises through the roof
// just under it and licks up past it.
constexpr int kFlamesLeast = 300;

int FlamesNear(const Picture& picture, const Box& label)
{
    return CountIn(picture, {label.left - 60, label.top - 100, label.right + 60, label.bottom + 140},
                   IsFlame);
}

bool ShowsAHouseOnFire(const Picture& picture)
{
    Box label{};
    return FindBurningLabel(picture, label) && FlamesNear(picture, label) >= kFlamesLeast;
}

// Font pixels over the screens' dark panels (white, pale yellow, pale blue).
bool IsText(const uint8_t* pixel)
{
    return pixel[0] >= 160 && pixel[1] >= 190 && pixel[2] >= 150;
}

// Shots until a crystal or a burning house comes into sight as the dragon
// is steered to it: a house burns for 25 seconds of game time, a shot takes
// a second or two.
constexpr int kFireShots = 40;

// The middle of the menu's first three buttons on a 1280 x 720 window
// (the menu's Options is the second; on the options screen Full screen,
// Sound volume and Sky), as screens.scn places them; the screens scale with
// the window's height.
constexpr int kOptionsX = 640;
constexpr int kFirstY = 290;
constexpr int kSecondY = 370;
constexpr int kThirdY = 450;
const std::vector<std::string> kArguments = {"-nosound"};
// A window smaller than the test's 1280 x 720 screen, so that full screen
// shows in the window's size; its screens are the 1280 x 720 ones at three
// quarters.
const std::vector<std::string> kSmallWindowArguments = {"-nosound", "-rsize", "960", "540"};
constexpr int kSmallWindowQuarters = 3;

struct WindowSize
{
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize& other) const { return width == other.width && height == other.height; }
};

std::ostream& operator<<(std::ostream& out, const WindowSize& size)
{
    return out << size.width << " x " << size.height;
}

// The window's size as the X server has it, or the screen's with no window.
WindowSize SizeOfWindow(const std::string& window)
{
    WindowSize size;
    const std::vector<std::string> lines =
        XDoTool(window.empty() ? "getdisplaygeometry --shell" : "getwindowgeometry --shell " + window);
    for (const std::string& line : lines)
    {
        if (line.rfind("WIDTH=", 0) == 0)
            size.width = atoi(line.c_str() + 6);
        else if (line.rfind("HEIGHT=", 0) == 0)
            size.height = atoi(line.c_str() + 7);
    }
    return size;
}

WindowSize SizeOfScreen()
{
    return SizeOfWindow("");
}

// The leaderboard's rows, as game.nut places them on a 1280 x 720 window.
Box LeaderboardRow(int row)
{
    return {815, 200 + row * 34, 1225, 200 + row * 34 + 30};
}

class DemoGameEndToEndTest : public SteeredGameTest
{
protected:
    // The engine's window with the title, once it has it: a screen change
    // closes the window and opens another.
    std::string WaitForWindowTitled(const std::string& title) const
    {
        const auto end = Clock::now() + kTitleLimit;
        while (Clock::now() < end && waitpid(m_engine, nullptr, WNOHANG) == 0)
        {
            const std::vector<std::string> found =
                XDoTool("search --all --pid " + std::to_string(m_engine) + " --name '^" + title + "$'");
            if (!found.empty())
                return found.front();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return "";
    }

    // Plain shots until one shows the thing, within a few.
    template <typename Seen>
    bool ShootUntilSeen(const std::string& window, Picture& picture, Seen seen, int shots = 8)
    {
        for (int shot = 0; shot < shots; ++shot)
            if (Shoot(window, picture) && seen(picture))
                return true;
        return false;
    }

    // Clicks at a place of the 1280 x 720 window until the title says the
    // game took it; the button goes down until then, as a key is held. Under
    // load a press on a screen just opened was once left unseen: the button
    // goes up and down again after a while, so a missed press costs seconds,
    // not the whole limit.
    static bool ClickUntilTitle(const std::string& window, int x, int y, const std::string& title,
                                int quarters = 4)
    {
        XDoTool("mousemove --window " + window + " " + std::to_string(x * quarters / 4) + " " +
                std::to_string(y * quarters / 4));
        constexpr int kAttempts = 8;
        for (int attempt = 0; attempt < kAttempts; ++attempt)
        {
            XDoTool("mousedown --window " + window + " 1");
            const bool seen =
                WaitForTitle(window, title, std::chrono::milliseconds(kTitleLimit) / kAttempts * 2);
            XDoTool("mouseup --window " + window + " 1");
            if (seen)
                return true;
        }
        return false;
    }

    // The window's size once it is the size wanted (a screen change sizes
    // the new window after it has its title), or as it is at the limit.
    static WindowSize WaitForWindowSize(const std::string& window, const WindowSize& wanted)
    {
        const auto end = Clock::now() + kTitleLimit;
        WindowSize size = SizeOfWindow(window);
        while (!(size == wanted) && Clock::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            size = SizeOfWindow(window);
        }
        return size;
    }

    // Text shows in the box within a few shots.
    bool TextShows(const std::string& window, const Box& box, int least)
    {
        Picture picture;
        return ShootUntilSeen(window, picture,
                              [&](const Picture& p) { return CountIn(p, box, IsText) >= least; });
    }
};
} // namespace

// Crystals float in sight of the dragon. Flying on without Space scores
// only the crystals flown into, and nothing burns. Steered to a house with Space held, the breath
// sets it alight, the score is exactly what was gathered and burnt is
// worth, and flames show round the burning house's label as the dragon
// circles by it again (DemoRoundEndToEndTest plays whole rounds). Offline
// the leaderboard shows its "no score" row and nothing below it. Always
// day: at night the lanterns by the houses glow in the flames' colours.
TEST_F(DemoGameEndToEndTest, CrystalsShowOnlyTheBreathScoresAndABurningHouseShowsFlames)
{
    std::ofstream(Demo() / "OptionData.txt") << "fullscreen\t0\nvolume\t100\nsky\t1\n";
    const std::string window = StartGame(kArguments);
    ASSERT_FALSE(window.empty()) << "the level never came up";
    // The first tip has typed itself out: seconds of flight past crystals.
    ASSERT_TRUE(WaitForTitle(window, "Tolvan - tip", kLevelLimit));
    ASSERT_TRUE(WaitForTitle(window, "Tolvan - playing", kLevelLimit));
    // Steered towards the nearest crystal without fire, a few shots show
    // it ahead.
    Picture ahead;
    bool crystal = false;
    const auto crystalEnd = Clock::now() + kRoundLimit;
    for (int shot = 0; shot < 4 * kFireShots && !crystal && Clock::now() < crystalEnd; ++shot)
    {
        RoundSave now = Now();
        if (now["playing"] != 1)
        {
            // Under load the shots come slowly and the round may be lost before
            // a crystal is in sight: the next round's crystals serve as well.
            HoldOnly(window, {});
            HoldUntil(window, {"Return"}, kTitleLimit, [&] { return Now()["playing"] == 1; });
            continue;
        }
        Vec3 at;
        HoldOnly(window,
                 TargetOf(now, "crystal", at) ? KeysTowards(now, at, false) : std::set<std::string>{});
        crystal = Shoot(window, ahead) && CountIn(ahead, WholeOf(ahead), IsCrystal) > 400;
    }
    HoldOnly(window, {});
    EXPECT_TRUE(crystal) << "no crystal seen ahead of the dragon";
    Box label{};
    EXPECT_FALSE(FindBurningLabel(ahead, label)) << "a burning house's label before any fire";
    // Flown into, a crystal is gathered; only fire burns a house.
    RoundSave round = Now();
    EXPECT_EQ(round["houses"], 0) << "a house burnt with no fire";
    EXPECT_EQ(round["score"], 100 * round["crystals"]) << "the score rose by more than the crystals gathered";
    // A round lost meanwhile: Return starts the next.
    ASSERT_TRUE(HoldUntil(window, {"Return"}, kTitleLimit, [&] { return Now()["playing"] == 1; }));

    // The house steered to, as the round named it before it burnt. Under load
    // the steering lags the game and a round may be lost on the way: the
    // next round's houses serve as well.
    Vec3 house;
    for (int attempt = 0; attempt < 3 && round["houses"] < 1; ++attempt)
    {
        if (attempt > 0)
        {
            ASSERT_TRUE(HoldUntil(window, {"Return"}, kTitleLimit, [&] { return Now()["playing"] == 1; }));
        }
        round = SteerTo(window, "house",
                        [&](RoundSave& r)
                        {
                            if (r["houses"] == 0)
                                TargetOf(r, "house", house);
                            return r["houses"] >= 1;
                        });
    }
    ASSERT_GE(round["houses"], 1) << "the breath set no house alight";
    EXPECT_EQ(round["score"], 100 * round["crystals"] + 150 * round["houses"] + 200 * round["knights"]);

    // Steered back to it without fire, high enough that the camera behind
    // looks down on it, the dragon faces the burning house again and again
    // while its fire lasts.
    house.y = 100.0f;
    Picture burning;
    bool flames = false;
    const auto sightEnd = Clock::now() + kRoundLimit;
    for (int shot = 0; shot < kFireShots && !flames && Clock::now() < sightEnd; ++shot)
    {
        round = Now();
        HoldOnly(window, KeysTowards(round, house, false));
        flames = Shoot(window, burning) && ShowsAHouseOnFire(burning);
    }
    HoldOnly(window, {});
    EXPECT_TRUE(flames) << "no flames seen round a burning house";

    XDoTool("mousemove --window " + window + " 2 2");
    ASSERT_TRUE(PressUntilTitle(window, "u", "Tolvan - upgrades 1"));
    EXPECT_TRUE(TextShows(window, LeaderboardRow(0), 40)) << "no \"no score\" row";
    Picture board;
    ASSERT_TRUE(Shoot(window, board));
    EXPECT_LT(CountIn(board, LeaderboardRow(1), IsText), 10) << "rows under the \"no score\" row";
}

// The upgrade screen names its upgrades with their costs and help; the
// leaderboard, read from the storefront service's folder, ranks its rows.
TEST_F(DemoGameEndToEndTest, TheUpgradeAndLeaderboardScreensHoldText)
{
    const fs::path boards = root / "platform" / "leaderboards";
    fs::create_directories(boards);
    const std::string board = (boards / "2").string();
    ASSERT_TRUE(BoardCreate(board.c_str(), 1));
    BoardPostResult posted;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(BoardPostScore(board.c_str(), 1000 + i, ("rider" + std::to_string(i)).c_str(),
                                   500 + 100 * i, true, posted));

    m_engine = Start(kArguments, nullptr);
    ASSERT_GT(m_engine, 0);
    const std::string window = WaitForGameWindow(m_engine);
    ASSERT_FALSE(window.empty()) << "the level never came up";
    XDoTool("mousemove --window " + window + " 2 2");
    ASSERT_TRUE(PressUntilTitle(window, "u", "Tolvan - upgrades 1"));
    EXPECT_TRUE(TextShows(window, LeaderboardRow(2), 40)) << "the third row never filled";
    Picture screens;
    ASSERT_TRUE(Shoot(window, screens));
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(CountIn(screens, LeaderboardRow(row), IsText), 40) << "row " << row;
    EXPECT_LT(CountIn(screens, LeaderboardRow(4), IsText), 10) << "a row with no score";
    // The names and costs beside the bars, and the chosen upgrade's help.
    const Box names{360, 305, 650, 500};
    const Box help{110, 585, 650, 660};
    EXPECT_GT(CountIn(screens, names, IsText), 800);
    EXPECT_GT(CountIn(screens, help, IsText), 400);
}

// Options changed in the menu go to the option file and come back at the
// next start; the window title names them while the options screen shows.
// The game starts in a window smaller than the screen; full screen opens
// the game's window again (the engine's screen change) as large as the
// screen, at once and at the next start, where the menu still answers the
// pointer.
TEST_F(DemoGameEndToEndTest, OptionsAreWrittenAndReadBackAtTheNextStart)
{
    const WindowSize screen = SizeOfScreen();
    const WindowSize small{1280 * kSmallWindowQuarters / 4, 720 * kSmallWindowQuarters / 4};
    ASSERT_EQ(screen, (WindowSize{1280, 720}));
    std::string window = StartGame(kSmallWindowArguments);
    ASSERT_FALSE(window.empty()) << "the level never came up";
    EXPECT_EQ(WaitForWindowSize(window, small), small) << "the window did not start at its own size";
    ASSERT_TRUE(PressUntilTitle(window, "m", "Tolvan - menu"));
    ASSERT_TRUE(ClickUntilTitle(window, kOptionsX, kSecondY,
                                "Tolvan - options: windowed, volume 100, day and night",
                                kSmallWindowQuarters));
    ASSERT_TRUE(ClickUntilTitle(window, kOptionsX, kSecondY,
                                "Tolvan - options: windowed, volume 75, day and night",
                                kSmallWindowQuarters));
    ASSERT_TRUE(ClickUntilTitle(window, kOptionsX, kThirdY,
                                "Tolvan - options: windowed, volume 75, always day", kSmallWindowQuarters));
    EXPECT_EQ(ReadWhole(Demo() / "OptionData.txt"), "fullscreen\t0\nvolume\t75\nsky\t1\n");
    EXPECT_EQ(SizeOfWindow(window), small) << "windowed options changed the window";

    // The button stays down until the new window names the change.
    XDoTool("mousemove --window " + window + " " + std::to_string(kOptionsX * kSmallWindowQuarters / 4) +
            " " + std::to_string(kFirstY * kSmallWindowQuarters / 4));
    XDoTool("mousedown --window " + window + " 1");
    const std::string full = WaitForWindowTitled("Tolvan - options: full screen, volume 75, always day");
    XDoTool("mouseup --window " + (full.empty() ? window : full) + " 1");
    ASSERT_FALSE(full.empty()) << "full screen never came on: " << Title(window);
    EXPECT_NE(full, window) << "the window was not opened again";
    EXPECT_EQ(WaitForWindowSize(full, screen), screen) << "full screen does not cover the screen";
    EXPECT_EQ(ReadWhole(Demo() / "OptionData.txt"), "fullscreen\t1\nvolume\t75\nsky\t1\n");
    XDoTool("mousemove --window " + full + " 2 2");
    // Escape goes back one level at a time, and asks before it quits.
    ASSERT_TRUE(PressUntilTitle(full, "Escape", "Tolvan - menu"));
    ASSERT_TRUE(PressUntilPlaying(full, "Escape"));
    ASSERT_TRUE(PressUntilTitle(full, "Escape", "Tolvan - quit?"));
    KeysDown(full, {"Escape"});
    ASSERT_EQ(ExitWithin(m_engine, kQuitLimit), 1);

    // Asked for the small window again, the game reads full screen from the
    // option file and covers the screen.
    window = StartGame(kSmallWindowArguments);
    ASSERT_FALSE(window.empty()) << "the level never came up again";
    EXPECT_EQ(WaitForWindowSize(window, screen), screen) << "the next start is not full screen";
    ASSERT_TRUE(PressUntilTitle(window, "m", "Tolvan - menu"));
    EXPECT_TRUE(
        ClickUntilTitle(window, kOptionsX, kSecondY, "Tolvan - options: full screen, volume 75, always day"))
        << Title(window);
}
