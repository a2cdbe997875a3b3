// The players of the storefront's folder: users/NAME/id holds a player's id,
// taken at its first sign-in from the counter users/next-id; a process holds
// a lock on users/NAME/online while it runs (a process that died leaves the
// lock free); users/NAME/endpoint holds the port and address peers send to.

#include "core/FixedString.h"
#include "core/LogError.h"
#include "online/storefront/StorefrontFiles.h"
#include "online/storefront/StorefrontStoreMakers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
// Up to five retries 20 ms apart, about 100 ms beyond the first try, before a held online lock is
// taken to mean another process of the user.
constexpr int kLockAttempts = 5;
constexpr useconds_t kLockRetryMicroseconds = 20000;

class FolderUserStore : public UserStore
{
public:
    explicit FolderUserStore(const std::string& folder) : m_folder(folder) {}
    // Destroying the store frees the online lock, as SignOut does.
    ~FolderUserStore() override { ReleaseLock(); }

    bool SignIn(const char* name, uint64_t firstId, uint64_t& id) override
    {
        // The user folder must exist before the lock file in it can be opened.
        const std::string userFolder = StorefrontUserPath(m_folder, name);
        if (!StorefrontMakeFolders(userFolder.c_str()))
        {
            LogError("Pendrel Platform could not make %s\n", userFolder.c_str());
            return false;
        }
        if (!TakeOnlineLock(userFolder))
        {
            LogError("Pendrel Platform: %s is already signed in\n", name);
            return false;
        }
        // The id is read or taken only after the lock is held, so a second process signing in
        // under the same name fails before touching the id.
        return ReadOrTakeId(userFolder, firstId, id);
    }

    // The name is ignored because a store holds at most one lock.
    void SignOut(const char*) override { ReleaseLock(); }
    void Pump(const char*) override {}

