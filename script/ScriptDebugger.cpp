/*
 * Runs a remote debugger for one Squirrel VM over a TCP line protocol. ScriptDebugger_Init binds
 * the listener, and Init installs a debug hook and an error handler as natives that carry the
 * debugger as their free variable. WaitForConnections then accepts a single client and pumps
 * Update until that client sends "rd". Update flushes queued replies and passes received bytes
 * through Receive into ParseMsg, which edits breakpoints, watches and the stepping state. Hook and
 * OnError decide when to stop; Break writes an XML-like break element, and BreakExecution keeps
 * calling Update until a command changes the state. All output goes through Send's bounded queue,
 * and a lost socket or an overflowing queue detaches the debugger.
 */
#include "script/ScriptDebugger.h"

#include "core/Clock.h"
#include "core/LogError.h"
#include "platform/Shell.h"
#include "script/ScriptHost.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
// Serves as the listener poll timeout and as the sleep between Update calls while waiting for "rd"
// or sitting in a break.
constexpr int kBreakPollMilliseconds = 10;
// The hook calls Update only when at least this much ClockNow time has passed since the last poll.
constexpr uint64_t kHookPollMicroseconds = 1000;
// Minimum gap between two dropped-line reports. Lines dropped in between are counted and reported
// together.
constexpr uint64_t kDroppedReportMicroseconds = 5000000;
// Without a cap of our own the kernel grows its send buffer to megabytes
// beyond the queue's bound.
constexpr int kClientSendBuffer = 256 << 10;
// Replies leave whole at their line end, or in pieces this large.
constexpr size_t kFlushBytes = 16 << 10;
// Registry keys under which Init stores the two hook natives; EnableDebugHooks looks them up again
// by these keys each time it reinstalls them.
constexpr char kDebugHookName[] = "_sqdbg_debug_hook_";
constexpr char kErrorHandlerName[] = "_sqdbg_error_handler_";

// Checked on each turn of a wait; a true result abandons the wait with an error. A null pointer
// makes the waits last until a client arrives.
bool (*g_stopWaiting)() = MessagePump;

// Makes backslash equal slash and ignores letter case, so "Data\Game.nut" matches "data/game.nut".
// The unsigned cast keeps tolower defined for bytes above 127.
int FoldedChar(char c)
{
    return c == '\\' ? '/' : std::tolower(static_cast<unsigned char>(c));
}

// Negative, zero or positive as strcmp, over the folded names.
int CompareFolded(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (FoldedChar(*a) != FoldedChar(*b))
            return FoldedChar(*a) - FoldedChar(*b);
    // Compares the terminator of the shorter name with the other's next character: "ab" against
    // "abc" gives 0 - 'c', which is negative.
    return FoldedChar(*a) - FoldedChar(*b);
}

// Reads the user pointer that NewNative bound as the closure's only free variable.
ScriptDebugger* FreeDebugger(HSQUIRRELVM vm)
{
    SQUserPointer debugger = nullptr;
    sq_getuserpointer(vm, -1, &debugger);
    return static_cast<ScriptDebugger*>(debugger);
}

// The natives keep their debugger as their one free variable, which sits on
// the stack top above the arguments.
ScriptDebugger* DebuggerOf(HSQUIRRELVM vm)
{
    return FreeDebugger(vm);
}

// The returned text belongs to the VM and stays valid only while the string stays on the stack.
// The fallback covers a missing argument or one that is not a string.
const char* StringArg(HSQUIRRELVM vm, SQInteger index, const char* fallback)
{
    const SQChar* text = nullptr;
    return SQ_SUCCEEDED(sq_getstring(vm, index, &text)) ? text : fallback;
}

// Called from the serializer script; raises a script error when the element stack of
// kDebuggerElementDepth is full.
SQInteger sqdbg_beginelement(HSQUIRRELVM vm)
{
    if (!DebuggerOf(vm)->BeginElement(StringArg(vm, 2, "")))
        return sq_throwerror(vm, "elements nest too deeply");
    return 0;
}

// Raises a script error when no element is open, that is when m_depth is -1.
SQInteger sqdbg_endelement(HSQUIRRELVM vm)
{
    if (!DebuggerOf(vm)->EndElement(StringArg(vm, 2, "")))
        return sq_throwerror(vm, "no element is open");
    return 0;
}

SQInteger sqdbg_attribute(HSQUIRRELVM vm)
{
    DebuggerOf(vm)->Attribute(StringArg(vm, 2, ""), StringArg(vm, 3, ""));
    return 0;
}

