// The remote debugger with a client: the input is what the client sends
// with its breakpoints, read before "rd" and then again a piece per break
// while a fixed script runs and stops at those breakpoints, so breaks, steps
// and the serializer's view of locals, tables, arrays, classes, watches and
// text that needs escaping are all reached; the script ends in an error,
// where the debugger breaks too. Commands first reach the line assembler and
// parser as bytes with no client at all.
//
// Each piece runs up to a command that ends a break. A watch of the target's
// own hands the debugger its next piece while a break is serialized (the
// debugger reads what has come when the break starts waiting), so one input
// drives many breaks without a second thread or a wait. The script runs with
// the base library in its root, which the serializer needs.
#include "FuzzSquirrel.h"
#include "FuzzTarget.h"

#include "platform/Shell.h"
#include "script/ScriptDebugger.h"
#include "script/ScriptHost.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The script the breakpoints stop in; its lines are counted from 1.
constexpr char kScript[] = "local numbers = [1, 2.5, \"three\", null, true, \"<a & 'b'>\\\"\"];\n" // 1
                           "local table = {name = \"t\", inner = {deep = [numbers]}};\n"
                           "class Thing { value = 3; function Twice(n) { return value * n; } }\n"
                           "function Walk(depth, list)\n"
                           "{\n" // 5
                           "    local sum = 0;\n"
                           "    foreach (item in list)\n"
                           "        sum += typeof item == \"integer\" ? item : 1;\n"
                           "    if (depth > 0)\n"
                           "        sum += Walk(depth - 1, list);\n" // 10
                           "    return sum;\n"
                           "}\n"
                           "local thing = Thing();\n"
                           "local total = Walk(3, numbers) + thing.Twice(2);\n"
                           "table.total <- total;\n" // 15
                           // An error the script does not catch: the debugger breaks on it.
                           "table.missing.total <- total;\n";
constexpr char kSource[] = "fuzz.nut";
const std::string kBreakPoints = "ab 8:fuzz.nut\nab e:fuzz.nut\naw 1:total\n";
// Under what one update reads, so the break loop never waits for more.
constexpr size_t kMaxInput = 8 << 10;

bool NeverStop()
{
    return false;
}

// The serializer the demo ships, in a folder of this process's own: the folder, or empty when it
// could not be written.
std::string WriteSerializerFolder()
{
    std::ifstream file(std::string(PENDREL_SOURCE_DIR) + "/demo/bin/" + kDebuggerSerializerFile);
    std::stringstream text;
    text << file.rdbuf();
    const std::string& folder = FuzzFreshFolder();
    const bool written = !text.str().empty() &&
                         FuzzWriteFile(folder, kDebuggerSerializerFile, text.str().data(), text.str().size());
    return written ? folder : std::string();
}

// The debugger reads its serializer from the working folder, which is the serializer's for the length of
// one input only: the fuzzer reads its corpus and writes new inputs by paths relative to where it started.
class InFolder
{
public:
    explicit InFolder(const std::string& folder) : m_back(open(".", O_RDONLY | O_DIRECTORY))
    {
        m_entered = m_back >= 0 && !folder.empty() && chdir(folder.c_str()) == 0;
    }
    ~InFolder()
    {
        if (m_back < 0)
            return;
        if (fchdir(m_back) != 0)
            abort();
        close(m_back);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    bool Entered() const { return m_entered; }

private:
    int m_back;
    bool m_entered = false;
};

// The watch that feeds the client's pieces; input lines that would change or remove it are dropped.
constexpr int kFeedWatch = 0x7EAD;
constexpr char kFeedNative[] = "_fuzz_feed_";
// Breaks are slow (each runs the serializer over every frame): a few reach every kind.
constexpr size_t kMaxPieces = 8;

// A line as the debugger parses it: carriage returns dropped, ended at a zero byte.
std::string AsParsed(const std::string& line)
{
    std::string parsed;
    for (const char c : line)
    {
        if (c == 0)
            break;
        if (c != '\r')
            parsed += c;
    }
    return parsed;
}

bool Is(const std::string& line, const char* command)
{
    return line.compare(0, 2, command) == 0;
}

// Watches are compiled and run: one that could loop or call would make the input a hang, not a finding.
bool IsSafeLine(const std::string& line)
{
    if (Is(line, "aw") && line.find_first_of("(){}") != std::string::npos)
        return false;
    if (!Is(line, "aw") && !Is(line, "rw"))
        return true;
    const char* arguments = line.size() > 3 ? line.c_str() + 3 : "";
    char* end = nullptr;
    const long id = strtol(arguments, &end, 16);
    return end == arguments || int(id) != kFeedWatch;
}

bool EndsABreak(const std::string& line)
{
    return Is(line, "go") || Is(line, "so") || Is(line, "si") || Is(line, "sr") || Is(line, "di");
}

// The input's safe lines, cut after each line that ends a break; the last piece takes what is left.
struct Pieces
{
    std::vector<std::string> texts;
    bool lastEndsABreak = false;
};

Pieces SafePieces(const uint8_t* data, size_t size)
{
    Pieces pieces;
    pieces.texts.emplace_back();
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(lines, line);)
    {
        const std::string parsed = AsParsed(line);
        if (!IsSafeLine(parsed))
            continue;
        pieces.texts.back() += parsed + '\n';
        pieces.lastEndsABreak = EndsABreak(parsed);
        if (pieces.lastEndsABreak && pieces.texts.size() < kMaxPieces)
            pieces.texts.emplace_back();
    }
    if (pieces.texts.back().empty() && pieces.texts.size() > 1)
        pieces.texts.pop_back();
    return pieces;
}

