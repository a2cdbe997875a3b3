// Runs the real executable on a copy of the demo tree and reads what it wrote.

#include "EndToEndFixture.h"
#include "GameWindowFixture.h"

TEST_F(EndToEndTest, WritesItsLogsRunsFramesAndQuitsOnSigterm)
{
    const pid_t child = Start({"-nosound"}, nullptr);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WaitFor(Demo() / "tolvan.log", kStartLimit));
    // The graphics log is written once the display is up and draws.
    EXPECT_TRUE(WaitForText(Demo() / "bin" / "tolvanGFX.log", "Using Vertex array objects", kStartLimit));
    // The game log tells when the first frame was drawn.
    EXPECT_TRUE(WaitForText(Demo() / "tolvan.log", "First frame drawn ", kStartLimit));
    EXPECT_EQ(StopWithin(child, kQuitLimit), 1);

    // The performance log sits in the working folder and holds the start stamp.
    const std::string stamp = ReadWhole(Demo() / "bin" / "tolvanPerf.log");
    EXPECT_GT(stamp.size(), 10u);
    EXPECT_EQ(stamp.substr(stamp.size() - 2), "\n\n");
    EXPECT_NE(stamp.find('\''), std::string::npos);
    EXPECT_TRUE(fs::exists(Demo() / "bin" / "tolvanGFX.log"));
    EXPECT_TRUE(fs::is_directory(root / "platform"));

    // The demo's scripts compile and run without an error report.
    const std::string log = ReadWhole(Demo() / "tolvan.log");
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Open script"), std::string::npos) << log;
}

TEST_F(EndToEndTest, PlatformOffLeavesItsFolderUntouched)
{
    const pid_t child = Start({"-nosound"}, "off");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WaitFor(Demo() / "tolvan.log", kStartLimit));
    EXPECT_EQ(StopWithin(child, kQuitLimit), 1);
    EXPECT_FALSE(fs::exists(root / "platform"));
}