// Squirrel passes the event type at 2 ('l' line, 'c' call, 'r' return), the source at 3 and the
// line at 4. Hook runs first, so a break fully finishes before any socket polling here.
SQInteger sqdbg_debug_hook(HSQUIRRELVM vm)
{
    ScriptDebugger* debugger = DebuggerOf(vm);
    SQInteger event = 0, line = 0;
    sq_getinteger(vm, 2, &event);
    sq_getinteger(vm, 4, &line);
    debugger->Hook(int(event), StringArg(vm, 3, ""), int(line));
    // Only a debugger built with autoUpdate pumps its socket from inside the hook; otherwise the
    // host must call Update. A disabled debugger never polls here.
    if (!debugger->AutoUpdate() || debugger->State() == kDebuggerDisabled)
        return 0;
    // A system call per line would slow scripts many times over.
    const uint64_t now = ClockNow();
    if (now - debugger->LastPoll() < kHookPollMicroseconds)
        return 0;
    debugger->LastPoll() = now;
    // A failed Update detaches at once, so later events no longer reach this native.
    if (debugger->Update() >= 0)
        return 0;
    debugger->Detach();
    // Latches, so that only the first failure after a detach is logged or thrown.
    if (debugger->SocketFailureRaised())
        return 0;
    debugger->SocketFailureRaised() = true;
    // Our own drop is no socket failure: the script goes on undisturbed.
    if (debugger->UnreadAtDrop() > 0)
    {
        LogError("Remote debugger: the client left %zu bytes of replies unread; dropped, the game goes on "
                 "without it.\n",
                 debugger->UnreadAtDrop());
        return 0;
    }
    LogError("Remote debugger: socket failed; detached.\n");
    // Turns the lost socket into a script error at the current line.
    return sq_throwerror(vm, "socket failed");
}

// Squirrel calls this with the error at 2. The free variable sits above it, so the error exists
// only when the top is at least 3. Level 1 of the stack is the function that raised it.
SQInteger sqdbg_error_handler(HSQUIRRELVM vm)
{
    ScriptDebugger* debugger = DebuggerOf(vm);
    SQStackInfos info = {};
    const bool known = SQ_SUCCEEDED(sq_stackinfos(vm, 1, &info));
    const char* error = sq_gettop(vm) >= 3 ? StringArg(vm, 2, nullptr) : nullptr;
    // A non-string error value reaches OnError as null and is reported as "unknown".
    debugger->OnError(error, known && info.funcname ? info.funcname : "unknown",
                      known && info.source ? info.source : "unknown", known ? int(info.line) : 0);
    return 0;
}

// Expects the target table on the stack top. It pushes the key and the closure, then sq_newslot
// inserts them into the table at -3 and pops both. The table stays on the stack for the next call.
void NewNative(HSQUIRRELVM vm, ScriptDebugger* debugger, const char* name, SQFUNCTION function,
               const char* mask)
{
    sq_pushstring(vm, name, -1);
    sq_pushuserpointer(vm, debugger);
    sq_newclosure(vm, function, 1);
    sq_setnativeclosurename(vm, -1, name);
    if (mask)
        sq_setparamscheck(vm, SQInteger(strlen(mask)), mask);
    sq_newslot(vm, -3, SQFalse);
}

// Records text as the VM's last error, where the host can read it after a failed call.
void SetLastError(HSQUIRRELVM vm, const char* text)
{
    sq_throwerror(vm, text);
}

// An unset or empty variable means loopback only. Anything but a dotted IPv4 address, such as a
// host name, makes inet_pton fail and Listen give up.
bool ListenAddress(in_addr& address)
{
    const char* named = getenv(kDebuggerAddressVariable);
    if (!named || !*named)
    {
        address.s_addr = htonl(INADDR_LOOPBACK);
        return true;
    }
    return inet_pton(AF_INET, named, &address) == 1;
}

// With no descriptors, poll only waits out the timeout; a signal can end the wait early.
void SleepMilliseconds(int milliseconds)
{
    poll(nullptr, 0, milliseconds);
}
} // namespace

// The whole variable must be a decimal number from 1 to 65535: "8080x", "0" or "70000" is logged
// and replaced by kDebuggerPort. errno is cleared first so that an out-of-range strtol shows up as
// ERANGE.
int DebuggerListenPort()
{
    const char* named = getenv(kDebuggerPortVariable);
    if (!named || !*named)
        return kDebuggerPort;
    char* end = nullptr;
    errno = 0;
    const long port = strtol(named, &end, 10);
    if (errno != 0 || *end != '\0' || port < 1 || port > 65535)
    {
        LogError("Remote debugger: %s=%s is no port; listening on %d.\n", kDebuggerPortVariable, named,
                 kDebuggerPort);
        return kDebuggerPort;
    }
    return int(port);
}

