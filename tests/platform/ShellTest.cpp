#include "platform/Shell.h"

#include "PlatformTestSupport.h"
#include "core/AtomicFile.h"
#include "platform/CommandLine.h"
#include "platform/Input.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// A stand-in application; a frame budget keeps a broken quit from hanging.
constexpr int kFrameBudget = 50;

// Declared ahead so TestFrame can start the second process before the class is defined.
class SecondProcess;
int StartSecondProcess(SecondProcess& process);

struct TestApplication
{
    int inits = 0;
    int frames = 0;
    int shutdowns = 0;
    // Frame at which TestFrame asks to quit. A value of 0 never matches, since frames count from
    // 1, which leaves the quit to a signal, a key or the frame budget.
    int quitAtFrame = 1;
    bool raiseTermAtFirstFrame = false;
    bool pushAltF4AtFirstFrame = false;
    // When not negative, the quit asks for this exit code.
    int quitExitCode = -1;
    bool screenSaverHeldOff = false;
    int secondProcessResult = -1;
    // Not owned; when set, frame 1 lets this forked process run and stores its exit code in
    // secondProcessResult.
    SecondProcess* secondProcess = nullptr;
    // When set, init writes a file larger than the file size limit there.
    std::string cutWritePath;
    bool cutWriteSucceeded = true;
};

TestApplication g_app;

// A write past the file size limit, with the limit put back afterwards.
bool WritePastTheFileSizeLimit(const std::string& path)
{
    rlimit previous = {};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered, to 4096 bytes, so the 64 KiB write below must go past it.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::vector<uint8_t> save(64 * 1024, 0x5a);
    const bool written = WriteFileAtomically(path.c_str(), save.data(), save.size());
    // Restored before returning so later writes in the same process keep the previous limit.
    setrlimit(RLIMIT_FSIZE, &previous);
    return written;
}

int TestInit()
{
    ++g_app.inits;
    // Input is brought up here and torn down in TestShutdown, matching the InputUpdate done in
    // each frame.
    InputInit();
    if (!g_app.cutWritePath.empty())
        g_app.cutWriteSucceeded = WritePastTheFileSizeLimit(g_app.cutWritePath);
    return 1;
}

void RaiseTermWhileTheLogsOpen()
{
    raise(SIGTERM);
}

void TestFrame()
{
    ++g_app.frames;
    InputUpdate();
    if (g_app.frames == 1)
    {
        // Read during the first frame, while the shell runs, to see that it turned the screen
        // saver off.
        g_app.screenSaverHeldOff = !SDL_IsScreenSaverEnabled();
        if (g_app.raiseTermAtFirstFrame)
            raise(SIGTERM);
        if (g_app.pushAltF4AtFirstFrame)
        {
            // Right Alt then F4 as key-down events, which the shell sees on a later pump.
            PushKey(SDL_SCANCODE_RALT, true);
            PushKey(SDL_SCANCODE_F4, true);
        }
        if (g_app.secondProcess)
            g_app.secondProcessResult = StartSecondProcess(*g_app.secondProcess);
    }
    // On the quit frame an exit code takes precedence; otherwise the quit frame or the 50-frame
    // budget ends the run with a plain quit.
    if (g_app.frames == g_app.quitAtFrame && g_app.quitExitCode >= 0)
        RequestQuitWithExitCode(g_app.quitExitCode);
    else if (g_app.frames == g_app.quitAtFrame || g_app.frames >= kFrameBudget)
        RequestQuit();
}

void TestShutdown()
{
    ++g_app.shutdowns;
    InputShutdown();
}

