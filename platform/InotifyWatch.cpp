/*
 * Keeps an inotify descriptor over a folder tree under a root path and turns its events into
 * DirectoryChange entries named relative to that root. Start opens the descriptor and notes the
 * time; AddTree then walks folders, watching each one and the folders that symbolic links point
 * into. ReadChanges drains the queue and routes each event through HandleEvent, which watches
 * folders that appear, forgets folders moved away and reports files as written, settled or
 * removed. m_folders maps each watch to its folder and m_linkTargets maps a watch to the links
 * whose targets lie in its folder. When the queue overflows, a rescan by modification time stands
 * in for the lost events.
 */
#include "platform/InotifyWatch.h"

#include "core/FileTable.h"

#include <cstdlib>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// IN_ONLYDIR makes adding a watch fail unless the path is a folder, so AddFolder returns false for
// anything else.
constexpr unsigned kWatchedEvents =
    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

// A read takes as many whole events as fit, and ReadChanges reads again until the queue is empty.
constexpr size_t kChangeBufferBytes = 16384;

// File times come from a coarser clock than the one read here (a tick of the
// kernel's timer), so a rescan looks back this much further.
constexpr long kRescanMarginNanoseconds = 100000000;

// An empty folder stands for the root, so joining "" and "a" gives "a", while joining "x" and "a"
// gives "x/a".
std::string Join(const std::string& folder, const char* name)
{
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

void AddChange(std::vector<DirectoryChange>& changes, const std::string& name, DirectoryChange::Kind kind)
{
    // A name that does not fit cannot be in the file table either.
    if (name.size() > static_cast<size_t>(FixedString256::kCapacity))
        return;
    DirectoryChange change;
    change.name.Set(name.c_str());
    change.kind = kind;
    changes.push_back(change);
}

// A writer closing the file, a rename into place or a touch ends a change; a
// new or modified file is still being written until its writer closes it.
DirectoryChange::Kind KindOfEvent(unsigned mask)
{
    if (mask & (IN_DELETE | IN_MOVED_FROM))
        return DirectoryChange::kRemoved;
    if (mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB))
        return DirectoryChange::kSettled;
    return DirectoryChange::kWritten;
}

// Seconds are compared first, then nanoseconds. An equal time counts as written, so a file written
// at 5.2 s is reported for a since of 5.2 s.
bool WrittenSince(const struct stat& status, const timespec& since)
{
    const timespec& written = status.st_mtim;
    return written.tv_sec > since.tv_sec ||
           (written.tv_sec == since.tv_sec && written.tv_nsec >= since.tv_nsec);
}
} // namespace

InotifyWatch::~InotifyWatch()
{
    Stop();
}

// Restarting drops every earlier watch. The read time is set here, so the first overflow rescan
// looks back only as far as the start.
bool InotifyWatch::Start(const char* root)
{
    Stop();
    m_root = root;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    clock_gettime(CLOCK_REALTIME, &m_lastRead);
    return m_fd >= 0;
}

// Closing the descriptor removes every kernel watch. The maps are cleared so that their watch
// numbers cannot match those of a later descriptor.
void InotifyWatch::Stop()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_folders.clear();
    m_linkTargets.clear();
}

bool InotifyWatch::AddFolder(const std::string& relative)
{
    const std::string path = m_root + relative;
    // An empty root and an empty relative path watch the current directory.
    const int watch = inotify_add_watch(m_fd, path.empty() ? "." : path.c_str(), kWatchedEvents);
    if (watch < 0)
        return false;
    // A folder reached by two names keeps the first; the watch is one.
    m_folders.emplace(watch, relative);
    return true;
}

void InotifyWatch::AddTree(const char* relative)
{
    // The files found while walking already existing folders are not reported; their changes are
    // discarded.
    std::vector<DirectoryChange> ignored;
    if (!IsRunning())
        return;
    FolderTrail trail = TrailTo(relative);
    AddNewTree(relative, trail, ignored);
}