// A strict order over folded characters, so case and slash direction do not matter when
// FindBreakPoint compares names.
bool SourceNameLess(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (FoldedChar(*a) != FoldedChar(*b))
            return FoldedChar(*a) < FoldedChar(*b);
    return false;
}

// Sorting by line first keeps all breakpoints of one line next to each other. An empty source
// sorts below every non-empty one, so FindBreakPoint can use lower_bound with an empty name to
// find the start of a line.
bool BreakPointLess::operator()(const BreakPoint& a, const BreakPoint& b) const
{
    if (a.line != b.line)
        return a.line < b.line;
    return CompareFolded(a.source.c_str(), b.source.c_str()) < 0;
}

// Escapes attribute values for the XML-like replies, for example a<"b" becomes a&lt;&quot;b&quot;.
std::string DebuggerEscape(const char* text)
{
    std::string escaped;
    for (; *text; ++text)
    {
        switch (*text)
        {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        // The client's own reading of a line break in a value.
        case '\n':
            escaped += "&quot;n";
            break;
        case '\r':
            escaped += "&quot;r";
            break;
        default:
            escaped += *text;
            break;
        }
    }
    return escaped;
}

std::string DebuggerNormaliseSource(const char* source, const char* workingFolder)
{
    // What the source shares with the working folder goes, and with it the
    // first folder where the two part: from ".../demo/bin" both
    // ".../demo/data/game.nut" and "scripts/game.nut" end as "game.nut", the
    // name the game compiled the file under.
    const char* rest = source;
    for (const char* folder = workingFolder; *folder && *rest && FoldedChar(*folder) == FoldedChar(*rest);
         ++folder)
        ++rest;
    const char* slash = strchr(rest, '/');
    // Without a slash after the shared part the source comes back whole: "game.nut" stays
    // "game.nut".
    return slash ? slash + 1 : source;
}

// Both handles start as null objects. This makes sq_release in the destructor harmless before Init
// runs, and it lets SerializeState see that no serializer was loaded.
ScriptDebugger::ScriptDebugger(HSQUIRRELVM vm, bool autoUpdate) : m_vm(vm), m_autoUpdate(autoUpdate)
{
    sq_resetobject(&m_debugRoot);
    sq_resetobject(&m_serializer);
}

ScriptDebugger::~ScriptDebugger()
{
    if (m_vm)
    {
        // The VM outlives the debugger: its hooks must not call into it.
        RemoveHooks();
        // Releases the references taken by Init and LoadSerializer.
        sq_release(m_vm, &m_debugRoot);
        sq_release(m_vm, &m_serializer);
    }
    CloseSockets();
}

void ScriptDebugger::CloseSockets()
{
    if (m_listener >= 0)
        close(m_listener);
    m_listener = -1;
    CloseClient();
}

// Any unsent replies go with the socket. m_unreadAtDrop is kept, so callers can still tell a
// dropped client from a lost one.
void ScriptDebugger::CloseClient()
{
    if (m_client >= 0)
        close(m_client);
    m_client = -1;
    m_outgoing.clear();
    m_outgoingSent = 0;
}

bool ScriptDebugger::Listen(int port)
{
    in_addr address = {};
    if (!ListenAddress(address))
    {
        LogError("Remote debugger: %s is no IPv4 address.\n", getenv(kDebuggerAddressVariable));
        return false;
    }
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    const int on = 1;
    // Lets the port be bound again while an earlier session's connection still lingers in the
    // kernel.
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where = {};
    where.sin_family = AF_INET;
    where.sin_port = htons(uint16_t(port));
    where.sin_addr = address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
    {
        CloseSockets();
        return false;
    }
    // Listening from the start lets a client connect before the wait begins.
    if (listen(m_listener, 0) != 0)
    {
        LogError("Remote debugger: error on listen(socket)\n");
        CloseSockets();
        return false;
    }
    return true;
}

int ScriptDebugger::Port() const
{
    sockaddr_in where = {};
    socklen_t size = sizeof where;
    // Once the listener is closed after accept, the client socket's local address still carries
    // the same port. Passing port 0 to Listen makes this the only way to learn the port the kernel
    // chose.
    const int socket = m_listener >= 0 ? m_listener : m_client;
    if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&where), &size) != 0)
        return 0;
    return ntohs(where.sin_port);
}