// The program started a second time, in a process forked before the first
// touches the window system: it waits until told to start, runs the shell
// with the stand-in application and ends with the shell's exit code.
class SecondProcess
{
public:
    // Forks at construction, before the test's own ShellMain touches the window system; the child
    // blocks on the pipe until Start writes to it. If pipe or fork fails, m_pid is not positive
    // and Start returns -1.
    SecondProcess()
    {
        if (pipe(m_pipe) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
            RunChild();
        // The parent only writes, so it drops the read end; this also runs when fork failed.
        close(m_pipe[0]);
    }

    // Releases and reaps the child even if the test never started it; after an earlier Start,
    // m_pid is -1 and this returns at once.
    ~SecondProcess() { Start(); }

    // Lets the second process run and waits for its exit code; -1 when it did not end normally.
    int Start()
    {
        if (m_pid <= 0)
            return -1;
        const bool told = write(m_pipe[1], "g", 1) == 1;
        // Closing the write end after the one byte means a child that misses it reads end of file
        // and leaves with 99.
        close(m_pipe[1]);
        int status = 0;
        const bool ended = waitpid(m_pid, &status, 0) == m_pid;
        // Cleared so the destructor's call neither writes nor waits again.
        m_pid = -1;
        return told && ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    [[noreturn]] void RunChild()
    {
        close(m_pipe[1]);
        char go = 0;
        if (read(m_pipe[0], &go, 1) != 1)
            _exit(99);
        // The child holds a copy of the parent's g_app, secondProcess included. Resetting it stops
        // the child from starting yet another process and gives it fresh counters.
        g_app = TestApplication();
        char name[] = "pendrel";
        char* argv[] = {name, nullptr};
        // _exit skips atexit handlers and static destructors, so the child does not run the test
        // framework teardown meant for the parent.
        _exit(ShellMain(1, argv, ShellApplication{TestInit, TestFrame, TestShutdown}));
    }

    int m_pipe[2] = {-1, -1};
    pid_t m_pid = -1;
};

int StartSecondProcess(SecondProcess& process)
{
    return process.Start();
}

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override { g_app = TestApplication(); }

    // All options travel as one argv entry, so CommandLineGet returns the string as given; with no
    // argument argc is 1.
    int Run(const char* arguments = nullptr)
    {
        char name[] = "pendrel";
        char* argv[3] = {name, const_cast<char*>(arguments), nullptr};
        return ShellMain(arguments ? 2 : 1, argv, ShellApplication{TestInit, TestFrame, TestShutdown});
    }

    TempDir m_folder;
    // Points the shell's lock and settings files into the temporary folder and fixes the instance
    // name, which the lock file takes its name from.
    ScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_folder.Path().c_str()};
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_folder.Path().c_str()};
    ScopedEnv m_instance{"PENDREL_INSTANCE", "ShellTest"};
};

TEST_F(ShellTest, RunsInitFramesAndShutdownAndEndsWithOne)
{
    g_app.quitAtFrame = 3;
    EXPECT_EQ(Run("-windowed -rsize 800 600"), kShellExitDone);
    EXPECT_EQ(g_app.inits, 1);
    EXPECT_EQ(g_app.frames, 3);
    EXPECT_EQ(g_app.shutdowns, 1);
    EXPECT_TRUE(g_app.screenSaverHeldOff);
    EXPECT_STREQ(CommandLineGet(), "-windowed -rsize 800 600");
    // The shell destroys its window before returning.
    EXPECT_EQ(GetMainWindow(), nullptr);
    // Nothing of the user's lasts beyond the run: the folder holds the lock file alone.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        EXPECT_EQ(entry.path().filename(), "ShellTest.lock");
}

TEST_F(ShellTest, AQuitWithAnExitCodeEndsWithItOnceAndTheNextRunWithOne)
{
    g_app.quitAtFrame = 2;
    g_app.quitExitCode = 0;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_app.frames, 2);
    EXPECT_EQ(g_app.shutdowns, 1);

    // Reset by hand because SetUp ran only once; the second run asks for no exit code and gets the
    // default.
    g_app = TestApplication();
    EXPECT_EQ(Run(), kShellExitDone);
}

TEST_F(ShellTest, SecondInstanceIsRefusedWhileTheFirstRuns)
{
    SecondProcess second;
    g_app.secondProcess = &second;
    EXPECT_EQ(Run(), kShellExitDone);
    // The child was let run during frame 1 while the parent held the instance lock, so its own
    // ShellMain refused.
    EXPECT_EQ(g_app.secondProcessResult, kShellExitOtherInstance);
    EXPECT_EQ(g_app.frames, 1);
}

TEST_F(ShellTest, AnotherInstanceNameRunsBesideAHeldOne)
{
    SingleInstance first;
    ASSERT_TRUE(first.Acquire("ShellTest"));
    EXPECT_EQ(Run(), kShellExitOtherInstance);
    // Init never ran: the held lock refused the run first.
    EXPECT_EQ(g_app.inits, 0);

    // The lock is per instance name, so another PENDREL_INSTANCE is not blocked by the held one.
    ScopedEnv other("PENDREL_INSTANCE", "ShellTestBeside");
    EXPECT_EQ(Run(), kShellExitDone);
    EXPECT_EQ(g_app.inits, 1);
}

