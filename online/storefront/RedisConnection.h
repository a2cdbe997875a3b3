#pragma once
// The storefront's link to its Redis server: one blocking connection with
// short timeouts, opened from a redis://[USER:PASSWORD@]HOST:PORT[/DB] address.
// A lost connection is reported once and tried again at most every two
// seconds; until then every command fails at once, so a frame never waits
// long on a server that has gone. Every reply is bounded while it arrives: one
// larger than its command allows is refused with a line naming its key, and
// the connection is made again at once (the rest of that reply is not read).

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

    RedisConnection() = default;
    ~RedisConnection() { Close(); }
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    bool Open(const RedisAddress& address);
    void Close();
    // True while the last command reached the server.
    bool IsUp() const { return m_context != nullptr; }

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

    RedisAddress m_address;
    redisContext* m_context = nullptr;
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