bool ScriptDebugger::Init()
{
    HSQUIRRELVM vm = m_vm;
    // The root table serves as "this" for the serializer. Its "watches" slot stays null until
    // SerializeState fills it before each call.
    sq_newtable(vm);
    sq_getstackobj(vm, -1, &m_debugRoot);
    sq_addref(vm, &m_debugRoot);
    sq_pushstring(vm, "watches", -1);
    sq_pushnull(vm);
    sq_newslot(vm, -3, SQFalse);
    NewNative(vm, this, "beginelement", sqdbg_beginelement, ".s");
    NewNative(vm, this, "endelement", sqdbg_endelement, ".s");
    NewNative(vm, this, "attribute", sqdbg_attribute, ".ss");
    // Pops the root table; the reference taken above keeps it alive.
    sq_pop(vm, 1);

    // The hook natives live in the registry, where EnableDebugHooks can find them again after
    // SerializeState has cleared the hooks.
    sq_pushregistrytable(vm);
    NewNative(vm, this, kDebugHookName, sqdbg_debug_hook, nullptr);
    NewNative(vm, this, kErrorHandlerName, sqdbg_error_handler, nullptr);
    sq_pop(vm, 1);
    EnableDebugHooks();
    return true;
}

void ScriptDebugger::EnableDebugHooks()
{
    HSQUIRRELVM vm = m_vm;
    sq_pushregistrytable(vm);
    sq_pushstring(vm, kDebugHookName, -1);
    // On success, rawget swaps the key for the closure, which sq_setdebughook pops; on failure it
    // pops the key. Either way the registry table stays on top for the next lookup.
    if (SQ_SUCCEEDED(sq_rawget(vm, -2)))
        sq_setdebughook(vm);
    sq_pushstring(vm, kErrorHandlerName, -1);
    if (SQ_SUCCEEDED(sq_rawget(vm, -2)))
        sq_seterrorhandler(vm);
    sq_pop(vm, 1);
    // Reinstalling hooks cancels any step break that is still pending.
    m_pendingBreak = false;
}

bool ScriptDebugger::LoadSerializer()
{
    FILE* file = fopen(kDebuggerSerializerFile, "rb");
    // A file longer than kDebuggerSerializerMax is cut at that size before compiling.
    std::vector<char> text(kDebuggerSerializerMax);
    const size_t size = file ? fread(text.data(), 1, text.size(), file) : 0;
    if (file)
        fclose(file);
    // On failure m_serializer stays null, and breaks then carry only their own attributes.
    if (!file || SQ_FAILED(sq_compilebuffer(m_vm, text.data(), SQInteger(size), "SERIALIZE_STATE", SQTrue)))
    {
        SetLastError(m_vm, "error compiling the serialization function");
        return false;
    }
    sq_getstackobj(m_vm, -1, &m_serializer);
    sq_addref(m_vm, &m_serializer);
    sq_pop(m_vm, 1);
    return true;
}

// No window opens while the game waits for its client: the terminal and the
// log both say where to connect.
void ScriptDebugger::TellWhereItWaits() const
{
    sockaddr_in where = {};
    socklen_t size = sizeof where;
    char address[INET_ADDRSTRLEN] = "?";
    if (getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &size) == 0)
        inet_ntop(AF_INET, &where.sin_addr, address, sizeof address);
    char line[200];
    snprintf(line, sizeof line,
             "Script debugger waiting for a client on %s port %d; the game starts when it sends \"rd\".\n",
             address, int(ntohs(where.sin_port)));
    fputs(line, stderr);
    fflush(stderr);
    LogError("%s", line);
}

// Returns 0 once the client has sent "rd". It returns -1 with the VM's last error set if there is
// no listener, no client comes, accept fails, the socket fails, or g_stopWaiting asks to stop.
int ScriptDebugger::WaitForConnections()
{
    if (!LoadSerializer())
        LogError("Remote debugger: no serializer (%s); breaks carry their attributes only.\n",
                 kDebuggerSerializerFile);
    if (m_listener < 0)
    {
        SetLastError(m_vm, "error on listen(socket)");
        return -1;
    }
    TellWhereItWaits();
    for (;;)
    {
        pollfd waiting = {m_listener, POLLIN, 0};
        // A readable listener means a connection is waiting to be accepted.
        if (poll(&waiting, 1, kBreakPollMilliseconds) > 0)
            break;
        if (g_stopWaiting && g_stopWaiting())
        {
            SetLastError(m_vm, "no client came before quitting");
            return -1;
        }
    }
    m_client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // The listener is closed after the first accept, so a session serves exactly one client.
    close(m_listener);
    m_listener = -1;
    if (m_client < 0)
    {
        SetLastError(m_vm, "error accept(socket)");
        return -1;
    }
    setsockopt(m_client, SOL_SOCKET, SO_SNDBUF, &kClientSendBuffer, sizeof kClientSendBuffer);
    // Commands that arrive before "rd", such as breakpoints and watches, take effect here, so they
    // are in place before the game starts.
    while (!m_ready)
    {
        if (Update() < 0)
            return -1;
        if (m_ready)
            break;
        if (g_stopWaiting && g_stopWaiting())
        {
            SetLastError(m_vm, "no ready client before quitting");
            return -1;
        }
        SleepMilliseconds(kBreakPollMilliseconds);
    }
    return 0;
}