TEST_F(ShellTest, NoWindowEndsWithTwo)
{
    // A video driver that does not exist makes the window system fail to start. The hint is reset
    // at the end so later tests get the default driver.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    LogCapture reports;
    EXPECT_EQ(Run(), kShellExitNoWindow);
    EXPECT_EQ(g_app.inits, 0);
    EXPECT_NE(reports.Text().find("could not start the window system"), std::string::npos);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

TEST_F(ShellTest, TermSignalQuitsLikeAClose)
{
    g_app.quitAtFrame = 0;
    g_app.raiseTermAtFirstFrame = true;
    // SIGTERM raised in frame 1 ends the loop before frame 2, shutdown still runs, and the exit
    // code is that of a normal quit.
    EXPECT_EQ(Run(), kShellExitDone);
    EXPECT_EQ(g_app.frames, 1);
    EXPECT_EQ(g_app.shutdowns, 1);
}

// A quit signal that comes before the loop (while the logs open) is served
// by the first pump: no frame runs, and shutdown still does.
TEST_F(ShellTest, TermSignalDuringStartUpQuitsBeforeTheFirstFrame)
{
    char name[] = "pendrel";
    char* argv[] = {name, nullptr};
    ShellApplication application{TestInit, TestFrame, TestShutdown};
    // openLogs is the hook the shell calls before its loop; here it raises the signal at that
    // point.
    application.openLogs = RaiseTermWhileTheLogsOpen;
    EXPECT_EQ(ShellMain(1, argv, application), kShellExitDone);
    EXPECT_EQ(g_app.inits, 1);
    EXPECT_EQ(g_app.frames, 0);
    EXPECT_EQ(g_app.shutdowns, 1);
}

// A save cut by the file size limit fails as any failed write does, and the
// engine lives on: the limit's signal does not end it.
TEST_F(ShellTest, AWritePastTheFileSizeLimitFailsAndTheRunGoesOn)
{
    g_app.quitAtFrame = 2;
    g_app.cutWritePath = m_folder.PathOf("save.dat");
    EXPECT_EQ(Run(), kShellExitDone);
    EXPECT_FALSE(g_app.cutWriteSucceeded);
    // No partial file remains at the target after the failed atomic write.
    EXPECT_FALSE(std::filesystem::exists(g_app.cutWritePath));
    EXPECT_EQ(g_app.frames, 2);
}

TEST_F(ShellTest, AltF4FromTheKeyTableQuits)
{
    g_app.quitAtFrame = 0;
    g_app.pushAltF4AtFirstFrame = true;
    EXPECT_EQ(Run(), kShellExitDone);
    // The keys pushed in frame 1 end the loop after one more frame, long before the budget.
    EXPECT_EQ(g_app.frames, 2);
}

// The window tests drive the shell's pieces without its loop.
class MainWindowTest : public ::testing::Test
{
protected:
    // Quit state belongs to the shell as a whole, so each test starts and ends with it reset.
    void SetUp() override { ShellResetQuit(); }

    void TearDown() override
    {
        DestroyMainWindow();
        // Shuts SDL down so the next test starts without it initialised.
        SDL_Quit();
        ShellResetQuit();
    }

    static void ExpectPosition(int x, int y)
    {
        int actualX = -1;
        int actualY = -1;
        SDL_GetWindowPosition(GetMainWindow(), &actualX, &actualY);
        EXPECT_EQ(actualX, x);
        EXPECT_EQ(actualY, y);
    }

    TempDir m_folder;
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_folder.Path().c_str()};
};

TEST_F(MainWindowTest, WindowIsHiddenAndReadyForOpenGL)
{
    for (const bool popup : {true, false})
    {
        ASSERT_TRUE(CreateMainWindow(popup)) << SDL_GetError();
        const Uint32 flags = SDL_GetWindowFlags(GetMainWindow());
        EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
        EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
        // Only the popup form is borderless.
        EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) != 0, popup);
        SetWindowTitle("Tolvan");
        EXPECT_STREQ(SDL_GetWindowTitle(GetMainWindow()), "Tolvan");
        DestroyMainWindow();
        EXPECT_EQ(GetMainWindow(), nullptr);
    }
}

