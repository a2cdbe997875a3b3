#include "online/storefront/RedisConnection.h"

#include "core/Clock.h"
#include "core/LogError.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace
{
constexpr uint64_t kRetryMicroseconds = 2000000;
constexpr long kConnectMicroseconds = 500000;
constexpr long kCommandMicroseconds = 1000000;
constexpr size_t kMaxReportedErrorLength = 200;
// A bulk reply's length line and ending around its bytes.
constexpr size_t kReplyFramingBytes = 64;
constexpr uint64_t kRefusedReportMicroseconds = 10000000;

// Allowing at most nine digits keeps atoi within int range before the bounds are checked.
bool ParseNumber(const std::string& text, int low, int high, int& value)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = atoi(text.c_str());
    return value >= low && value <= high;
}

timeval Microseconds(long microseconds)
{
    return {microseconds / 1000000, microseconds % 1000000};
}

bool IsWanted(const redisReply* reply)
{
    return reply && reply->type != REDIS_REPLY_ERROR;
}
} // namespace

void RedisReplyFree::operator()(redisReply* reply) const
{
    if (reply)
        freeReplyObject(reply);
}

bool ParseRedisAddress(const char* text, RedisAddress& address)
{
    address = RedisAddress();
    const std::string scheme = "redis://";
    std::string rest = text ? text : "";
    if (rest.compare(0, scheme.size(), scheme) != 0)
        return false;
    rest.erase(0, scheme.size());
    // The last '@' ends the credentials and the first ':' inside them splits user from password,
    // so a password may itself hold ':' or '@'. An empty user is refused.
    if (const size_t at = rest.rfind('@'); at != std::string::npos)
    {
        const std::string credentials = rest.substr(0, at);
        const size_t colon = credentials.find(':');
        if (colon == std::string::npos || colon == 0)
            return false;
        address.user = credentials.substr(0, colon);
        address.password = credentials.substr(colon + 1);
        rest.erase(0, at + 1);
    }
    if (const size_t slash = rest.find('/'); slash != std::string::npos)
    {
        if (!ParseNumber(rest.substr(slash + 1), 0, 15, address.database))
            return false;
        rest.erase(slash);
    }
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 ||
        !ParseNumber(rest.substr(colon + 1), 1, 65535, address.port))
        return false;
    address.host = rest.substr(0, colon);
    return true;
}

bool RedisText(const redisReply* reply, size_t maxBytes, std::string& text)
{
    // Status replies count as text too. A nil, integer or error reply fails, and so does one
    // longer than maxBytes.
    if (!reply || (reply->type != REDIS_REPLY_STRING && reply->type != REDIS_REPLY_STATUS) ||
        static_cast<size_t>(reply->len) > maxBytes)
        return false;
    text.assign(reply->str, static_cast<size_t>(reply->len));
    return true;
}