    bool IsLive(const char* name) override
    {
        // A missing online file means the user never signed in from this folder, so it reads as
        // not live.
        const int fd = open(StorefrontUserPath(m_folder, name, "online").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // A shared lock succeeds only while no process holds the exclusive one, so success means
        // not live. The lock is dropped at once.
        const bool free = flock(fd, LOCK_SH | LOCK_NB) == 0;
        if (free)
            flock(fd, LOCK_UN);
        close(fd);
        return !free;
    }

    std::vector<bool> AreLive(const std::vector<std::string>& names) override
    {
        std::vector<bool> live;
        for (const std::string& name : names)
            live.push_back(IsLive(name.c_str()));
        return live;
    }

    bool FindById(uint64_t id, std::string& name) override
    {
        // A linear scan through All, which reads every user's id file.
        for (const auto& [user, userId] : All())
            if (userId == id)
            {
                name = user;
                return true;
            }
        return false;
    }

    bool FindByName(const char* name, uint64_t& id) override
    {
        return ReadId(StorefrontUserPath(m_folder, name, "id"), id) && id != 0;
    }

    std::vector<std::pair<std::string, uint64_t>> All() override
    {
        std::vector<std::pair<std::string, uint64_t>> users;
        DIR* folder = opendir((m_folder + "/users").c_str());
        if (!folder)
            return users;
        while (const dirent* entry = readdir(folder))
        {
            uint64_t id = 0;
            // Names starting with a dot are skipped, and so are entries without a readable nonzero
            // id.
            if (entry->d_name[0] != '.' && ReadId(StorefrontUserPath(m_folder, entry->d_name, "id"), id))
                users.emplace_back(entry->d_name, id);
        }
        closedir(folder);
        // The list is sorted by name, then by id.
        std::sort(users.begin(), users.end());
        return users;
    }

    bool PublishEndpoint(const char* name, const UserEndpoint& endpoint) override
    {
        char text[160];
        // %.64s caps the key at 64 characters, matching what ReadEndpoint reads back.
        snprintf(text, sizeof text, "%u %s %.64s\n", endpoint.port, endpoint.address.c_str(),
                 endpoint.key.c_str());
        return StorefrontWriteTextAtomically(StorefrontUserPath(m_folder, name, "endpoint").c_str(), text);
    }

    // The endpoint file: the port, then the address (loopback when missing),
    // then the run's public key.
    EndpointAnswer ReadEndpoint(const char* name, UserEndpoint& endpoint) override
    {
        char text[160];
        // An endpoint counts only while its user holds the online lock, so a file left by a dead
        // process reads as Gone.
        if (!IsLive(name) ||
            !StorefrontReadText(StorefrontUserPath(m_folder, name, "endpoint").c_str(), text, sizeof text))
            return EndpointAnswer::Gone;
        char* end = nullptr;
        const long number = strtol(text, &end, 10);
        // The port must be 1 to 65535. Text that does not start with a number gives 0 and Gone.
        if (number <= 0 || number > 65535)
            return EndpointAnswer::Gone;
        endpoint.port = static_cast<uint16_t>(number);
        char addressText[INET_ADDRSTRLEN] = {};
        char keyText[65] = {};
        in_addr address = {};
        // %15s plus its terminator fits INET_ADDRSTRLEN. A file holding only the port gets no
        // conversion, and the address falls back to loopback.
        if (sscanf(end, "%15s %64s", addressText, keyText) < 1)
            snprintf(addressText, sizeof addressText, "127.0.0.1");
        endpoint.key = keyText;
        // Only a dotted IPv4 address is accepted.
        if (inet_pton(AF_INET, addressText, &address) != 1)
            return EndpointAnswer::Gone;
        endpoint.address = addressText;
        return EndpointAnswer::Found;
    }

    // Folder peers bind to the loopback address by default.
    uint32_t DefaultBindAddress() const override { return INADDR_LOOPBACK; }
    std::string AddressTowardsStore() const override { return ""; }

private:
    // Ids of a folder are at or above the first id, which is never 0.
    static bool ReadId(const std::string& path, uint64_t& id)
    {
        char text[32];
        if (!StorefrontReadText(path.c_str(), text, sizeof text))
            return false;
        // strtoull gives 0 for text that is not a number, which fails like a missing file.
        id = strtoull(text, nullptr, 10);
        return id != 0;
    }

    bool TakeNextId(uint64_t firstId, uint64_t& id)
    {
        const std::string path = m_folder + "/users/next-id";
        // The counter file is created on first use, and its exclusive lock serialises processes
        // taking ids.
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
        {
            if (fd >= 0)
                close(fd);
            return false;
        }
        char text[32] = {};
        // At most 31 bytes are read, so the text stays terminated.
        const ssize_t got = pread(fd, text, sizeof text - 1, 0);
        uint64_t next = got > 0 ? strtoull(text, nullptr, 10) : 0;
        // For example, counter text 7 with firstId 1000 gives id 1000 and writes 1001. An empty
        // file gives firstId.
        if (next < firstId)
            next = firstId;
        id = next;
        const int length = snprintf(text, sizeof text, "%" PRIu64 "\n", next + 1);
        // Truncation clears the old text before the new number is written at offset 0.
        const bool written =
            ftruncate(fd, 0) == 0 && pwrite(fd, text, static_cast<size_t>(length), 0) == length;
        flock(fd, LOCK_UN);
        close(fd);
        return written;
    }

    bool ReadOrTakeId(const std::string& userFolder, uint64_t firstId, uint64_t& id)
    {
        const std::string path = userFolder + "/id";
        // A stored id below firstId is replaced: a stored 5 with firstId 1000 takes a new id from
        // the counter.
        if (ReadId(path, id) && id >= firstId)
            return true;
        if (!TakeNextId(firstId, id))
            return false;
        char text[32];
        snprintf(text, sizeof text, "%" PRIu64 "\n", id);
        return StorefrontWriteTextAtomically(path.c_str(), text);
    }

    bool TakeOnlineLock(const std::string& userFolder)
    {
        // The lock file stays on disk, but the lock belongs to the descriptor, so a process that
        // dies frees it.
        const int fd = open((userFolder + "/online").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // Another process asking whether the user is live holds a shared lock
        // for a moment: a few tries tell that from a process of the user.
        bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        for (int attempt = 0; attempt < kLockAttempts && !locked; ++attempt)
        {
            usleep(kLockRetryMicroseconds);
            locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        }
        if (!locked)
        {
            close(fd);
            return false;
        }
        // A lock from an earlier sign-in is released only after the new one is held, so the store
        // holds at most one.
        ReleaseLock();
        m_onlineLock = fd;
        return true;
    }

    void ReleaseLock()
    {
        // -1 marks that no lock is held, so a repeated release does nothing.
        if (m_onlineLock < 0)
            return;
        flock(m_onlineLock, LOCK_UN);
        close(m_onlineLock);
        m_onlineLock = -1;
    }

    std::string m_folder;
    int m_onlineLock = -1;
};
} // namespace

std::unique_ptr<UserStore> MakeFolderUserStore(const std::string& folder)
{
    return std::make_unique<FolderUserStore>(folder);
}