// Enters the root and each ancestor named by a prefix of the path. For "a/b/c" these are root, "a"
// and "a/b"; AddNewTree enters "a/b/c" itself. Folders whose identity cannot be read are skipped.
FolderTrail InotifyWatch::TrailTo(const std::string& relative) const
{
    FolderTrail trail;
    FolderIdentity identity;
    if (GetFolderIdentity(m_root.c_str(), identity))
        trail.Enter(identity);
    for (size_t end = relative.find('/'); end != std::string::npos; end = relative.find('/', end + 1))
        if (GetFolderIdentity((m_root + relative.substr(0, end)).c_str(), identity))
            trail.Enter(identity);
    return trail;
}

// Watches the folder and its subfolders; every file found is reported as
// changed, which only matters for trees that appeared while running.
void InotifyWatch::AddNewTree(const std::string& relative, FolderTrail& trail,
                              std::vector<DirectoryChange>& changes)
{
    FolderIdentity identity;
    // When the identity cannot be read or Enter refuses the folder, this returns before Leave, so
    // every Enter stays paired with one Leave.
    if (!GetFolderIdentity((m_root + relative).c_str(), identity) || !trail.Enter(identity))
        return;
    std::vector<FolderItem> items;
    if (AddFolder(relative) && ListFolder((m_root + relative).c_str(), items))
    {
        // Each file, including a link, gets its target's folder watched and is reported as
        // settled. Subfolders whose names begin with '.' are not walked.
        for (const FolderItem& item : items)
        {
            if (!item.isFolder)
            {
                WatchLinkTarget(Join(relative, item.name.c_str()));
                AddChange(changes, Join(relative, item.name.c_str()), DirectoryChange::kSettled);
            }
            else if (item.name[0] != '.')
                AddNewTree(Join(relative, item.name.c_str()), trail, changes);
        }
    }
    trail.Leave();
}

void InotifyWatch::ForgetTree(const std::string& relative)
{
    // The trailing slash keeps "ab" from counting as inside "a".
    const std::string below = relative + "/";
    for (auto folder = m_folders.begin(); folder != m_folders.end();)
    {
        if (folder->second == relative || folder->second.compare(0, below.size(), below) == 0)
        {
            inotify_rm_watch(m_fd, folder->first);
            folder = m_folders.erase(folder);
        }
        else
            ++folder;
    }
    for (auto link = m_linkTargets.begin(); link != m_linkTargets.end();)
    {
        if (link->second.link.compare(0, below.size(), below) == 0)
            link = m_linkTargets.erase(link);
        else
            ++link;
    }
}

// The target's folder may lie outside every mounted tree; its watch then
// reports only for the link. The folder's other files are not handed over.
void InotifyWatch::WatchLinkTarget(const std::string& relative)
{
    const std::string path = m_root + relative;
    struct stat status;
    // lstat looks at the item itself, so only links go on. realpath then resolves the whole chain
    // to an absolute path.
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return;
    const std::string target = resolved;
    free(resolved);
    const size_t slash = target.rfind('/');
    // For a target "/a/b/f" the folder is "/a/b" and the name "f"; for "/f" the folder is "/".
    const std::string folder = slash == 0 ? std::string("/") : target.substr(0, slash);
    // Watching a folder that is already watched gives back the same watch number, so the links
    // into one folder gather under one key. A link that is already listed is not added twice.
    const int watch = inotify_add_watch(m_fd, folder.c_str(), kWatchedEvents);
    if (watch < 0)
        return;
    const auto known = m_linkTargets.equal_range(watch);
    for (auto link = known.first; link != known.second; ++link)
        if (link->second.link == relative)
            return;
    m_linkTargets.emplace(watch, LinkTarget{target.substr(slash + 1), relative});
}

void InotifyWatch::AddLinkChanges(int watch, unsigned mask, const char* name,
                                  std::vector<DirectoryChange>& changes)
{
    const auto links = m_linkTargets.equal_range(watch);
    // IN_IGNORED means the kernel dropped the watch, so no link can be reported through it any
    // more.
    if (mask & IN_IGNORED)
    {
        m_linkTargets.erase(links.first, links.second);
        return;
    }
    // An event without a name concerns the watched folder itself.
    if (name[0] == 0 || (mask & IN_ISDIR))
        return;
    for (auto link = links.first; link != links.second; ++link)
        if (link->second.targetName == name)
            AddChange(changes, link->second.link, KindOfEvent(mask));
}