TEST_F(MainWindowTest, MovedPositionIsWrittenAndRestored)
{
    ASSERT_TRUE(CreateMainWindow(false)) << SDL_GetError();
    // With no saved position the window opens at the origin.
    ExpectPosition(0, 0);
    PushWindowEvent(GetMainWindow(), SDL_WINDOWEVENT_MOVED, 100, 50);
    MessagePump();
    PushWindowEvent(GetMainWindow(), SDL_WINDOWEVENT_MOVED, 123, 77);
    MessagePump();
    const std::string path = SettingsStore::PathOfKey(kShellSettingsKey).c_str();
    // Two pumps that each carry a move leave nothing written; the position is saved on the next
    // pump that brings no further move.
    EXPECT_FALSE(std::filesystem::exists(path)) << "written only when the move has ended";
    MessagePump();

    SettingsStore settings;
    ASSERT_TRUE(settings.Open(kShellSettingsKey));
    uint32_t x = 0;
    uint32_t y = 0;
    ASSERT_TRUE(settings.ReadDword(kWindowPosXName, x));
    ASSERT_TRUE(settings.ReadDword(kWindowPosYName, y));
    EXPECT_EQ(x, 123u);
    EXPECT_EQ(y, 77u);

    DestroyMainWindow();
    ASSERT_TRUE(CreateMainWindow(false));
    ExpectPosition(123, 77);
    // A popup ignores the saved position and opens at the origin.
    ASSERT_TRUE(CreateMainWindow(true));
    ExpectPosition(0, 0);
}

TEST_F(MainWindowTest, MoveStillGoingWhenTheWindowClosesIsKept)
{
    ASSERT_TRUE(CreateMainWindow(false)) << SDL_GetError();
    PushWindowEvent(GetMainWindow(), SDL_WINDOWEVENT_MOVED, -20, 40);
    MessagePump();
    // Destroying the window while a move is still pending writes it out, negative x included.
    DestroyMainWindow();
    ASSERT_TRUE(CreateMainWindow(false));
    ExpectPosition(-20, 40);
}

TEST_F(MainWindowTest, PopupMovesAreNotKept)
{
    ASSERT_TRUE(CreateMainWindow(true)) << SDL_GetError();
    PushWindowEvent(GetMainWindow(), SDL_WINDOWEVENT_MOVED, 300, 200);
    MessagePump();
    MessagePump();
    SettingsStore settings;
    // Open fails because a popup's moves never create the settings.
    EXPECT_FALSE(settings.Open(kShellSettingsKey));
}

TEST_F(MainWindowTest, PositionThatIsNotADwordLeavesTheWindowAtTheOrigin)
{
    // The file sits under XDG_CONFIG_HOME. x is stored as a string, so the window stays at the
    // origin even though y is a valid dword: both must be dwords to be used.
    m_folder.WriteFile("Yrn/Pendrel.settings", "windowposx=sz:123\nwindowposy=dword:0000004d\n");
    ASSERT_TRUE(CreateMainWindow(false)) << SDL_GetError();
    ExpectPosition(0, 0);
}

TEST_F(MainWindowTest, CloseWhileQuittingIsDisallowedDoesNotEndTheLoop)
{
    ASSERT_TRUE(CreateMainWindow(false)) << SDL_GetError();
    QuitDisallow();
    PushWindowEvent(GetMainWindow(), SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // While quitting is disallowed, neither the window close nor SDL_QUIT makes MessagePump report
    // a quit.
    EXPECT_FALSE(MessagePump());
    QuitAllow();
    EXPECT_FALSE(MessagePump()) << "a close that was refused is not remembered";

    PushWindowEvent(GetMainWindow(), SDL_WINDOWEVENT_CLOSE);
    // A fresh close once quitting is allowed ends the loop.
    EXPECT_TRUE(MessagePump());
}

TEST_F(MainWindowTest, RequestedQuitWaitsUntilQuittingIsAllowed)
{
    ASSERT_TRUE(CreateMainWindow(false)) << SDL_GetError();
    QuitDisallow();
    RequestQuit();
    // Unlike a close, a requested quit is held until QuitAllow and served by the next pump.
    EXPECT_FALSE(MessagePump());
    EXPECT_FALSE(QuitAllowed());
    QuitAllow();
    EXPECT_TRUE(MessagePump());
}

TEST(ShellConstants, PlatformNameAndSavePrefix)
{
    EXPECT_STREQ(PlatformNameString(), "win");
    EXPECT_STREQ(GetSavePathPrefix(), "");
    EXPECT_FALSE(AlwaysFalse());
    EXPECT_TRUE(AlwaysTrue());
}
} // namespace
