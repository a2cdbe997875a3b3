/*
 * Exercises the remote script debugger over a loopback TCP connection and through its text
 * helpers. A TestClient connects to the port the debugger opened. Its reader thread splits replies
 * on CRLF and, at each reply starting with "<break line=", sends the next queued command. The
 * ScriptDebuggerTest fixture moves into a temporary working folder, installs NeverStop as the
 * stop-waiting callback and restores MessagePump in TearDown, while Attach creates the debugger,
 * connects and sends "rd" last. Tests either run scripts into breakpoints and errors or feed bytes
 * straight to Receive and Update, and SilencedStdout and HangUpAfter keep floods quiet and stop a
 * stuck send from hanging the run.
 */
#include "ScriptTestFixture.h"

#include "platform/Shell.h"
#include "script/ScriptDebugger.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace
{
// A generous bound for a reply that must come: only a broken debugger waits it out.
constexpr auto kReplyBound = std::chrono::seconds(60);

// A debugger client on the loopback: a thread reads reply lines; at every
// break it answers with the next of its commands.
class TestClient
{
public:
    // Close joins the reader thread first, because a std::thread destroyed while still joinable
    // would call std::terminate.
    ~TestClient() { Close(); }

    // A client that does not read takes the smallest receive buffer, so the
    // replies pile up in the debugger soon.
    bool Connect(int port, bool reads = true)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        // The receive buffer has to be set before connect, since the TCP window it allows is
        // offered during the handshake; a reading client keeps the system default.
        const int smallest = 1;
        if (!reads)
            setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
        sockaddr_in where = {};
        where.sin_family = AF_INET;
        where.sin_port = htons(uint16_t(port));
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // On failure the descriptor stays in m_socket, so Close still releases it.
        if (connect(m_socket, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
            return false;
        // Only a reading client gets a reader thread; without one nothing drains the socket, and
        // the debugger's replies back up on its side.
        if (reads)
            m_reader = std::thread([this] { Read(); });
        return true;
    }

    // As much of the text as the socket takes now; false once the debugger closed.
    bool SendWithoutWaiting(const std::string& text)
    {
        // Shares m_sendMutex with Send and HangUp, so a flood from the test thread cannot
        // interleave with an answer from the reader thread or race the close.
        std::lock_guard<std::mutex> lock(m_sendMutex);
        // MSG_DONTWAIT takes a partial write instead of blocking, and MSG_NOSIGNAL turns a write
        // to a closed peer into an error rather than SIGPIPE.
        const ssize_t sent = send(m_socket, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // A full buffer (EAGAIN or EWOULDBLOCK) still counts as connected. errno is read only when
        // send failed, since the || stops at sent >= 0.
        return sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
    }

    // Sends the whole text and waits until the debugger's side holds all of
    // it: nothing is left in flight for an update to wait for.
    bool SendAndWaitUntilTaken(const std::string& text)
    {
        Send(text);
        const auto end = std::chrono::steady_clock::now() + kReplyBound;
        int unacknowledged = 0;
        // SIOCOUTQ reports the bytes the peer has not yet acknowledged. The loop polls every
        // millisecond until that count reaches zero, the ioctl fails or kReplyBound passes.
        while (ioctl(m_socket, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A timeout with bytes still unacknowledged returns false.
        return unacknowledged == 0;
    }

    // Resets the connection, which frees a debugger stuck in a blocking
    // send; for a client that does not read (no reader thread holds the socket).
    void HangUp()
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        // Linger on with a zero timeout makes close send a reset and discard unsent data, so the
        // debugger's blocked send fails instead of waiting for a reader.
        const linger reset = {1, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(m_socket);
        // With m_socket at -1, a later Send does nothing and Close skips the descriptor.
        m_socket = -1;
    }

    void Send(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        if (m_socket >= 0)
            send(m_socket, text.data(), text.size(), MSG_NOSIGNAL);
    }

    // Commands to send, one at each break; "close" hangs up instead.
    void AnswerBreaks(std::vector<std::string> commands)
    {
        // Taken under m_mutex because OnLine reads the list on the reader thread. m_nextAnswer is
        // not reset, so set the list before the first break arrives.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers = std::move(commands);
    }

    bool WaitForLines(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The wait also ends when the reader saw the connection close, and the second check tells
        // that case apart: waiting for 3 lines after a close with 2 received returns false.
        return m_changed.wait_for(lock, kReplyBound, [&] { return m_lines.size() >= count || m_closed; }) &&
               m_lines.size() >= count;
    }

    // Returns a copy, so the caller can read it while the reader thread appends.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    void Close()
    {
        // Shutdown comes first so the reader's blocking recv returns 0 and the join can finish.
        // The descriptor is closed only after the join, so the reader cannot be left reading a
        // number the system has handed out again.
        if (m_socket >= 0)
            shutdown(m_socket, SHUT_RDWR);
        if (m_reader.joinable())
            m_reader.join();
        if (m_socket >= 0)
            close(m_socket);
        m_socket = -1;
    }

private:
    // Bytes gather in pending until a CRLF completes a line, so a line split across recv calls is
    // still delivered whole. Receiving "<a/>\r\n<b" hands "<a/>" to OnLine and keeps "<b". A
    // partial line left at close is discarded.
    void Read()
    {
        std::string pending;
        char bytes[4096];
        for (;;)
        {
            const ssize_t got = recv(m_socket, bytes, sizeof bytes, 0);
            if (got <= 0)
                break;
            pending.append(bytes, size_t(got));
            for (size_t end; (end = pending.find("\r\n")) != std::string::npos;)
            {
                OnLine(pending.substr(0, end));
                pending.erase(0, end + 2);
            }
        }
        // Setting m_closed under the lock and notifying lets WaitForLines stop at once rather than
        // wait out kReplyBound.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    void OnLine(const std::string& line)
    {
        std::string answer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
            // rfind at position 0 is a prefix test, so only break replies that carry a line take
            // an answer. A "<break desc=" error reply gets none and leaves m_nextAnswer where it
            // was.
            if (line.rfind("<break line=", 0) == 0 && m_nextAnswer < m_answers.size())
                answer = m_answers[m_nextAnswer++];
            m_changed.notify_all();
        }
        // The answer is sent after m_mutex is released, so a blocking send never holds up
        // WaitForLines or Lines. "close" shuts the socket down rather than closing it, which lets
        // recv return 0 and the reader end; Close frees the descriptor later.
        if (answer == "close")
            shutdown(m_socket, SHUT_RDWR);
        else if (!answer.empty())
            Send(answer + "\n");
    }

    int m_socket = -1;
    std::thread m_reader;
    // m_mutex guards the lines, the answers, the answer index and the closed flag, and pairs with
    // m_changed. m_sendMutex guards writes and the close in HangUp.
    std::mutex m_mutex, m_sendMutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_answers;
    size_t m_nextAnswer = 0;
    bool m_closed = false;
};

// SetUp installs this as the stop-waiting callback in place of MessagePump; it answers false on
// each call.
bool NeverStop()
{
    return false;
}

// Standard output to /dev/null for the scope: a flood of commands prints a
// line for each.
class SilencedStdout
{
public:
    SilencedStdout()
    {
        // Flushing before the swap sends text already buffered to the real output, and flushing in
        // the destructor keeps silenced text from coming out after the restore.
        fflush(stdout);
        // The destructor puts this saved copy of descriptor 1 back.
        m_saved = dup(1);
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, 1);
        close(nowhere);
    }
    ~SilencedStdout()
    {
        fflush(stdout);
        dup2(m_saved, 1);
        close(m_saved);
    }

private:
    int m_saved;
};

// Hangs the client up once the limit passes unless the test ends first: a
// debugger that blocks on a client that never reads is freed, and the test
// fails on what it then sees instead of hanging.
class HangUpAfter
{
public:
    // The thread starts in the constructor's initializer. m_thread is declared last, so the mutex,
    // condition and flag it uses are already built when it runs.
    HangUpAfter(TestClient& client, std::chrono::seconds limit)
        : m_thread(
              [this, &client, limit]
              {
                  std::unique_lock<std::mutex> lock(m_mutex);
                  // wait_for with a predicate returns false only when the limit passed with m_done
                  // still false, and only then is the client hung up.
                  if (!m_changed.wait_for(lock, limit, [this] { return m_done; }))
                      client.HangUp();
              })
    {
    }
    // Setting m_done wakes the thread early, so a test that ends in time leaves the client alone.
    // The join ensures no hang-up happens after the destructor returns.
    ~HangUpAfter()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

// Counts the lines that contain part at least once; a line with two matches counts once.
size_t CountOf(const std::vector<std::string>& lines, const std::string& part)
{
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line)
                                { return line.find(part) != std::string::npos; }));
}

// Searches for ` name="` with a leading space, so "line" does not match inside a longer name. For
// `<break line="6" src="a"/>` and "line" it returns "6", and an absent attribute gives an empty
// string.
std::string Attribute(const std::string& line, const std::string& name)
{
    const std::string key = " " + name + "=\"";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size();
    return line.substr(start, line.find('"', start) - start);
}

const char kStepScript[] = "function Inner(x) {\n"  // 1
                           "    local y = x + 1;\n" // 2
                           "    return y;\n"        // 3
                           "}\n"                    // 4
                           "function Outer() {\n"   // 5
                           "    local a = Inner(1);\n"
                           "    local b = a + 1;\n" // 7
                           "    return b;\n"        // 8
                           "}\n"                    // 9
                           "result <- Outer();\n"   // 10
                           "done <- 1;\n";          // 11

// A debugger on an ephemeral port over the host's VM, run in a temporary
// working folder that holds our serializer.
class ScriptDebuggerTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        char folder[4096];
        // Saves the working folder so TearDown can return to it. The temporary folder becomes the
        // folder that breakpoint sources are normalised against and the place UseSerializer writes
        // to.
        ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
        m_previousFolder = folder;
        ASSERT_EQ(chdir(dir.Path().c_str()), 0);
        ScriptDebuggerSetStopWaiting(NeverStop);
        // Debug info makes compiled scripts carry line information, which breakpoints and stepping
        // need.
        sq_enabledebuginfo(vm(), SQTrue);
    }

    void TearDown() override
    {
        // Closing the client first joins its reader thread before the debugger is shut down.
        m_client->Close();
        ScriptDebugger_Shutdown(m_debugger);
        // Puts MessagePump back for the tests that follow.
        ScriptDebuggerSetStopWaiting(MessagePump);
        EXPECT_EQ(chdir(m_previousFolder.c_str()), 0);
        ScriptTest::TearDown();
    }

    void UseSerializer()
    {
        // Reads the serializer script from the source tree and copies it into the temporary
        // folder. Without it, a break sends only its attributes, as the last test of the first
        // group shows.
        std::ifstream file(std::string(PENDREL_SOURCE_DIR) + "/demo/bin/" + kDebuggerSerializerFile);
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_FALSE(text.str().empty());
        // The text must be non-empty and under kDebuggerSerializerMax, or the test stops here.
        ASSERT_LT(text.str().size(), kDebuggerSerializerMax);
        ASSERT_TRUE(dir.WriteFile(kDebuggerSerializerFile, text.str()));
    }

    // Creates the debugger, connects, sends the commands and "rd", and waits
    // until the debugger has taken the client.
    void Attach(const std::string& commands, bool clientReads = true)
    {
        m_debugger = ScriptDebugger_Init(vm(), 0, true);
        ASSERT_NE(m_debugger, nullptr);
        ASSERT_GT(m_debugger->Port(), 0);
        ASSERT_TRUE(m_client->Connect(m_debugger->Port(), clientReads));
        // The commands go before "rd" so the debugger handles them while it waits;
        // WaitForConnections returns 0 once "rd" has been read.
        m_client->Send(commands + "rd\n");
        ASSERT_EQ(m_debugger->WaitForConnections(), 0);
    }

    void RunSource(const char* source, const char* name)
    {
        ScriptRunString(vm(), source, SQInteger(strlen(source)), name);
    }

    std::vector<std::string> Breaks()
    {
        // Keeps only break replies that carry a line, leaving out error descriptions, "<resumed/>"
        // and the other replies.
        std::vector<std::string> breaks;
        for (const std::string& line : m_client->Lines())
            if (line.rfind("<break line=", 0) == 0)
                breaks.push_back(line);
        return breaks;
    }

    ScriptDebugger* m_debugger = nullptr;
    // Held by pointer so the stepping test can swap in a fresh client for each case.
    std::unique_ptr<TestClient> m_client = std::make_unique<TestClient>();
    std::string m_previousFolder;
};

