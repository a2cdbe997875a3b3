#pragma once
// The storefront's Redis traffic, kept off the frame thread: one worker
// thread owns the connection and runs the commands the frame thread hands it,
// in the order given. A call that needs the answer waits for it only while
// the server keeps answering: when no byte of it arrives for a few tens of
// milliseconds the call fails, and until the worker is free again every
// further call fails at once, so a stalled or paused server costs a frame
// one short wait. Writes that need no answer are queued and not waited for.
// The worker never logs: its lines are logged on the frame thread, at the
// next call or pump. Before the worker starts (signing in) and after it
// stops, commands run on the caller's thread with the connection's own
// timeouts.

#include "online/storefront/RedisConnection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RedisLink : private RedisListener
{
public:
    // How long a call waits for the next byte of its answer. A server
    // answers a write once its append-only file is on disk, and every client
    // waits for that meanwhile: tens of milliseconds on a busy disk are no
    // stall.
    static constexpr uint64_t kAnswerMicroseconds = 50000;
    // How long a call waits while the engine shuts down, as when it signs in:
    // no frame is drawn any more, and leaving a lobby should reach the server.
    static constexpr uint64_t kPatientMicroseconds = 1000000;

    RedisLink();
    ~RedisLink() override;
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // Connects on the caller's thread; false (reported) when it cannot.
    bool Open(const RedisAddress& address);
    // From now on the worker runs the commands.
    void StartWorker();
    // Stops the worker once it has sent what was queued, or cuts it short
    // when the server does not take it soon; then closes the connection.
    void Close();

    // True while the server answers and no call is overdue.
    bool IsUp() const;
    // As RedisConnection's: null or empty when the answer did not come in time.
    RedisReply Run(const RedisCommand& command, size_t maxReplyBytes = RedisConnection::kMaxReplyBytes);
    std::vector<RedisReply> RunAll(const std::vector<RedisCommand>& commands,
                                   size_t maxReplyBytes = RedisConnection::kMaxReplyBytes);
    std::vector<RedisReply> RunAtomically(const std::vector<RedisCommand>& commands, bool* aborted = nullptr);
    bool RefusedLast() const { return m_refusedLast; }
    // Queues writes whose answers nobody waits for; they go in order with the rest.
    void Send(const std::vector<RedisCommand>& commands);
    // Lets the next command try to reconnect at once, as when signing out.
    void RetryNow();
    // How long a call waits for the next byte (kAnswerMicroseconds unless set):
    // a server far away answers later than one on the same network.
    void SetAnswerWait(uint64_t microseconds) { m_answerWait = microseconds; }
    // From now on calls wait kPatientMicroseconds for the next byte.
    void WaitPatiently() { m_patient = true; }

    // Logs what the worker had to say; run once a frame.
    void Pump();
    // When the server came back after an outage (the engine's clock); 0 before.
    uint64_t BackAt() const { return m_backAt; }
    std::string LocalAddress() const;

private:
    using Job = std::function<void(RedisConnection&)>;

    // Runs the job on the worker; false when its answer did not come in time.
    bool Await(Job job);
    void Post(Job job);
    void Work();
    // Under the lock, on the worker: what the frame thread reads of the connection.
    void Publish();
    void TakeNews();

    void Say(const std::string& line) override;
    void Progressed() override;
    void SocketChanged(int socket) override;

    RedisConnection m_connection;
    std::thread m_worker;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_jobs;
    uint64_t m_posted = 0;
    uint64_t m_finished = 0;
    std::atomic<uint64_t> m_progress{0};
    bool m_stopping = false;
    bool m_abandon = false;
    bool m_overdue = false;
    bool m_up = false;
    int m_socket = -1;
    std::vector<std::string> m_lines;
    std::string m_localAddress;
    uint64_t m_workerBackAt = 0; // the connection's own stamp, in the worker's clock
    uint64_t m_comebacks = 0;

    // The frame thread's own.
    uint64_t m_comebacksSeen = 0;
    uint64_t m_backAt = 0;
    bool m_refusedLast = false;
    bool m_patient = false;
    uint64_t m_answerWait = kAnswerMicroseconds;
};