void InotifyWatch::ReadChanges(std::vector<DirectoryChange>& changes)
{
    if (!IsRunning())
        return;
    // The previous read time is kept so that an overflow rescan covers everything since then.
    const timespec previousRead = m_lastRead;
    clock_gettime(CLOCK_REALTIME, &m_lastRead);
    bool overflowed = false;
    alignas(inotify_event) char buffer[kChangeBufferBytes];
    for (;;)
    {
        const ssize_t count = read(m_fd, buffer, sizeof buffer);
        if (count <= 0)
            break; // EAGAIN: nothing more queued
        // Each record is the header followed by len bytes of name. A record that runs past the
        // bytes read ends the parse.
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= count;)
        {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            const ssize_t size = static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (offset + size > count)
                break;
            if (event->mask & IN_Q_OVERFLOW)
                overflowed = true;
            else
                HandleEvent(event->wd, event->mask, event->len > 0 ? event->name : "", changes);
            offset += size;
        }
    }
    // The queue dropped what came after it filled: what was written since the
    // last read can only be found by looking.
    if (overflowed)
        RescanWrittenSince(previousRead, changes);
}

void InotifyWatch::RescanWrittenSince(const timespec& since, std::vector<DirectoryChange>& changes)
{
    timespec from = since;
    // The margin is subtracted with a borrow: since 10.05 s gives nanoseconds of -50,000,000,
    // which becomes 950,000,000 at 9 s, that is 9.95 s.
    from.tv_nsec -= kRescanMarginNanoseconds;
    if (from.tv_nsec < 0)
    {
        from.tv_nsec += 1000000000;
        --from.tv_sec;
    }
    // Only files directly inside watched folders are checked, and each one found is reported as
    // settled.
    for (const auto& folder : m_folders)
    {
        std::vector<FolderItem> items;
        if (!ListFolder((m_root + folder.second).c_str(), items))
            continue;
        for (const FolderItem& item : items)
        {
            const std::string relative = Join(folder.second, item.name.c_str());
            struct stat status;
            if (!item.isFolder && stat((m_root + relative).c_str(), &status) == 0 &&
                WrittenSince(status, from))
                AddChange(changes, relative, DirectoryChange::kSettled);
        }
    }
}

void InotifyWatch::HandleEvent(int watch, unsigned mask, const char* name,
                               std::vector<DirectoryChange>& changes)
{
    // Link targets are checked first, because a folder that is both in the tree and a link's
    // target has one watch number.
    AddLinkChanges(watch, mask, name, changes);
    const auto folder = m_folders.find(watch);
    if (folder == m_folders.end())
        return;
    if (mask & IN_IGNORED)
    {
        m_folders.erase(folder);
        return;
    }
    if (name[0] == 0)
        return;
    const std::string relative = Join(folder->second, name);
    if (mask & IN_ISDIR)
    {
        // A folder that appears is walked, so its files are reported as changed. Hidden folders
        // are left unwatched.
        if ((mask & (IN_CREATE | IN_MOVED_TO)) && name[0] != '.')
        {
            FolderTrail trail = TrailTo(relative);
            AddNewTree(relative, trail, changes);
        }
        else if (mask & IN_MOVED_FROM)
            ForgetTree(relative); // its watches would report under the old name
        return;
    }
    // A new file may be a link, so its target's folder is watched as well.
    if (mask & (IN_CREATE | IN_MOVED_TO))
        WatchLinkTarget(relative);
    AddChange(changes, relative, KindOfEvent(mask));
}

void InstallDirectoryWatch()
{
    // The function-local static gives the program one watch, whose destructor closes the
    // descriptor at exit.
    static InotifyWatch watch;
    FileTableSetWatch(&watch);
}
