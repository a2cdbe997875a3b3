/*
 * Runs one RedisConnection either on the caller's thread or, after StartWorker, on a worker thread
 * fed through a mutex-guarded job queue. Each queued job takes a serial from m_posted, and the
 * worker counts m_finished as it runs jobs in order, so a waiting call knows its job is done once
 * m_finished reaches its serial. After each job the worker copies the connection's state into
 * m_up, m_localAddress and m_comebacks, which the frame thread reads under the lock. The worker's
 * lines collect in m_lines until TakeNews logs them on the frame thread.
 */
#include "online/storefront/RedisLink.h"

#include "core/Clock.h"
#include "core/LogError.h"

#include <chrono>
#include <memory>
#include <sys/socket.h>

namespace
{
// While the connection is down the worker tries it again at the connection's
// own pace; it looks this often.
constexpr auto kIdleWait = std::chrono::milliseconds(100);
// How long a stop waits for the queued writes before it cuts the connection.
constexpr auto kCloseWait = std::chrono::milliseconds(300);
// Await wakes at least this often to check m_progress, even when no job finishes.
constexpr auto kWaitStep = std::chrono::milliseconds(1);

// The worker's clock: the engine's may be a test's, stepped on the frame thread.
uint64_t WorkerNow()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

RedisLink::RedisLink()
{
    // Until StartWorker, the connection uses the engine's clock, and its lines still go through
    // Say into m_lines.
    m_connection.SetListener(this, ClockNow);
}

RedisLink::~RedisLink()
{
    Close();
}

bool RedisLink::Open(const RedisAddress& address)
{
    Close();
    const bool opened = m_connection.Open(address);
    m_up = opened;
    m_localAddress = m_connection.LocalAddress();
    // Logs on this thread whatever Open said through Say.
    TakeNews();
    return opened;
}

void RedisLink::StartWorker()
{
    if (m_worker.joinable())
        return;
    m_connection.SetListener(this, WorkerNow);
    // Taken before the thread starts, so Publish counts only comebacks that happen on the worker.
    m_workerBackAt = m_connection.BackAt();
    m_worker = std::thread(&RedisLink::Work, this);
}

void RedisLink::Close()
{
    if (m_worker.joinable())
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_wake.notify_all();
        // Waits up to kCloseWait for every posted job, including queued Sends, to finish.
        if (!m_done.wait_for(lock, kCloseWait, [this] { return m_finished == m_posted; }))
        {
            // A paused server would hold the worker in a read: the socket is cut under it.
            m_abandon = true;
            if (m_socket >= 0)
                shutdown(m_socket, SHUT_RDWR);
        }
        lock.unlock();
        m_worker.join();
    }
    // The worker has been joined, so the final Close runs here against the engine's clock.
    m_connection.SetListener(this, ClockNow);
    m_connection.Close();
    TakeNews();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.clear();
    // Serials start again from zero, so a later StartWorker's Await compares fresh counts.
    m_posted = m_finished = 0;
    m_stopping = m_abandon = m_overdue = m_up = m_patient = false;
    m_localAddress.clear();
    m_backAt = 0;
}

bool RedisLink::IsUp() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_up && !m_overdue;
}

RedisReply RedisLink::Run(const RedisCommand& command, size_t maxReplyBytes)
{
    std::vector<RedisReply> replies = RunAll({command}, maxReplyBytes);
    return replies.empty() ? RedisReply() : std::move(replies.front());
}

std::vector<RedisReply> RedisLink::RunAll(const std::vector<RedisCommand>& commands, size_t maxReplyBytes)
{
    struct Answer
    {
        std::vector<RedisReply> replies;
        bool refused = false;
    };
    // The answer is shared with the job because Await can give up and return while the worker
    // still runs the job. The commands are copied into the lambda for the same reason.
    const auto answer = std::make_shared<Answer>();
    const bool answered = Await(
        [answer, commands, maxReplyBytes](RedisConnection& connection)
        {
            answer->replies = connection.RunAll(commands, maxReplyBytes);
            answer->refused = connection.RefusedLast();
        });
    m_refusedLast = answered && answer->refused;
    return answered ? std::move(answer->replies) : std::vector<RedisReply>();
}

std::vector<RedisReply> RedisLink::RunAtomically(const std::vector<RedisCommand>& commands, bool* aborted)
{
    struct Answer
    {
        std::vector<RedisReply> replies;
        bool aborted = false;
        bool refused = false;
    };
    const auto answer = std::make_shared<Answer>();
    const bool answered = Await(
        [answer, commands](RedisConnection& connection)
        {
            answer->replies = connection.RunAtomically(commands, &answer->aborted);
            answer->refused = connection.RefusedLast();
        });
    if (aborted)
        *aborted = answered && answer->aborted;
    m_refusedLast = answered && answer->refused;
    return answered ? std::move(answer->replies) : std::vector<RedisReply>();
}