std::string Joined(const Pieces& pieces)
{
    std::string all;
    for (const std::string& piece : pieces.texts)
        all += piece;
    return all;
}

bool SendAll(int client, const std::string& bytes)
{
    return send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// The client of one input: each break gets the next piece, and with none left, the client's end.
class FeedingClient
{
public:
    FeedingClient(int socket, const Pieces& pieces) : m_socket(socket), m_pieces(pieces) {}

    void OnBreak()
    {
        // Replies are read as they come, so a long run of breaks never fills the socket.
        char bytes[4096];
        while (recv(m_socket, bytes, sizeof bytes, MSG_DONTWAIT) > 0)
        {
        }
        if (m_ended)
            return;
        if (m_fed == m_pieces.texts.size())
        {
            End();
            return;
        }
        const std::string& piece = m_pieces.texts[m_fed++];
        // A last piece that does not end the break is followed by the client's end, or the break would wait.
        if (!SendAll(m_socket, piece) || (m_fed == m_pieces.texts.size() && !m_pieces.lastEndsABreak))
            End();
    }

private:
    void End()
    {
        shutdown(m_socket, SHUT_WR);
        m_ended = true;
    }

    int m_socket;
    const Pieces& m_pieces;
    size_t m_fed = 0;
    bool m_ended = false;
};

FeedingClient* g_client = nullptr;

// The feed watch, given each frame's locals: a break serializes every frame, the script's main one
// (the only frame with "vargv") exactly once.
SQInteger FeedNative(HSQUIRRELVM vm)
{
    sq_pushstring(vm, "vargv", -1);
    const bool mainFrame = SQ_SUCCEEDED(sq_rawget(vm, 2));
    if (mainFrame && g_client)
        g_client->OnBreak();
    return 0;
}

void AddFeedNative(HSQUIRRELVM vm)
{
    sq_pushroottable(vm);
    sq_pushstring(vm, kFeedNative, -1);
    sq_newclosure(vm, FeedNative, 0);
    sq_setparamscheck(vm, 2, ".t");
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
}

int ConnectClient(int port)
{
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (client >= 0 && connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        close(client);
        return -1;
    }
    return client;
}

// All the commands go once before "rd", read while the debugger waits for its client; then a piece
// per break. With the pieces all given, the client's end ends the session at the next break.
void RunWithClient(HSQUIRRELVM vm, const Pieces& pieces)
{
    ScriptDebugger* debugger = ScriptDebugger_Init(vm, 0, false);
    if (!debugger)
        return;
    const int socket = ConnectClient(debugger->Port());
    char feedWatch[64];
    snprintf(feedWatch, sizeof feedWatch, "aw %X:%s(this)\n", kFeedWatch, kFeedNative);
    if (socket >= 0 && SendAll(socket, kBreakPoints + feedWatch + Joined(pieces) + "rd\n") &&
        debugger->WaitForConnections() == 0)
    {
        FeedingClient client(socket, pieces);
        g_client = &client;
        AddFeedNative(vm);
        debugger->EnableDebugHooks();
        ScriptRunString(vm, kScript, SQInteger(sizeof kScript - 1), kSource);
        g_client = nullptr;
    }
    ScriptDebugger_Shutdown(debugger);
    if (socket >= 0)
        close(socket);
    ShellResetQuit();
}
} // namespace

FUZZ_TARGET(sqdebug)(const uint8_t* data, size_t size)
{
    FuzzSilenceReports();
    static const std::string folder = WriteSerializerFolder();
    if (folder.empty() || size > kMaxInput)
        return 0;
    // The serializer walks the stack and compiles watches with the base library.
    HSQUIRRELVM vm = FuzzSharedVmWithBaseLibrary();
    {
        ScriptDebugger debugger(vm, false);
        debugger.Receive(reinterpret_cast<const char*>(data), size);
    }
    ScriptDebuggerSetStopWaiting(NeverStop);
    sq_enabledebuginfo(vm, SQTrue);
    const InFolder inFolder(folder);
    if (inFolder.Entered())
        RunWithClient(vm, SafePieces(data, size));
    return 0;
}