TEST_F(ScriptDebuggerTest, TheReadyHandshakeAndABreakpointUnderTheWorkingFolder)
{
    std::string folder = dir.Path();
    std::transform(folder.begin(), folder.end(), folder.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    Attach("ab 1a:" + folder + "/scripts/game.nut\n");
    EXPECT_TRUE(m_debugger->Ready());
    ASSERT_TRUE(m_client->WaitForLines(1));
    EXPECT_EQ(m_client->Lines()[0], "<addbreakpoint line=\"26\" src=\"scripts/game.nut\"/>");
    ASSERT_EQ(m_debugger->BreakPoints().size(), 1u);
    EXPECT_EQ(m_debugger->BreakPoints().begin()->source, "scripts/game.nut");

    // "1b" names a line with no breakpoint and gets an error reply. The second removal matches the
    // stored source despite the upper case and the backslash, and its reply echoes the source as
    // sent.
    m_client->Send("rb 1b:scripts/game.nut\nrb 1a:SCRIPTS\\GAME.NUT\n");
    ASSERT_TRUE(m_client->WaitForLines(1)); // the debugger answers only when it reads
    // Update is called until it fails or the removal has emptied the set.
    while (m_debugger->Update() == 0 && !m_debugger->BreakPoints().empty())
        ;
    ASSERT_TRUE(m_client->WaitForLines(3));
    EXPECT_EQ(m_client->Lines()[1], "<break desc=\"the breakpoint doesn&apos;t exists\"/>");
    EXPECT_EQ(m_client->Lines()[2], "<removebreakpoint line=\"26\" src=\"SCRIPTS\\GAME.NUT\"/>");
}

TEST_F(ScriptDebuggerTest, ABreakpointHitSendsTheStackLocalsAndWatches)
{
    UseSerializer();
    // "data/scripts/step.nut" loses its first folder and matches the script's name. Watch 1 adds
    // 40 to local a, and watch 2 names an undefined variable.
    Attach("ab 6:data/scripts/step.nut\naw 1:a + 40\naw 2:missing + 1\n");
    m_client->AnswerBreaks({"go"});
    RunSource(
        "function Outer() {\n local t = { k = \"<v>\" }; local p = Spot();\n local a = 2;\n t.self <- t;\n"
        " local b = a;\n delete t.self;\n return b;\n}\nclass Spot { x = 7 }\nOuter();\n",
        "scripts/step.nut");
    ASSERT_TRUE(m_client->WaitForLines(3));
    const std::vector<std::string> breaks = Breaks();
    ASSERT_EQ(breaks.size(), 1u);
    const std::string& line = breaks[0];
    EXPECT_EQ(line.rfind("<break line=\"6\" src=\"scripts/step.nut\" type=\"step\"><calls>"
                         "<call fnc=\"Outer\" src=\"scripts/step.nut\" line=\"6\">",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find("<l name=\"a\" type=\"integer\" val=\"2\"/>"), std::string::npos) << line;
    EXPECT_NE(line.find("<l name=\"k\" type=\"string\" val=\"&lt;v&gt;\"/>"), std::string::npos) << line;
    EXPECT_NE(line.find("<l name=\"self\" type=\"table\"/>"), std::string::npos) << "cycle guard: " << line;
    EXPECT_NE(line.find("<l name=\"x\" type=\"integer\" val=\"7\"/>"), std::string::npos)
        << "instance field: " << line;
    // a is 2 at the break, so the watch reads 2 + 40 = 42.
    EXPECT_NE(line.find("<w id=\"1\" exp=\"a + 40\" type=\"integer\" val=\"42\"/>"), std::string::npos)
        << line;
    EXPECT_NE(line.find("<w id=\"2\" exp=\"missing + 1\" error="), std::string::npos) << line;
    EXPECT_EQ(line.find("_sqdbg_"), std::string::npos) << "the hook's frame is skipped: " << line;
    EXPECT_EQ(line.find("SERIALIZE_STATE"), std::string::npos) << line;
    EXPECT_NE(line.find("</call><call fnc=\"main\""), std::string::npos) << line;
    // 16 is the length of "</calls></break>".
    EXPECT_EQ(line.substr(line.size() - 16), "</calls></break>");
    EXPECT_EQ(m_client->Lines().back(), "<resumed/>");
}

TEST_F(ScriptDebuggerTest, SteppingFromACallBreaksWhereEachCommandLeads)
{
    const struct
    {
        const char* command;
        const char* nextLine;
    } cases[] = {{"so", "7"}, {"si", "2"}, {"sr", "11"}};
    for (const auto& c : cases)
    {
        Attach("ab 6:data/scripts/step.nut\n");
        m_client->AnswerBreaks({c.command, "go"});
        RunSource(kStepScript, "scripts/step.nut");
        EXPECT_TRUE(m_client->WaitForLines(4)) << c.command;
        const std::vector<std::string> breaks = Breaks();
        ASSERT_EQ(breaks.size(), 2u) << c.command;
        EXPECT_EQ(Attribute(breaks[0], "line"), "6");
        EXPECT_EQ(Attribute(breaks[1], "line"), c.nextLine) << c.command;
        // The script runs to its end in each case, so done is set.
        EXPECT_EQ(GlobalInt("done"), 1);
        // Replacing the client destroys the old one and joins its reader. The debugger is then
        // shut down and nulled so the next case starts with a new one.
        m_client = std::make_unique<TestClient>();
        ScriptDebugger_Shutdown(m_debugger);
        m_debugger = nullptr;
    }
}

TEST_F(ScriptDebuggerTest, GoWhileRunningSendsNothingAndStepsWhileRunningChangeNothing)
{
    // "go" and the step commands arrive while the script is running; the test expects them to
    // leave the state running and produce no reply.
    Attach("go\nso\nsi\nsr\n");
    EXPECT_EQ(m_debugger->State(), kDebuggerRunning);
    // "sp" suspends. Update is called until the state changes or Update reports a failure.
    m_client->Send("sp\n");
    while (m_debugger->State() == kDebuggerRunning && m_debugger->Update() == 0)
        ;
    EXPECT_EQ(m_debugger->State(), kDebuggerSuspended);
    m_client->Send("go\n");
    while (m_debugger->State() == kDebuggerSuspended && m_debugger->Update() == 0)
        ;
    ASSERT_TRUE(m_client->WaitForLines(1));
    // The only reply of the whole exchange is the "<resumed/>" sent when "go" ends the suspension.
    EXPECT_EQ(m_client->Lines(), std::vector<std::string>{"<resumed/>"});
}

TEST_F(ScriptDebuggerTest, ARunTimeErrorBreaksWithItsEscapedText)
{
    Attach("");
    m_client->AnswerBreaks({"go"});
    // The thrown text holds quotes, a "<" and a newline, and each of them is escaped in the
    // reply's error attribute.
    RunSource("function Fail() {\n throw \"bad \\\"x\\\" <\\n\";\n}\nFail();\n", "scripts/fail.nut");
    ASSERT_TRUE(m_client->WaitForLines(2));
    const std::vector<std::string> breaks = Breaks();
    ASSERT_EQ(breaks.size(), 1u);
    // the frame's line is looked up past the throw, as in Squirrel 3.0: the function's closing line
    EXPECT_EQ(breaks[0], "<break line=\"3\" src=\"scripts/fail.nut\" type=\"error\" "
                         "error=\"bad &quot;x&quot; &lt;&quot;n\"/>");
}

TEST(ScriptDebuggerText, Escapes)
{
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {{"plain", "plain"},
                 {"<a>", "&lt;a&gt;"},
                 {"a & b", "a &amp; b"},
                 {"it's", "it&apos;s"},
                 {"\"q\"", "&quot;q&quot;"},
                 {"1\n2\r", "1&quot;n2&quot;r"},
                 {"", ""}};
    // CR and LF come out as "&quot;r" and "&quot;n", so an escaped text holds no raw line break to
    // split a reply. The empty text stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(DebuggerEscape(c.text), c.escaped) << c.text;
}

TEST(ScriptDebuggerText, BreakpointOrderIsStrictAndLookupTakesPrefixes)
{
    // BreakPointLess ignores case and separators, so a and upper are the same entry. prefix sorts
    // before a, so both can be stored, and the line is compared before the source.
    BreakPointLess less;
    const BreakPoint a{3, "scripts/a.nut"}, upper{3, "SCRIPTS\\A.NUT"}, prefix{3, "scripts/a"}, later{4, "a"};
    EXPECT_FALSE(less(a, upper));
    EXPECT_FALSE(less(upper, a));
    EXPECT_TRUE(less(prefix, a)); // distinct entries in the set
    EXPECT_FALSE(less(a, prefix));
    EXPECT_TRUE(less(a, later));
    // SourceNameLess finds neither "scripts/a" nor "scripts/a.nut" less than the other, so a
    // lookup through it treats a prefix as equal.
    EXPECT_FALSE(SourceNameLess("scripts/a", "scripts/a.nut"));
    EXPECT_FALSE(SourceNameLess("scripts/a.nut", "scripts/a"));
    EXPECT_TRUE(SourceNameLess("a.nut", "b.nut"));
}

// The game compiles its scripts under their names below data/ ("game.nut",
// "levels/a.nut") and runs in bin/ beside it: a client's path relative to
// the game's root or absolute must come down to that name.
TEST(ScriptDebuggerText, BreakpointSourcesLoseTheSharedFolderAndTheFirstFolderAfterIt)
{
    const struct
    {
        const char* source;
        const char* folder;
        const char* stored;
    } normalised[] = {
        {"scripts/game.nut", "/home/ann/demo/bin", "game.nut"},
        {"/home/ann/demo/data/game.nut", "/home/ann/demo/bin", "game.nut"},
        {"/Home/Ann/Demo/data/levels/a.nut", "/home/ann/demo/bin", "levels/a.nut"},
        {"data/levels/a.nut", "/home/ann/demo/bin", "levels/a.nut"},
        {"/home/ann/demo/bin/x.nut", "/home/ann/demo/bin", "x.nut"},
        {"c:/work/scripts/game.nut", "c:\\work", "scripts/game.nut"},
        {"/Work/Game/scripts/x.nut", "/work/game", "scripts/x.nut"},
        {"/work/gamer/x.nut", "/work/game", "x.nut"},
        {"/other/x.nut", "/work/game", "x.nut"},
        {"x.nut", "/work/game", "x.nut"},
        {"SCRIPTS\\GAME.NUT", "/work/game", "SCRIPTS\\GAME.NUT"},
        {"game.nut", "", "game.nut"},
        {"", "/work/game", ""},
    };
    // For "/work/gamer/x.nut" under "/work/game", only "/work" is shared because "gamer" is not
    // "game"; the first folder after it is dropped, leaving "x.nut". "/Work/Game/scripts/x.nut"
    // shares the whole folder apart from case, so "scripts/x.nut" stays.
    for (const auto& n : normalised)
        EXPECT_EQ(DebuggerNormaliseSource(n.source, n.folder), n.stored) << n.source << " from " << n.folder;
}

TEST_F(ScriptDebuggerTest, ElementsCloseChildlessNestAtMostTenAndCutNames)
{
    Attach("");
    const std::string longName(300, 'n');
    // A childless element closes itself as "<a/>". Sending CRLF ends that reply line for the
    // client.
    EXPECT_TRUE(m_debugger->BeginElement("a"));
    EXPECT_TRUE(m_debugger->EndElement("a"));
    m_debugger->Send("\r\n");
    // Opens kDebuggerElementDepth elements, the second with a 300-character name. One more is
    // refused, and nothing of it reaches the client.
    for (int i = 0; i < kDebuggerElementDepth; ++i)
        EXPECT_TRUE(m_debugger->BeginElement(i == 1 ? longName.c_str() : "e"));
    EXPECT_FALSE(m_debugger->BeginElement("eleventh"));
    for (int i = kDebuggerElementDepth; i-- > 0;)
        EXPECT_TRUE(m_debugger->EndElement(i == 1 ? longName.c_str() : "e"));
    // With every element closed, another EndElement has nothing to close and fails.
    EXPECT_FALSE(m_debugger->EndElement("none open"));
    m_debugger->Send("\r\n");
    ASSERT_TRUE(m_client->WaitForLines(2));
    EXPECT_EQ(m_client->Lines()[0], "<a/>");
    const std::string nested = m_client->Lines()[1];
    EXPECT_EQ(nested.find("eleventh"), std::string::npos);
    // The long name is cut to exactly kDebuggerElementName characters: that prefix followed by ">"
    // is present, and one character more is not.
    EXPECT_NE(nested.find("<" + longName.substr(0, kDebuggerElementName) + "><e"), std::string::npos);
    EXPECT_EQ(nested.find(longName.substr(0, kDebuggerElementName + 1)), std::string::npos);
}

TEST_F(ScriptDebuggerTest, ALineSplitAcrossUpdatesIsKeptAndAnOverlongLineDropped)
{
    Attach("");
    // Eight bytes with no line end add nothing. The next call completes the line to "ab
    // 5:scripts/a.nut".
    m_debugger->Receive("ab 5:scr", 8);
    EXPECT_TRUE(m_debugger->BreakPoints().empty());
    m_debugger->Receive("ipts/a.nut\r\n", 12);
    ASSERT_EQ(m_debugger->BreakPoints().size(), 1u);
    const std::string overlong = "ab 6:" + std::string(kDebuggerLineMax, 'x') + "\nab 7:b.nut\n";
    m_debugger->Receive(overlong.data(), overlong.size());
    ASSERT_EQ(m_debugger->BreakPoints().size(), 2u);
    EXPECT_EQ(m_debugger->BreakPoints().rbegin()->line, 7);
    EXPECT_TRUE(ReportsContain("dropped"));
}

TEST_F(ScriptDebuggerTest, CommandsOfBytesPastAsciiAreUnknownAndTheNextLineStillReads)
{
    Attach("");
    // The literal is split after "\xe1" because a hex escape takes every hex digit that follows
    // and would swallow the "b".
    for (const char* line : {"\xe1"
                             "b 5:scripts/a.nut\n",
                             "a\xe2 5:scripts/a.nut\n", "\xff\xff\n"})
        m_debugger->Receive(line, strlen(line));
    EXPECT_TRUE(m_debugger->BreakPoints().empty());
    // 19 is the length of "ab 5:scripts/a.nut\n".
    m_debugger->Receive("ab 5:scripts/a.nut\n", 19);
    EXPECT_EQ(m_debugger->BreakPoints().size(), 1u);
}

TEST_F(ScriptDebuggerTest, AClientThatLeavesBeforeReadyEndsTheWait)
{
    // No "rd" is sent before Close, so the wait ends with a negative result and the debugger is
    // not ready.
    m_debugger = ScriptDebugger_Init(vm(), 0, true);
    ASSERT_NE(m_debugger, nullptr);
    ASSERT_TRUE(m_client->Connect(m_debugger->Port()));
    m_client->Send("ab 1:x.nut\n");
    m_client->Close();
    EXPECT_LT(m_debugger->WaitForConnections(), 0);
    EXPECT_FALSE(m_debugger->Ready());
}

// Start-up goes on without a debugger whose client left: the scripts that
// run next must not reach the one deleted.
TEST_F(ScriptDebuggerTest, ADebuggerShutDownLeavesNoHookBehind)
{
    m_debugger = ScriptDebugger_Init(vm(), 0, true);
    ASSERT_NE(m_debugger, nullptr);
    ASSERT_TRUE(m_client->Connect(m_debugger->Port()));
    m_client->Close();
    EXPECT_LT(m_debugger->WaitForConnections(), 0);
    ScriptDebugger_Shutdown(m_debugger);
    m_debugger = nullptr;
    // Scripts run normally after shutdown, and an error in the next one reaches the host's own
    // handler.
    RunSource("local a = 1;\nreached <- a + 1;\n", "scripts/after.nut");
    EXPECT_EQ(GlobalInt("reached"), 2);
    ClearReports();
    RunSource("local t = {};\nt.missing += 1;\n", "scripts/broken.nut");
    EXPECT_TRUE(ReportsContain("Squirrel error")) << "the host's handler reports again";
}

TEST_F(ScriptDebuggerTest, ADisconnectInABreakDetachesAndAsksToQuit)
{
    Attach("ab 2:data/scripts/d.nut\n");
    m_client->AnswerBreaks({"close"});
    ShellResetQuit();
    RunSource("local a = 1;\nlocal b = 2;\nreached <- a + b;\n", "scripts/d.nut");
    EXPECT_EQ(GlobalInt("reached"), 3) << "the script goes on after the break";
    EXPECT_EQ(m_debugger->State(), kDebuggerDisabled);
    EXPECT_FALSE(m_debugger->Attached());
    // MessagePump returning true shows that the disconnect asked the process to end.
    EXPECT_TRUE(MessagePump());
    ShellResetQuit();
}

TEST(ScriptDebuggerPort, TheVariableNamesTheListenPortWhenItIsOne)
{
    // An unset or empty variable falls back to kDebuggerPort silently, and values from 1 to 65535
    // are taken. Zero, values past 65535, negatives, trailing letters and numbers too long to fit
    // fall back with a log line.
    const struct
    {
        const char* value; // null: unset
        int port;
        bool reported;
    } cases[] = {
        {nullptr, kDebuggerPort, false},
        {"", kDebuggerPort, false},
        {"4321", 4321, false},
        {"65535", 65535, false},
        {"0", kDebuggerPort, true},
        {"65536", kDebuggerPort, true},
        {"-5", kDebuggerPort, true},
        {"12ab", kDebuggerPort, true},
        {"99999999999999999999", kDebuggerPort, true},
    };
    for (const auto& c : cases)
    {
        if (c.value)
            setenv(kDebuggerPortVariable, c.value, 1);
        else
            unsetenv(kDebuggerPortVariable);
        // Each case has its own LogCapture, so each expectation sees only that case's log.
        LogCapture log;
        EXPECT_EQ(DebuggerListenPort(), c.port) << (c.value ? c.value : "unset");
        EXPECT_EQ(!log.Empty(), c.reported) << (c.value ? c.value : "unset");
    }
    // Unset at the end so later tests see the default port.
    unsetenv(kDebuggerPortVariable);
}

TEST_F(ScriptDebuggerTest, ADisconnectWhileRunningDetachesOnce)
{
    Attach("");
    m_client->Close();
    // LastPoll is zeroed so the run's next poll is not held back by the time of the last one. The
    // 20000-step loop gives the script's hook its chances to find the closed client.
    m_debugger->LastPoll() = 0;
    RunSource("local n = 0;\nfor (local i = 0; i < 20000; i += 1)\n n += 1;\ncount <- n;\n", "scripts/r.nut");
    EXPECT_EQ(GlobalInt("count"), 20000);
    EXPECT_EQ(m_debugger->State(), kDebuggerDisabled);
    // The debugger ends disabled and records the socket failure.
    EXPECT_TRUE(m_debugger->SocketFailureRaised());
}

TEST_F(ScriptDebuggerTest, WithoutASerializerABreakSendsItsAttributesOnly)
{
    Attach("ab 1:data/scripts/s.nut\n");
    m_client->AnswerBreaks({"go"});
    RunSource("s <- 1;\n", "scripts/s.nut");
    ASSERT_TRUE(m_client->WaitForLines(3));
    EXPECT_EQ(Breaks(), std::vector<std::string>{"<break line=\"1\" src=\"scripts/s.nut\" type=\"step\"/>"});
    EXPECT_TRUE(ReportsContain("no serializer"));
}
} // namespace

namespace
{
// The client sends breakpoints frame after frame and never reads a reply:
// each frame still runs its script, the client is dropped once its replies
// pass the bound, and that is said once.
TEST_F(ScriptDebuggerTest, AClientThatNeverReadsIsDroppedOnceAndTheFramesGoOn)
{
    // The client takes no replies. Each frame sends 2000 lines of 23 bytes, 46000 bytes in all,
    // and each breakpoint command draws a reply. The unread replies grow until they pass
    // kDebuggerQueueMax.
    Attach("", false);
    LogCapture log;
    std::string flood;
    for (int i = 0; i < 2000; ++i)
        flood += "ab 1:scripts/flood.nut\n";
    // Creates the counter that each frame adds to.
    RunSource("frames <- 0;\n", "scripts/frame.nut");
    int frames = 0;
    {
        SilencedStdout quiet;
        HangUpAfter watchdog(*m_client, kReplyBound);
        // Runs at most 5000 frames and stops as soon as the debugger lets the client go.
        for (; frames < 5000 && m_debugger->Attached(); ++frames)
        {
            m_client->SendWithoutWaiting(flood);
            m_debugger->LastPoll() = 0;
            RunSource("frames += 1;\n", "scripts/frame.nut");
        }
    }
    EXPECT_FALSE(m_debugger->Attached());
    EXPECT_GT(m_debugger->UnreadAtDrop(), kDebuggerQueueMax);
    // The script's counter equals the frames run, so the drop skipped no frame.
    EXPECT_EQ(GlobalInt("frames"), frames) << "every frame ran its script";
    // Exactly one log line starts with "Remote debugger:", so the drop is reported once.
    EXPECT_EQ(CountOf(log.Lines(), "Remote debugger:"), 1u) << log.Text();
    EXPECT_TRUE(log.Contains("bytes of replies unread; dropped, the game goes on without it")) << log.Text();
    EXPECT_FALSE(log.Contains("Squirrel error")) << "the drop raises nothing in the script: " << log.Text();

    // After the drop a frame still runs and nothing new is logged.
    RunSource("frames += 1;\n", "scripts/frame.nut");
    EXPECT_EQ(GlobalInt("frames"), frames + 1);
    EXPECT_EQ(CountOf(log.Lines(), "Remote debugger:"), 1u) << log.Text();
}

// A break whose reply alone passes the bound, to a client that never reads:
// the client is dropped, which ends the session as a client that left
// during the break does.
TEST_F(ScriptDebuggerTest, AClientDroppedDuringABreakEndsTheSessionAsALeavingOneDoes)
{
    Attach("", false);
    LogCapture log;
    ShellResetQuit();
    {
        SilencedStdout quiet;
        HangUpAfter watchdog(*m_client, kReplyBound);
        // Each '<' goes out as four bytes: the error text makes a reply of 8 MiB.
        RunSource("local s = \"<\";\nwhile (s.len() < 2000000)\n s += s;\nthrow s;\n", "scripts/big.nut");
    }
    // Doubling from one character stops at 2^21 = 2097152 characters, the first power of two not
    // under 2000000. At four bytes each that is 8388608 bytes, and the drop leaves the debugger
    // disabled and asks the process to quit.
    EXPECT_EQ(m_debugger->State(), kDebuggerDisabled);
    EXPECT_GT(m_debugger->UnreadAtDrop(), kDebuggerQueueMax);
    EXPECT_EQ(CountOf(log.Lines(), "Remote debugger:"), 1u) << log.Text();
    EXPECT_TRUE(log.Contains("bytes of replies unread during a break; dropped, quitting")) << log.Text();
    EXPECT_TRUE(MessagePump()) << "the process is asked to end";
    ShellResetQuit();
}

// More commands at once than one update reads: the update reads its share
// and returns, and the next updates read the rest.
TEST_F(ScriptDebuggerTest, OneUpdateReadsABoundedShareOfWhatWaits)
{
    Attach("");
    std::string commands;
    size_t count = 0;
    char line[32];
    // Commands are added until they reach three times kDebuggerReadPerUpdate bytes, so one Update
    // cannot read them all.
    while (commands.size() < 3 * kDebuggerReadPerUpdate)
    {
        // Ids are written in hexadecimal and each one is distinct; the 26th is "aw 1a:x".
        snprintf(line, sizeof line, "aw %zx:x\n", ++count);
        commands += line;
    }
    // All bytes reach the debugger's side before the first Update, so a short read can only come
    // from the per-update bound, not from data still in flight.
    ASSERT_TRUE(m_client->SendAndWaitUntilTaken(commands));
    SilencedStdout quiet;
    // The first Update adds some watches but not all, and later calls read the rest until every id
    // is stored.
    EXPECT_EQ(m_debugger->Update(), 0);
    EXPECT_GT(m_debugger->Watches().size(), 0u);
    EXPECT_LT(m_debugger->Watches().size(), count);
    while (m_debugger->Watches().size() < count && m_debugger->Update() == 0)
        ;
    EXPECT_EQ(m_debugger->Watches().size(), count);
}
} // namespace

// A client sending 10 MB of garbage drops a line every kDebuggerLineMax
// bytes: the log hears of it once every few seconds, with the count.
TEST_F(ScriptDebuggerTest, GarbageFromAClientIsReportedOnceEveryFewSeconds)
{
    // The ManualClock lets the test move time forward itself rather than wait.
    ManualClock clock;
    Attach("");
    LogCapture log;
    std::string garbage;
    // Each line is 2000 'g' characters and a newline, 2001 bytes, past kDebuggerLineMax. 525 lines
    // give 1050525 bytes, just over a megabyte.
    while (garbage.size() < 1024 * 1024)
        garbage += std::string(2000, 'g') + "\n";
    for (int megabyte = 0; megabyte < 10; ++megabyte)
        m_debugger->Receive(garbage.data(), garbage.size());
    // A second search starting past the first "dropped" finds nothing, so ten megabytes of dropped
    // lines were logged once.
    EXPECT_EQ(log.Text().find("dropped", log.Text().find("dropped") + 1), std::string::npos) << log.Text();
    // Moving the clock forward lets the next drop be reported again, this time with the count of
    // dropped lines.
    clock.Advance(6000000);
    m_debugger->Receive(garbage.data(), garbage.size());
    EXPECT_NE(log.Text().find("lines over 1023 characters were dropped"), std::string::npos) << log.Text();
    // A valid line after all the garbage still adds a breakpoint.
    m_debugger->Receive("ab 7:b.nut\n", 11);
    EXPECT_EQ(m_debugger->BreakPoints().size(), 1u) << "the client is still heard";
}