void RedisLink::Send(const std::vector<RedisCommand>& commands)
{
    Post([commands](RedisConnection& connection) { connection.RunAll(commands); });
}

void RedisLink::RetryNow()
{
    Post([](RedisConnection& connection) { connection.RetryNow(); });
}

void RedisLink::Pump()
{
    TakeNews();
}

std::string RedisLink::LocalAddress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_localAddress;
}

bool RedisLink::Await(Job job)
{
    // Without a worker, the job runs right here and finishes before this returns, so the call
    // counts as answered.
    if (!m_worker.joinable())
    {
        job(m_connection);
        Publish();
        TakeNews();
        return true;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // Down or stalled: the call fails at once rather than wait behind the worker.
    if (m_overdue || !m_up)
    {
        lock.unlock();
        TakeNews();
        return false;
    }
    const uint64_t serial = ++m_posted;
    m_jobs.push_back(std::move(job));
    m_wake.notify_all();
    // The wait restarts with each byte read. With 50000 µs, a reply that trickles in every 10 ms
    // keeps the call waiting, while 50 ms of silence ends it.
    const auto answerWait = std::chrono::microseconds(m_patient ? kPatientMicroseconds : m_answerWait);
    uint64_t progress = m_progress.load();
    auto heardAt = std::chrono::steady_clock::now();
    while (m_finished < serial)
    {
        m_done.wait_for(lock, kWaitStep);
        const auto now = std::chrono::steady_clock::now();
        if (m_progress.load() != progress)
        {
            progress = m_progress.load();
            heardAt = now;
        }
        else if (now - heardAt >= answerWait && m_finished < serial)
        {
            m_overdue = true;
            break;
        }
    }
    const bool answered = m_finished >= serial;
    lock.unlock();
    TakeNews();
    return answered;
}

void RedisLink::Post(Job job)
{
    if (!m_worker.joinable())
    {
        Await(std::move(job));
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_posted;
    m_jobs.push_back(std::move(job));
    m_wake.notify_all();
}

void RedisLink::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        if (m_jobs.empty())
        {
            if (m_stopping)
                return;
            // The connection paces its own retries, so calling Reconnect every kIdleWait is cheap.
            // It runs outside the lock so the frame thread can still post jobs meanwhile.
            if (!m_up)
            {
                lock.unlock();
                m_connection.Reconnect();
                lock.lock();
                Publish();
            }
            if (m_jobs.empty() && !m_stopping)
                m_wake.wait_for(lock, kIdleWait);
            continue;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // An abandoned job is skipped but still counted finished, which keeps Close's wait
        // consistent.
        const bool abandon = m_abandon;
        lock.unlock();
        if (!abandon)
            job(m_connection);
        job = nullptr; // what it holds goes on this thread, outside the lock
        lock.lock();
        ++m_finished;
        Publish();
        // Calls resume only once nothing queued is left behind the overdue job.
        if (m_jobs.empty())
            m_overdue = false;
        m_done.notify_all();
    }
}

void RedisLink::Publish()
{
    // A connection closed just to drop a refused reply still counts as up.
    m_up = m_connection.IsUp() || m_connection.ReconnectsAtOnce();
    m_localAddress = m_connection.LocalAddress();
    // A changed stamp means a new comeback. The frame thread stamps its own time in TakeNews
    // because this clock differs from the engine's.
    if (m_connection.BackAt() != m_workerBackAt)
    {
        m_workerBackAt = m_connection.BackAt();
        ++m_comebacks;
    }
}

void RedisLink::TakeNews()
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Lines are swapped out under the lock and logged outside it, so LogError never runs while
        // the worker is held up.
        lines.swap(m_lines);
        if (m_comebacks != m_comebacksSeen)
        {
            m_comebacksSeen = m_comebacks;
            m_backAt = ClockNow();
        }
    }
    for (const std::string& line : lines)
        LogError("%s", line.c_str());
}

void RedisLink::Say(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
}

void RedisLink::Progressed()
{
    // This is atomic and takes no lock because it is called while a reply is being read.
    ++m_progress;
}

void RedisLink::SocketChanged(int socket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_socket = socket;
    // A socket opened while Close is abandoning the worker is cut at once, so a reconnect cannot
    // block the join.
    if (m_abandon && socket >= 0)
        shutdown(socket, SHUT_RDWR);
}