// Flushes first, so replies to earlier commands leave before new ones are read. It reads at most
// kDebuggerReadPerUpdate bytes per call, which bounds the time spent when a client floods the
// socket. It returns 0 while the client is open and -1 once it is gone.
int ScriptDebugger::Update()
{
    Flush();
    char bytes[512];
    for (size_t read = 0; m_client >= 0 && read < kDebuggerReadPerUpdate;)
    {
        const ssize_t got = recv(m_client, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got > 0)
        {
            read += size_t(got);
            Receive(bytes, size_t(got));
            continue;
        }
        // No more data for now is the normal exit. recv returning 0 means the client closed the
        // connection.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return 0;
        CloseClient();
        SetLastError(m_vm, got == 0 ? "disconnected" : "socket error");
        return -1;
    }
    // Reached when the read budget runs out, or when the client was already closed by a Send
    // overflow or a failed Flush, including before this call.
    if (m_client >= 0)
        return 0;
    SetLastError(m_vm, LostText());
    return -1;
}

const char* ScriptDebugger::LostText() const
{
    return m_unreadAtDrop > 0 ? "the client left its replies unread" : "disconnected";
}

// Builds lines across recv chunks and drops carriage returns, so "ab1a:x\r\n" reaches ParseMsg as
// "ab1a:x". Once a line outgrows kDebuggerLineMax, everything up to its newline is skipped.
void ScriptDebugger::Receive(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const char c = bytes[i];
        if (c == '\n')
        {
            if (!m_dropping)
                ParseMsg(m_line.c_str());
            m_line.clear();
            m_dropping = false;
        }
        else if (c == '\r' || m_dropping)
            continue;
        else if (m_line.size() == kDebuggerLineMax)
        {
            ReportDroppedLine();
            m_line.clear();
            m_dropping = true;
        }
        else
            m_line += c;
    }
}

// A client sending garbage drops a line every kDebuggerLineMax bytes: one
// report per client every few seconds, with how many went since the last.
void ScriptDebugger::ReportDroppedLine()
{
    ++m_droppedLines;
    const uint64_t now = ClockNow();
    if (m_droppedReportedAt != 0 && now - m_droppedReportedAt < kDroppedReportMicroseconds)
        return;
    // The first report after a quiet gap names a single line; later ones give the count gathered
    // since the previous report.
    if (m_droppedLines == 1)
        LogError("Remote debugger: a line over %d characters was dropped.\n", int(kDebuggerLineMax));
    else
        LogError("Remote debugger: %zu lines over %d characters were dropped.\n", m_droppedLines,
                 int(kDebuggerLineMax));
    m_droppedLines = 0;
    m_droppedReportedAt = now;
}

// Commands are two letters, and their arguments start after a third separator character:
// "ab:1a:game.nut" gives command "ab" and arguments "1a:game.nut". A two- or three-character line
// has empty arguments.
void ScriptDebugger::ParseMsg(const char* line)
{
    if (strlen(line) < 2)
    {
        printf("unknown packet");
        return;
    }
    const char* arguments = strlen(line) > 3 ? line + 3 : "";
    // Bytes past ASCII are plain numbers here: a signed char would shift a negative value.
    const int command = (static_cast<unsigned char>(line[0]) << 8) | static_cast<unsigned char>(line[1]);
    switch (command)
    {
    case ('a' << 8) | 'b':
        AddBreakPoint(arguments, true);
        break;
    case ('r' << 8) | 'b':
        AddBreakPoint(arguments, false);
        break;
    case ('a' << 8) | 'w':
        AddWatch(arguments);
        break;
    case ('r' << 8) | 'w':
        RemoveWatch(arguments);
        break;
    case ('g' << 8) | 'o':
        // Replies "<resumed/>\r\n" only when the state actually changes. Any state other than
        // suspended ends the BreakExecution loop.
        if (m_state != kDebuggerRunning)
        {
            m_state = kDebuggerRunning;
            printf("go (execution resumed)\n");
            BeginElement("resumed");
            EndElement("resumed");
            Send("\r\n");
        }
        break;
    case ('s' << 8) | 'p':
        m_state = kDebuggerSuspended;
        printf("suspend\n");
        break;
    case ('s' << 8) | 'o':
    case ('s' << 8) | 'i':
    case ('s' << 8) | 'r':
        // Steps count only during a break; the new state ends BreakExecution, and Hook then
        // follows it.
        if (m_state == kDebuggerSuspended)
        {
            m_state = line[1] == 'o'   ? kDebuggerStepOver
                      : line[1] == 'i' ? kDebuggerStepInto
                                       : kDebuggerStepReturn;
            if (m_state == kDebuggerStepInto)
                printf("step into\n");
            else if (m_state == kDebuggerStepReturn)
                printf("step return\n");
        }
        break;
    case ('d' << 8) | 'i':
        // Hook then ignores every event, and the debug-hook native stops polling the socket.
        m_state = kDebuggerDisabled;
        printf("disabled\n");
        break;
    case ('t' << 8) | 'r':
        // Only prints; the state does not change.
        printf("terminate from user\n");
        break;
    case ('r' << 8) | 'd':
        m_ready = true;
        printf("ready\n");
        break;
    default:
        printf("unknown packet");
        break;
    }
    fflush(stdout);
}