bool RedisInteger(const redisReply* reply, long long& value)
{
    if (reply && reply->type == REDIS_REPLY_INTEGER)
    {
        value = reply->integer;
        return true;
    }
    std::string text;
    // Text replies are parsed as base-10 integers and must be consumed whole, so "12" passes while
    // "12a", an empty string or an overflow fails.
    if (!RedisText(reply, 24, text) || text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == 0;
}

bool RedisIsArray(const redisReply* reply, size_t maxElements)
{
    return reply && reply->type == REDIS_REPLY_ARRAY && reply->elements <= maxElements;
}

bool RedisConnection::Open(const RedisAddress& address)
{
    Close();
    m_address = address;
    m_lossReported = true; // the first failure is the caller's to report
    // Because m_lossReported is now true, a successful first Connect logs that the server was
    // reached.
    return Connect();
}

RedisConnection::RedisConnection() : m_now(ClockNow) {}

void RedisConnection::SetListener(RedisListener* listener, uint64_t (*now)())
{
    m_listener = listener;
    m_now = now ? now : ClockNow;
}

void RedisConnection::Say(const char* format, ...)
{
    char line[kLogErrorBufferSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (m_listener)
        m_listener->Say(line);
    else
        LogError("%s", line);
}

void RedisConnection::FreeContext()
{
    if (!m_context)
        return;
    if (m_listener)
        m_listener->SocketChanged(-1);
    redisFree(m_context);
    m_context = nullptr;
}

void RedisConnection::Close()
{
    FreeContext();
    m_lastAttempt = 0;
    m_backAt = 0;
    m_everUp = false;
    m_lossReported = false;
}

bool RedisConnection::Connect()
{
    // The quiet flag that RefuseLarge sets lasts for this one attempt only.
    const bool quiet = m_quietReconnect;
    m_quietReconnect = false;
    // The time is stamped before connecting, so a failed attempt also holds EnsureConnected off
    // for two seconds.
    m_lastAttempt = m_now();
    m_context =
        redisConnectWithTimeout(m_address.host.c_str(), m_address.port, Microseconds(kConnectMicroseconds));
    if (!m_context || m_context->err)
    {
        // Only the first failure in a row is reported; later retries stay silent until a
        // connection succeeds.
        if (!m_lossReported)
            Say("Pendrel Platform cannot reach its server %s:%d: %s\n", m_address.host.c_str(),
                m_address.port, m_context ? m_context->errstr : "no memory");
        m_lossReported = true;
        if (m_context)
            redisFree(m_context);
        m_context = nullptr;
        return false;
    }
    if (m_listener)
        m_listener->SocketChanged(m_context->fd);
    // Connecting waits at most half a second, and each command afterwards waits at most one
    // second.
    redisSetTimeout(m_context, Microseconds(kCommandMicroseconds));
    std::vector<RedisCommand> hello;
    if (!m_address.user.empty())
        hello.push_back({"AUTH", m_address.user, m_address.password});
    hello.push_back({"SELECT", std::to_string(m_address.database)});
    hello.push_back({"PING"});
    const std::vector<RedisReply> replies = RunAll(hello);
    if (replies.empty())
    {
        // This frees the connection even when only a refusal came back, as for a rejected AUTH.
        Lose("the server refused the sign-in");
        return false;
    }
    if (m_lossReported)
        Say("Pendrel Platform reached its server %s:%d\n", m_address.host.c_str(), m_address.port);
    m_lossReported = false;
    // m_backAt marks a reconnection after an earlier success, but not one forced by RefuseLarge.
    if (m_everUp && !quiet)
        m_backAt = m_now();
    m_everUp = true;
    return true;
}

bool RedisConnection::EnsureConnected()
{
    if (m_context)
        return true;
    // With no address from Open, or within two seconds of the last attempt, no connection is
    // tried. A failure at 5.0 s makes a call at 6.0 s fail at once, while a call at 7.0 s tries
    // again.
    if (m_address.host.empty() || m_now() - m_lastAttempt < kRetryMicroseconds)
        return false;
    return Connect();
}

void RedisConnection::Lose(const char* why)
{
    if (!m_lossReported)
        Say("Pendrel Platform lost its server %s:%d (%s); online services fail until it is back\n",
            m_address.host.c_str(), m_address.port, why);
    m_lossReported = true;
    FreeContext();
}

bool RedisConnection::Checked(const RedisReply& reply, const RedisCommand& command)
{
    // A missing reply object means the link itself failed, so the connection is dropped. An error
    // reply below only refuses that command and keeps the connection.
    if (!reply)
    {
        Lose(m_context && m_context->errstr[0] ? m_context->errstr : "no answer");
        return false;
    }
    if (reply->type == REDIS_REPLY_ERROR)
    {
        const std::string error(reply->str,
                                std::min(static_cast<size_t>(reply->len), kMaxReportedErrorLength));
        Say("Pendrel Platform: the server refused %s: %s\n", command.empty() ? "" : command[0].c_str(),
            error.c_str());
        return false;
    }
    return true;
}

RedisReply RedisConnection::Run(const RedisCommand& command, size_t maxReplyBytes)
{
    std::vector<RedisReply> replies = RunAll({command}, maxReplyBytes);
    return replies.empty() ? RedisReply() : std::move(replies.front());
}

bool RedisConnection::Flush()
{
    int done = 0;
    while (!done)
        if (redisBufferWrite(m_context, &done) != REDIS_OK)
            return false;
    return true;
}

bool RedisConnection::ReadReply(void** raw, size_t maxBytes, bool& tooLarge)
{
    tooLarge = false;
    for (;;)
    {
        // This parses only what is already buffered; a null reply here means the reply is not
        // complete yet.
        if (redisGetReplyFromReader(m_context, raw) != REDIS_OK)
            return false;
        if (*raw)
            return true;
        // What waits unparsed is the reply in progress: past the bound it
        // is not read on.
        const redisReader* reader = m_context->reader;
        // For example, with maxBytes 1000, more than 1064 unparsed bytes marks the reply as too
        // large before more is read from the socket.
        if (reader->len - reader->pos > maxBytes + kReplyFramingBytes)
        {
            tooLarge = true;
            return false;
        }
        if (redisBufferRead(m_context) != REDIS_OK)
            return false;
        if (m_listener)
            m_listener->Progressed();
    }
}

void RedisConnection::RefuseLarge(const RedisCommand& command, size_t maxBytes)
{
    // A value a player made too large is met again at every look: one line a while.
    const std::string key = command.size() > 1 ? command[1] : "";
    const uint64_t now = m_now();
    // A different key is reported at once; the same key is reported again only after ten seconds.
    if (key != m_refusedKey || now - m_refusedAt >= kRefusedReportMicroseconds)
        Say("Pendrel Platform refused the server's answer to %s %.200s: more than %zu bytes\n",
            command.empty() ? "" : command[0].c_str(), key.c_str(), maxBytes);
    m_refusedKey = key;
    m_refusedAt = now;
    FreeContext();
    // The rest of the reply is still on its way: a new connection leaves it behind.
    m_quietReconnect = true;
    // A zero last attempt lets the next command reconnect at once instead of waiting two seconds.
    m_lastAttempt = 0;
    m_refusedLast = true;
}

std::vector<RedisReply> RedisConnection::RunAll(const std::vector<RedisCommand>& commands,
                                                size_t maxReplyBytes)
{
    std::vector<RedisReply> replies;
    m_refusedLast = false;
    if (!EnsureConnected())
        return replies;
    for (const RedisCommand& command : commands)
    {
        std::vector<const char*> words;
        std::vector<size_t> lengths;
        for (const std::string& word : command)
        {
            words.push_back(word.data());
            lengths.push_back(word.size());
        }
        // The commands are only queued here. Flush sends them together, and their replies are read
        // back in the same order.
        redisAppendCommandArgv(m_context, static_cast<int>(words.size()), words.data(), lengths.data());
    }
    if (!Flush())
    {
        Lose(m_context->errstr[0] ? m_context->errstr : "no answer");
        return {};
    }
    bool allWanted = true;
    for (const RedisCommand& command : commands)
    {
        void* raw = nullptr;
        bool tooLarge = false;
        if (!ReadReply(&raw, maxReplyBytes, tooLarge))
        {
            // A transaction's replies come with its EXEC: its first command names the key.
            if (tooLarge)
                RefuseLarge(command[0] == "EXEC" && commands.size() > 1 ? commands[1] : command,
                            maxReplyBytes);
            else
                Lose(m_context->errstr[0] ? m_context->errstr : "no answer");
            return {};
        }
        RedisReply reply(static_cast<redisReply*>(raw));
        // Checked runs for every reply, even after one was refused, so each refusal is reported
        // and every reply is read off the stream before the run gives up.
        allWanted = Checked(reply, command) && allWanted;
        replies.push_back(std::move(reply));
    }
    if (!allWanted)
        replies.clear();
    return replies;
}

std::vector<RedisReply> RedisConnection::RunAtomically(const std::vector<RedisCommand>& commands,
                                                       bool* aborted)
{
    if (aborted)
        *aborted = false;
    // MULTI, the commands and EXEC go in one pipeline. RunAll's replies are therefore MULTI's OK,
    // one QUEUED per command, then EXEC's array.
    std::vector<RedisCommand> wrapped = {{"MULTI"}};
    wrapped.insert(wrapped.end(), commands.begin(), commands.end());
    wrapped.push_back({"EXEC"});
    std::vector<RedisReply> replies = RunAll(wrapped);
    // EXEC went with the commands: a refused one has already ended the transaction.
    if (replies.empty())
        return {};
    redisReply* exec = replies.back().get();
    // A nil EXEC means the server discarded the transaction, as Redis does when a watched key
    // changed; the caller learns of it through aborted.
    if (exec->type == REDIS_REPLY_NIL)
    {
        if (aborted)
            *aborted = true;
        return {};
    }
    std::vector<RedisReply> results;
    if (!RedisIsArray(exec, commands.size()) || exec->elements != commands.size())
        return results;
    for (size_t i = 0; i < exec->elements; ++i)
    {
        if (!IsWanted(exec->element[i]))
        {
            Say("Pendrel Platform: the server refused %s inside a transaction: %.200s\n",
                commands[i][0].c_str(), exec->element[i]->str);
            return {};
        }
    }
    // The elements stay owned by the EXEC reply: hand out copies as their own replies.
    for (size_t i = 0; i < exec->elements; ++i)
    {
        redisReply* element = exec->element[i];
        // Nulling the slot gives each element a single owner before the EXEC reply is freed.
        exec->element[i] = nullptr;
        results.emplace_back(element);
    }
    return results;
}

std::string RedisConnection::LocalAddress() const
{
    if (!m_context)
        return "";
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    char text[INET_ADDRSTRLEN] = {};
    // Only an IPv4 local address is returned. Anything else, or having no connection, gives an
    // empty string.
    if (getsockname(m_context->fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET || !inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        return "";
    return text;
}