TEST_F(EndToEndTest, ScriptErrorsAreReportedInTheLogAndTheEngineRunsOn)
{
    std::ofstream(Demo() / "data" / "syntax.nut") << "local a = 1;\nlocal b = = 2;\n";
    std::ofstream(Demo() / "data" / "broken.nut")
        << "dofile(\"syntax.nut\");\nlocal here = 1;\nhere.missing = 2;\n";
    const pid_t child = Start({"-nosound", "-startup", "broken.nut"}, nullptr);
    ASSERT_GT(child, 0);
    const fs::path log = Demo() / "tolvan.log";
    const bool reported = WaitForText(log, "Squirrel error : ", kStartLimit);
    EXPECT_EQ(StopWithin(child, kQuitLimit), 1);
    ASSERT_TRUE(reported) << ReadWhole(log);
    const std::string text = ReadWhole(log);
    EXPECT_NE(text.find("compile error:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("data/syntax.nut(2) : (col "), std::string::npos) << text;
    EXPECT_NE(text.find("Script compile 'syntax.nut' failed.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("----------------\nSquirrel error : "), std::string::npos) << text;
    EXPECT_NE(text.find("        CALLSTACK:\n"), std::string::npos) << text;
    // the failing assignment is the script's last instruction: 3.0 names the line where the script ends
    EXPECT_NE(text.find("data/broken.nut(4) : "), std::string::npos) << text;
    EXPECT_LT(text.find("compile error:"), text.find("Squirrel error : "));
}

// One script error stops the scripts and nothing in the window says so: the
// terminal gets one line naming the log, whether the script failed to
// compile or failed while it ran.
TEST_F(EndToEndTest, AScriptErrorIsToldOnTheTerminalOnceNamingTheLog)
{
    struct Failure
    {
        const char* what;
        const char* script;
    };
    const Failure failures[] = {
        {"compile error", "local a = 1;\nlocal b = = 2;\n"},
        {"run-time error", "local here = 1;\nhere.missing = 2;\n"},
        {"run-time error in a later frame", "function GameStep(dt) { local here = 1; here.missing = 2; }\n"},
    };
    for (const Failure& failure : failures)
    {
        SCOPED_TRACE(failure.what);
        std::ofstream(Demo() / "data" / "stops.nut", std::ios::trunc) << failure.script;
        fs::remove(Demo() / "tolvan.log");
        errorOutput = root / "stderr.txt";
        const pid_t child = Start({"-nosound", "-startup", "stops.nut"}, nullptr);
        ASSERT_GT(child, 0);
        const fs::path log = fs::canonical(Demo()) / "tolvan.log";
        const std::string line =
            "Tolvan: a script error stopped the game's scripts; see " + log.string() + ". ";
        const bool told = WaitForText(errorOutput, line, kStartLimit);
        // Frames go on being drawn after it, and the line is not said again.
        const bool drawn = WaitForText(log, "First frame drawn ", kStartLimit);
        EXPECT_EQ(StopWithin(child, kQuitLimit), 1);
        const std::string terminal = ReadWhole(errorOutput);
        EXPECT_TRUE(told && drawn) << terminal << ReadWhole(log);
        EXPECT_EQ(terminal.find(line), terminal.rfind(line)) << terminal;
        EXPECT_NE(terminal.find("Close the window or press Alt+F4 to end the game.\n"), std::string::npos)
            << terminal;
    }
}

TEST_F(EndToEndTest, ReportsFromMountingReachTheLogAndASecondStartLeavesTheLogsAlone)
{
    std::ofstream(Demo() / "data" / "damaged.darnix") << "not an archive at all";
    const pid_t first = Start({"-nosound"}, nullptr);
    ASSERT_GT(first, 0);
    const fs::path log = Demo() / "tolvan.log";
    const bool reported = WaitForText(log, "damaged.darnix does not open", kStartLimit);
    // The graphics log is written once the display is up, which comes after
    // the mount under a loaded machine: compare against the whole of it.
    EXPECT_TRUE(WaitForText(Demo() / "bin" / "tolvanGFX.log", "Using Vertex array objects", kStartLimit));
    const std::string stamp = ReadWhole(Demo() / "bin" / "tolvanPerf.log");
    const std::string graphics = ReadWhole(Demo() / "bin" / "tolvanGFX.log");

    // A second start is refused and must not truncate the running one's logs.
    const pid_t second = Start({"-nosound"}, nullptr);
    ASSERT_GT(second, 0);
    int status = -1;
    bool ended = false;
    const auto end = Clock::now() + kStartLimit;
    while (!ended && Clock::now() < end)
    {
        ended = waitpid(second, &status, WNOHANG) == second;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended)
    {
        kill(second, SIGKILL);
        waitpid(second, &status, 0);
    }
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadWhole(Demo() / "bin" / "tolvanPerf.log"), stamp);
    EXPECT_EQ(ReadWhole(Demo() / "bin" / "tolvanGFX.log"), graphics);
    EXPECT_FALSE(stamp.empty());

    EXPECT_EQ(StopWithin(first, kQuitLimit), 1);
    EXPECT_TRUE(reported) << ReadWhole(log);
}

namespace
{
class MusicEndToEndTest : public RunningGameTest
{
};
} // namespace

// With sound on (OpenAL's null output under test) the demo's music stream must
// outlive three pieces, or game.nut raises a script error at 3.5 s of game time.
// The first tip opens 1.5 s into the level and types for 8 s: once the title
// says it has typed itself out, the check has run, however slowly the game runs.
TEST_F(MusicEndToEndTest, TheDemoMusicStreamOutlivesThreePieces)
{
    m_engine = Start(InASmallWindow({}), nullptr);
    ASSERT_GT(m_engine, 0);
    const std::string window = WaitForGameWindow(m_engine);
    ASSERT_FALSE(window.empty()) << "the level never came up";
    ASSERT_TRUE(WaitForTitle(window, "Tolvan - tip", kLevelLimit)) << Title(window);
    ASSERT_TRUE(WaitForTitle(window, "Tolvan - playing", kLevelLimit)) << Title(window);
    EXPECT_EQ(StopWithin(m_engine, kQuitLimit), 1);
    const std::string text = ReadWhole(Demo() / "tolvan.log");
    EXPECT_EQ(text.find("Squirrel error"), std::string::npos) << text;
    EXPECT_EQ(text.find("Pendrel Audio"), std::string::npos) << text;
    EXPECT_EQ(text.find("OpenAL could not"), std::string::npos) << text;
}

// "-sync 1" asks each frame to wait for the display's refresh. Where the
// driver does not take the swap interval (a software driver under Xvfb),
// the shell paces the frames instead and the log says so once; "-sync 0"
// stays unpaced. A script counts the frames drawn over three seconds of the
// wall clock and throws the count, so that the log carries it.
TEST_F(EndToEndTest, FramesUnderSyncOneComeNoFasterThanTheRefresh)
{
    std::ofstream(Demo() / "data" / "frames.nut")
        << "timer <- RealTimer();\nframes <- 0;\n"
           "function ViewUpdate(dt)\n{\n"
           "    if (!::timer.IsStarted()) { ::timer.Start(); return; }\n"
           "    ::frames += 1;\n"
           "    local seconds = ::timer.GetTime();\n"
           "    if (seconds >= 3.0)\n"
           "        throw \"drew \" + ::frames + \" frames in \" + seconds + \" seconds\";\n"
           "}\n";
    const std::string paced = "the shell paces the frames instead, ";
    for (const char* sync : {"1", "0"})
    {
        SCOPED_TRACE(std::string("-sync ") + sync);
        fs::remove(Demo() / "tolvan.log");
        const pid_t child =
            Start(InASmallWindow({"-nosound", "-sync", sync, "-startup", "frames.nut"}), nullptr);
        ASSERT_GT(child, 0);
        const fs::path log = Demo() / "tolvan.log";
        const bool counted = WaitForText(log, " seconds.\n", kStartLimit);
        EXPECT_EQ(StopWithin(child, kQuitLimit), 1);
        const std::string text = ReadWhole(log);
        ASSERT_TRUE(counted) << text;
        int frames = 0;
        float seconds = 0.0f;
        const size_t at = text.find("Squirrel error : drew ");
        ASSERT_NE(at, std::string::npos) << text;
        ASSERT_EQ(
            sscanf(text.c_str() + at, "Squirrel error : drew %d frames in %f seconds", &frames, &seconds), 2);
        const size_t said = text.find(paced);
        if (sync[0] == '0')
        {
            EXPECT_EQ(said, std::string::npos) << text;
            continue;
        }
        // A driver that keeps to the interval itself paces without a word,
        // at the display's rate: the tests run under Xvfb, at 60 Hz at most.
        if (said == std::string::npos)
        {
            EXPECT_LE(float(frames), seconds * 60.0f + 2.0f) << text;
            continue;
        }
        EXPECT_EQ(said, text.rfind(paced)) << "said more than once\n" << text;
        float apart = 0.0f;
        ASSERT_EQ(sscanf(text.c_str() + said + paced.size(), "%f ms apart", &apart), 1) << text;
        ASSERT_GT(apart, 0.0f);
        // Two frames more than the rate allows: one for where the count
        // began, one for the rounding of the logged time apart.
        EXPECT_LE(float(frames), seconds * 1000.0f / apart + 2.0f) << text;
    }
}