void ScriptDebugger::AddBreakPoint(const char* arguments, bool add)
{
    char* end = nullptr;
    const long line = strtol(arguments, &end, 16);
    if (end == arguments || *end != ':')
    {
        printf(add ? "error parsing add breakpoint" : "error parsing remove breakpoint");
        return;
    }
    char folder[4096];
    // Without a working folder nothing is shared, and only the first folder of the source is cut.
    if (!getcwd(folder, sizeof folder))
        folder[0] = 0;
    const BreakPoint point{int(line), DebuggerNormaliseSource(end + 1, folder)};
    const char* element = add ? "addbreakpoint" : "removebreakpoint";
    if (add)
    {
        m_breakPoints.insert(point);
        printf("added bp %d %s\n", point.line, point.source.c_str());
    }
    else if (m_breakPoints.erase(point) == 0)
    {
        BeginElement("break");
        Attribute("desc", "the breakpoint doesn't exists");
        EndElement("break");
        Send("\r\n");
        return;
    }
    else
        printf("removed bp %d %s\n", point.line, point.source.c_str());
    BeginElement(element);
    Attribute("line", std::to_string(point.line).c_str());
    Attribute("src", point.source.c_str());
    EndElement(element);
    Send("\r\n");
}

// Arguments are "id:expression" with a hexadecimal id. An existing id takes the new expression. No
// reply is sent.
void ScriptDebugger::AddWatch(const char* arguments)
{
    char* end = nullptr;
    const long id = strtol(arguments, &end, 16);
    if (end == arguments || *end != ':')
    {
        printf("error parsing add watch");
        return;
    }
    m_watches[int(id)] = end + 1;
    printf("added watch %d %s\n", int(id), end + 1);
}

// Only the hexadecimal id is read; anything after it is ignored.
void ScriptDebugger::RemoveWatch(const char* arguments)
{
    char* end = nullptr;
    const long id = strtol(arguments, &end, 16);
    if (end == arguments)
    {
        printf("error parsing remove watch");
        return;
    }
    if (m_watches.erase(int(id)) == 0)
    {
        BeginElement("error");
        Attribute("desc", "the watch does not exists");
        EndElement("error");
        Send("\r\n");
        return;
    }
    printf("removed watch %d\n", int(id));
}

// Starts at the line's first entry and walks only entries with the same line. Two names match when
// neither sorts below the other.
bool ScriptDebugger::FindBreakPoint(int line, const char* source) const
{
    auto at = m_breakPoints.lower_bound(BreakPoint{line, std::string()});
    for (; at != m_breakPoints.end() && at->line == line; ++at)
        if (!SourceNameLess(at->source.c_str(), source) && !SourceNameLess(source, at->source.c_str()))
            return true;
    return false;
}

// Tracks call depth relative to the frame of the break. Example: f breaks, then calls g: 'c' makes
// 1, g's line events do not break, g's 'r' brings it back to 0, and f's next 'l' breaks.
void ScriptDebugger::StepOver(int event)
{
    if (event == 'c')
        ++m_nesting;
    else if (event == 'r' && m_nesting > 0)
        --m_nesting;
    else if (event == 'r')
    {
        // The next event, in the caller, breaks.
        m_pendingBreak = true;
        m_state = kDebuggerRunning;
    }
}

// Counts nested calls until the frame of the break returns, then hands over to step-over with
// depth 0, so the next line event in the caller breaks.
void ScriptDebugger::StepReturn(int event)
{
    if (event == 'c')
        ++m_nesting;
    else if (event == 'r')
    {
        if (m_nesting > 0)
            --m_nesting;
        else
            m_state = kDebuggerStepOver;
    }
}

