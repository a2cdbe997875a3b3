#pragma once
// The storefront's link to its Redis server: one blocking connection with
// short timeouts, opened from a redis://[USER:PASSWORD@]HOST:PORT[/DB] address.
// A lost connection is reported once and tried again at most every two
// seconds; until then every command fails at once, so a frame never waits
// long on a server that has gone. Every reply is bounded while it arrives: one
// larger than its command allows is refused with a line naming its key, and
// the connection is made again at once (the rest of that reply is not read).
// Run off the frame thread (RedisLink.h), a connection tells a listener its
// lines instead of logging them.

#include <hiredis/hiredis.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RedisReplyFree
{
    void operator()(redisReply* reply) const;
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyFree>;
using RedisCommand = std::vector<std::string>;

// Who hears from a connection that runs off the frame thread: its lines (it
// logs them itself without a listener), each read of a reply's bytes (so a
// waiter can tell a slow answer from none), and its socket (-1 when closed),
// so a read that blocks can be cut short.
class RedisListener
{
public:
    virtual ~RedisListener() = default;
    virtual void Say(const std::string& line) = 0;
    virtual void Progressed() = 0;
    virtual void SocketChanged(int socket) = 0;
};

struct RedisAddress
{
    std::string user;
    std::string password;
    std::string host;
    int port = 0;
    int database = 0;
};

// False for an address that does not have that shape.
bool ParseRedisAddress(const char* text, RedisAddress& address);

class RedisConnection
{
public:
    // What a reply may hold unless its command allows more.
    static constexpr size_t kMaxReplyBytes = 1024 * 1024;

    RedisConnection();
    ~RedisConnection() { Close(); }
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    bool Open(const RedisAddress& address);
    void Close();
    // True while the last command reached the server.
    bool IsUp() const { return m_context != nullptr; }
    // Connects again when the connection was lost and its retry is due.
    bool Reconnect() { return EnsureConnected(); }
    // True while closed only to leave a refused reply behind: the next
    // command connects again, and nothing was lost.
    bool ReconnectsAtOnce() const { return !m_context && m_quietReconnect; }

    // The listener and the microsecond clock of a connection that runs on
    // its own thread; by default it logs and reads the engine's clock.
    void SetListener(RedisListener* listener, uint64_t (*now)());

    // The reply to one command; null when the server could not answer, its
    // reply was larger than maxReplyBytes, or it answered an error (all reported).
    RedisReply Run(const RedisCommand& command, size_t maxReplyBytes = kMaxReplyBytes);
    // Several commands in one round trip, each reply at most maxReplyBytes;
    // empty when any could not be run.
    std::vector<RedisReply> RunAll(const std::vector<RedisCommand>& commands,
                                   size_t maxReplyBytes = kMaxReplyBytes);
    // Runs the commands inside MULTI/EXEC: the replies of the commands, or
    // empty when the transaction did not run (a watched key changed: aborted
    // is then true).
    std::vector<RedisReply> RunAtomically(const std::vector<RedisCommand>& commands, bool* aborted = nullptr);

    // True when the last commands failed for a reply larger than they allowed.
    bool RefusedLast() const { return m_refusedLast; }

    // Lets the next command try to reconnect at once, as when signing out.
    void RetryNow() { m_lastAttempt = 0; }

    // When the connection was made again after a loss (the clock's
    // microseconds); 0 while it has not been lost since it was opened.
    uint64_t BackAt() const { return m_backAt; }

    // This side's address of the connection, as text; empty when closed.
    std::string LocalAddress() const;

private:
    bool Connect();
    bool EnsureConnected();
    void Lose(const char* why);
    bool Checked(const RedisReply& reply, const RedisCommand& command);
    bool Flush();
    // Reads one reply: false when the connection failed or the reply grew
    // past maxBytes (tooLarge).
    bool ReadReply(void** raw, size_t maxBytes, bool& tooLarge);
    void RefuseLarge(const RedisCommand& command, size_t maxBytes);
    void FreeContext();
    void Say(const char* format, ...) __attribute__((format(printf, 2, 3)));

    RedisAddress m_address;
    redisContext* m_context = nullptr;
    RedisListener* m_listener = nullptr;
    uint64_t (*m_now)();
    uint64_t m_lastAttempt = 0;
    uint64_t m_backAt = 0;
    bool m_everUp = false;
    bool m_lossReported = false;
    bool m_quietReconnect = false; // after a refused reply: not an outage
    std::string m_refusedKey;      // the key of the last refused reply
    uint64_t m_refusedAt = 0;
    bool m_refusedLast = false;
};

// The reply's text when it is a string of at most maxBytes; false otherwise.
bool RedisText(const redisReply* reply, size_t maxBytes, std::string& text);
// The reply's integer (also from a decimal string).
bool RedisInteger(const redisReply* reply, long long& value);
// True for an array of at most maxElements elements.
bool RedisIsArray(const redisReply* reply, size_t maxElements);