void ScriptDebugger::Hook(int event, const char* source, int line)
{
    switch (m_state)
    {
    // Breakpoints are checked only on line events, after a pending step break.
    case kDebuggerRunning:
        if (m_pendingBreak)
        {
            m_pendingBreak = false;
            Break(line, source, "step", nullptr);
            BreakExecution();
        }
        else if (event == 'l' && !m_breakPoints.empty() && FindBreakPoint(line, source))
        {
            Break(line, source, "step", nullptr);
            BreakExecution();
        }
        return;
    // Entered through "sp" from the client: the next line event at any depth breaks.
    case kDebuggerSuspended:
        m_nesting = 0;
        [[fallthrough]];
    case kDebuggerStepOver:
        if (event == 'l' && m_nesting == 0)
        {
            Break(line, source, "step", nullptr);
            BreakExecution();
            return;
        }
        StepOver(event);
        return;
    case kDebuggerStepInto:
        // Breaks on the very next line event, whether inside a called function or after a return.
        if (event == 'l')
        {
            m_nesting = 0;
            Break(line, source, "step", nullptr);
            BreakExecution();
        }
        return;
    case kDebuggerStepReturn:
        StepReturn(event);
        return;
    default:
        return;
    }
}

// Prints even when disabled. Otherwise the error becomes a break of type "error", and the script
// waits here for a command.
void ScriptDebugger::OnError(const char* error, const char* function, const char* source, int line)
{
    printf("*FUNCTION [%s] %s line [%d]\n", function, source, line);
    printf("\nAN ERROR HAS OCCURED [%s]\n", error ? error : "unknown");
    fflush(stdout);
    if (m_state == kDebuggerDisabled)
        return;
    Break(line, source, "error", error ? error : "unknown");
    BreakExecution();
}

void ScriptDebugger::Break(int line, const char* source, const char* type, const char* error)
{
    // Discards any element left open, so a break starts at top level. The result looks like <break
    // line="12" src="game.nut" type="step">...</break>, or a self-closed <break .../> when the
    // serializer emits nothing.
    m_depth = -1;
    BeginElement("break");
    Attribute("line", std::to_string(line).c_str());
    Attribute("src", source);
    Attribute("type", type);
    if (error)
        Attribute("error", error);
    SerializeState();
    EndElement("break");
    Send("\r\n");
}

// Clears the debug hook and error handler, so the serializer's own code neither steps nor breaks.
// It then rebuilds the "watches" table from m_watches and calls the serializer with the root table
// as this.
void ScriptDebugger::SerializeState()
{
    if (sq_type(m_serializer) == OT_NULL)
        return;
    HSQUIRRELVM vm = m_vm;
    const SQInteger top = sq_gettop(vm);
    sq_pushnull(vm);
    sq_setdebughook(vm);
    sq_pushnull(vm);
    sq_seterrorhandler(vm);

    sq_pushobject(vm, m_debugRoot);
    sq_pushstring(vm, "watches", -1);
    sq_newtable(vm);
    for (const auto& [id, expression] : m_watches)
    {
        sq_pushinteger(vm, id);
        sq_pushstring(vm, expression.c_str(), -1);
        sq_newslot(vm, -3, SQFalse);
    }
    // Root at -3, key at -2, new table at -1; sq_set pops the key and the value, and the next pop
    // removes the root.
    sq_set(vm, -3);
    sq_pop(vm, 1);

    sq_pushobject(vm, m_serializer);
    sq_pushobject(vm, m_debugRoot);
    const SQChar* text = nullptr;
    // A string return value is sent as well. The settop then drops it and the closure whether or
    // not the call succeeded.
    if (SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQTrue)) && SQ_SUCCEEDED(sq_getstring(vm, -1, &text)))
        Send(text);
    sq_settop(vm, top);
    EnableDebugHooks();
}

// Holds the script's thread here, polling every kBreakPollMilliseconds until a command moves the
// state off suspended or the client is lost.
void ScriptDebugger::BreakExecution()
{
    m_state = kDebuggerSuspended;
    while (m_state == kDebuggerSuspended)
    {
        if (Update() < 0)
        {
            // Ends in order: the frame finishes and the shell stops, and
            // the process ends with 0 as an ended debugging session does.
            if (m_unreadAtDrop > 0)
                LogError(
                    "Remote debugger: the client left %zu bytes of replies unread during a break; dropped, "
                    "quitting.\n",
                    m_unreadAtDrop);
            else
                LogError("Remote debugger: the client left during a break; quitting.\n");
            Detach();
            RequestQuitWithExitCode(0);
            return;
        }
        if (m_state != kDebuggerSuspended)
            break;
        SleepMilliseconds(kBreakPollMilliseconds);
    }
}

// Removes the debug hook and restores the error handler that ScriptInstallErrorHandler installs.
void ScriptDebugger::RemoveHooks()
{
    sq_pushnull(m_vm);
    sq_setdebughook(m_vm);
    ScriptInstallErrorHandler(m_vm);
}

// After this, Hook is no longer called and no socket remains. m_unreadAtDrop survives for the
// caller's message.
void ScriptDebugger::Detach()
{
    RemoveHooks();
    m_state = kDebuggerDisabled;
    m_pendingBreak = false;
    CloseClient();
}

bool ScriptDebugger::BeginElement(const char* name)
{
    if (m_depth + 1 >= kDebuggerElementDepth)
        return false;
    if (m_depth >= 0 && !m_elements[m_depth].hasChildren)
    {
        Send(">");
        m_elements[m_depth].hasChildren = true;
    }
    ++m_depth;
    Element& element = m_elements[m_depth];
    snprintf(element.name, sizeof element.name, "%s", name);
    element.hasChildren = false;
    Send("<");
    Send(element.name);
    return true;
}

bool ScriptDebugger::EndElement(const char* name)
{
    if (m_depth < 0)
        return false;
    // An element with no children closes itself. Otherwise the closing tag uses the caller's name,
    // cut to kDebuggerElementName characters.
    if (!m_elements[m_depth].hasChildren)
        Send("/>");
    else
    {
        char cut[kDebuggerElementName + 1];
        snprintf(cut, sizeof cut, "%s", name);
        Send("</");
        Send(cut);
        Send(">");
    }
    --m_depth;
    return true;
}

// The attribute goes straight into the open start tag, so it is valid only before that element's
// first child.
void ScriptDebugger::Attribute(const char* name, const char* value)
{
    m_reply = " ";
    m_reply += name;
    m_reply += "=\"";
    m_reply += DebuggerEscape(value);
    m_reply += "\"";
    Send(m_reply.c_str());
}

// Does nothing without a client. Text is queued and flushed once a line ends or kFlushBytes are
// waiting. If more than kDebuggerQueueMax bytes are still unsent after that, the client is dropped
// and the unsent size is recorded.
void ScriptDebugger::Send(const char* text)
{
    if (m_client < 0)
        return;
    m_outgoing += text;
    const size_t waiting = m_outgoing.size() - m_outgoingSent;
    if (waiting >= kFlushBytes || (waiting > 0 && m_outgoing.back() == '\n'))
        Flush();
    if (m_client < 0 || m_outgoing.size() - m_outgoingSent <= kDebuggerQueueMax)
        return;
    // The next update reports the drop.
    m_unreadAtDrop = m_outgoing.size() - m_outgoingSent;
    CloseClient();
}

// Sends without blocking until the kernel refuses more. An EINTR is retried, and any other failure
// closes the client.
void ScriptDebugger::Flush()
{
    while (m_client >= 0 && m_outgoingSent < m_outgoing.size())
    {
        const ssize_t sent = send(m_client, m_outgoing.data() + m_outgoingSent,
                                  m_outgoing.size() - m_outgoingSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
            m_outgoingSent += size_t(sent);
        else if (sent < 0 && errno == EINTR)
            continue;
        else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else
            CloseClient(); // the next update reports the disconnect
    }
    if (m_outgoingSent == m_outgoing.size())
    {
        m_outgoing.clear();
        m_outgoingSent = 0;
    }
    else if (m_outgoingSent >= kFlushBytes)
    {
        m_outgoing.erase(0, m_outgoingSent);
        m_outgoingSent = 0;
    }
}

// Listen runs before Init, so a failed bind leaves the VM untouched. On any failure it returns
// null with the VM's last error set.
ScriptDebugger* ScriptDebugger_Init(HSQUIRRELVM vm, int port, bool autoUpdate)
{
    auto* debugger = new ScriptDebugger(vm, autoUpdate);
    if (!debugger->Listen(port))
    {
        delete debugger;
        SetLastError(vm, "failed to bind the socket");
        return nullptr;
    }
    if (!debugger->Init())
    {
        delete debugger;
        SetLastError(vm, "failed to initialize the debugger");
        return nullptr;
    }
    return debugger;
}

int WaitForConnections(ScriptDebugger* debugger)
{
    // With no debugger it returns -1 and does not touch the VM.
    return debugger ? debugger->WaitForConnections() : -1;
}

void ScriptDebugger_Shutdown(ScriptDebugger* debugger)
{
    // Deleting a null debugger does nothing. Otherwise the destructor removes the hooks and closes
    // the sockets.
    delete debugger;
}

// Replaces MessagePump as the wait's exit test; null makes the waits unbounded.
void ScriptDebuggerSetStopWaiting(bool (*stopWaiting)())
{
    g_stopWaiting = stopWaiting;
}
