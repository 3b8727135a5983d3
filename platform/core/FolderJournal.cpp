#include "platform/core/FolderJournal.h"

#include "platform/core/CommitRecord.h"
#include "platform/core/Path.h"
#include "platform/core/Prompt.h"
#include "platform/core/WriterIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace FolderJournal {

namespace {

using FileReplacement::Descriptor;
using FileReplacement::HeldFolder;

const char *const kName = CommitRecord::FILE_NAME;
// How long a live writer's commit is waited for without the wait window, and when the window
// takes over the wait (nanoseconds); how often it is looked at.
constexpr std::int64_t kLiveWait = 10000000000;
constexpr std::int64_t kQuietWait = 1000000000;
constexpr long kPoll = 10000000;

std::int64_t monotonic() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void pause() {
    const struct timespec poll { 0, kPoll };
    ::nanosleep(&poll, nullptr);
}

// What the folder's file system stamps on a file made now, asked once a settling or sweep
// needs it.
class Stamp {
  public:
    explicit Stamp(int dir) : m_dir(dir) {}
    // How long ago, by the file system's clock, the file was last written.
    std::int64_t Age(const struct stat &st) {
        ask();
        return m_now - FileReplacement::Modified(st);
    }
    // The owner a file of this process shows there.
    uid_t Owner() {
        ask();
        return m_owner;
    }

  private:
    void ask() {
        if (m_asked)
            return;
        m_asked = true;
        if (!FileReplacement::StampOf(m_dir, m_now, m_owner)) {
            m_now = FileReplacement::Now();
            m_owner = ::geteuid();
        }
    }
    int m_dir;
    bool m_asked = false;
    std::int64_t m_now = 0;
    uid_t m_owner = 0;
};

// The whole of a record open on fd, when it is no larger than any record of ours.
bool readRecord(int fd, std::string &bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > CommitRecord::LARGEST)
        return false;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A record at a name, opened the one way every look at one takes: never through a link, a
// regular file, locked (for writing where it may be written), still at its name, read whole.
struct Opened {
    enum Kind {
        Missing,    // nothing at the name
        NotFile,    // a link, folder, pipe or the like
        Unreadable, // a file this process may not read
        Busy,       // another holds its lock
        Changed,    // another file took the name meanwhile
        Read
    } kind = Missing;
    std::unique_ptr<Descriptor> fd;
    struct stat st {};
    bool writable = false; // open for writing and locked so
    bool locks = true;     // the file system keeps locks
    CommitRecord::Reading reading = CommitRecord::Reading::Damaged;
    bool writerKnown = false;
    CommitRecord record;
};

Opened openRecord(int dir, const std::string &name, bool write) {
    Opened r;
    if (::fstatat(dir, name.c_str(), &r.st, AT_SYMLINK_NOFOLLOW) != 0) {
        r.kind = errno == ENOENT ? Opened::Missing : Opened::Unreadable;
        return r;
    }
    if (!S_ISREG(r.st.st_mode)) {
        r.kind = Opened::NotFile;
        return r;
    }
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = write ? ::openat(dir, name.c_str(), O_RDWR | flags) : -1;
    r.writable = fd >= 0;
    if (fd < 0)
        fd = ::openat(dir, name.c_str(), O_RDONLY | flags);
    if (fd < 0) {
        // Gone meanwhile, or named only by a share's cached entry: no record.
        r.kind = errno == ENOENT  ? Opened::Missing
                 : errno == ELOOP ? Opened::NotFile
                                  : Opened::Unreadable;
        return r;
    }
    r.fd = std::make_unique<Descriptor>(fd);
    if (::fstat(fd, &r.st) != 0 || !S_ISREG(r.st.st_mode)) {
        r.kind = Opened::NotFile;
        return r;
    }
    const int locked = FileReplacement::TryLock(fd, r.writable);
    if (locked == EAGAIN) {
        r.kind = Opened::Busy;
        return r;
    }
    r.locks = locked == 0;
    if (!FileReplacement::StillNamed(dir, name.c_str(), fd)) {
        r.kind = Opened::Changed;
        return r;
    }
    std::string bytes;
    r.reading = readRecord(fd, bytes) ? CommitRecord::Parse(bytes, r.record, &r.writerKnown)
                                      : CommitRecord::Reading::Damaged;
    r.kind = Opened::Read;
    return r;
}

// What is known of a writer that holds no lock seen here.
enum class Life { Live, Ended, MayLive };

// A writer that holds no lock seen here: where the disk keeps locks for all, it has ended; where
// it does not (a share, or another mount of it), one this boot can see lives while its process
// runs (this process holds no lock it dropped), and one elsewhere may live until the file has not
// been written for a day by the file system's clock.
Life lifeOf(int dir, bool identified, const std::string &tag, std::uint64_t pid,
            std::uint64_t start, bool locks, const struct stat &st, Stamp &stamp) {
    if (locks && !FileReplacement::LocksStayOnThisMachine(dir))
        return Life::Ended;
    if (identified) {
        switch (WriterIdentity::LifeOf(tag, pid, start)) {
        case WriterIdentity::Life::Alive:
            return pid == static_cast<std::uint64_t>(::getpid()) ? Life::Ended : Life::Live;
        case WriterIdentity::Life::Ended:
            return Life::Ended;
        case WriterIdentity::Life::Unknown:
            break;
        }
    }
    return stamp.Age(st) < FileReplacement::ABANDONED_AFTER ? Life::MayLive : Life::Ended;
}

Life recordLife(int dir, const Opened &r, Stamp &stamp) {
    const WriterIdentity &w = r.record.writer;
    return lifeOf(dir, r.writerKnown, WriterIdentity::Tag(w.boot, w.pidNamespace), w.pid, w.start,
                  r.locks, r.st, stamp);
}

// Whether a record is this user's own: a file of this user's or root's, or, on a share that
// shows this user's files as another uid, a file of that uid whose writer is this user.
bool ownRecord(const Opened &r, Stamp &stamp) {
    const uid_t owner = r.st.st_uid;
    if (owner == ::geteuid() || owner == 0)
        return true;
    const WriterIdentity self = WriterIdentity::Self();
    return r.writerKnown && r.record.writer.uid == self.uid && r.record.writer.user == self.user &&
           stamp.Owner() != ::geteuid() && owner == stamp.Owner();
}

// Whether a record cut short was cut before any rename of its set: the renames come only once
// every record is whole on the disk, which a disk that keeps the synced order, or the same boot
// (no power cut since), shows as it was.
bool cutBeforeAnyRename(int dir, const Opened &r) {
    if (FileReplacement::KeepsSyncedOrder(dir))
        return true;
    if (r.writerKnown)
        return !r.record.writer.boot.empty() && r.record.writer.boot == WriterIdentity::Self().boot;
    return FileReplacement::Modified(r.st) >= FileReplacement::BootTime();
}

// What the target of an entry holds now.
enum class Target { Absent, New, Old, Claim, Foreign };

Target classify(int dir, const CommitRecord::Entry &entry, uid_t writer) {
    struct stat st {};
    if (::fstatat(dir, entry.target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Target::Absent : Target::Foreign;
    if (!S_ISREG(st.st_mode))
        return Target::Foreign;
    ContentDigest now;
    bool read = false;
    const auto holds = [&](const ContentDigest &digest) {
        if (static_cast<std::uint64_t>(st.st_size) != digest.size)
            return false;
        if (!read)
            read = ContentDigest::OfFileAt(dir, entry.target, now);
        return read && now == digest;
    };
    if (holds(entry.fresh))
        return Target::New;
    if (entry.oldKnown) {
        if (holds(entry.old))
            return Target::Old;
    } else if (!entry.backup.empty()) {
        // An old file its writer could not read: known by being the backup's file.
        struct stat backup {};
        if (::fstatat(dir, entry.backup.c_str(), &backup, AT_SYMLINK_NOFOLLOW) == 0 &&
            backup.st_dev == st.st_dev && backup.st_ino == st.st_ino)
            return Target::Old;
    }
    if (entry.noReplace && st.st_uid == writer &&
        FileReplacement::IsClaim(dir, entry.target, entry.temporary))
        return Target::Claim;
    return Target::Foreign;
}

// Whether the backup of an entry, where there is one, still holds the old contents.
bool backupSound(int dir, const CommitRecord::Entry &entry) {
    struct stat st {};
    if (entry.backup.empty() || ::fstatat(dir, entry.backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return true;
    ContentDigest held;
    return S_ISREG(st.st_mode) &&
           (!entry.oldKnown ||
            (ContentDigest::OfFileAt(dir, entry.backup, held) && held == entry.old));
}

// Whether the files of a record are whole as they stand, as the set will leave them or as it
// found them: all new in a committed set, all old in one never committed; in a set of one
// folder, either.
bool wholeAsTheyStand(int dir, const CommitRecord &record, uid_t writer, int committed) {
    bool allNew = true;
    bool allOld = true;
    for (const CommitRecord::Entry &entry : record.entries) {
        const Target now = classify(dir, entry, writer);
        allNew = allNew && now == Target::New;
        allOld = allOld && now == (entry.oldFile ? Target::Old : Target::Absent);
    }
    if (record.folderCount == 1)
        return allNew || allOld;
    return (allNew && committed == 1) || (allOld && committed == 0);
}

enum class Outcome { Finished, Undone, Differs, Lost, Failed };

// Finishes the set in the folder when it was committed, undoes it when it never was; a file
// another program saved since stops both, and a new file lost stops the finish. The hidden files
// of the set go once every target holds what the set leaves in it.
Outcome recover(int dir, const CommitRecord &record, uid_t writer, bool committed,
                std::string &differing, int &error) {
    const std::size_t count = record.entries.size();
    std::vector<Target> targets(count);
    bool lost = false;
    ContentDigest scratch;
    for (std::size_t i = 0; i < count; ++i) {
        const CommitRecord::Entry &entry = record.entries[i];
        targets[i] = classify(dir, entry, writer);
        if (targets[i] == Target::Foreign || !backupSound(dir, entry)) {
            differing = entry.target;
            return Outcome::Differs;
        }
        ContentDigest temporary;
        const bool fresh =
            ContentDigest::OfFileAt(dir, entry.temporary, temporary) && temporary == entry.fresh;
        if (committed && targets[i] != Target::New && !fresh && !lost) {
            lost = true;
            differing = entry.target;
        }
    }
    if (lost) {
        // A claim of a name whose new file is lost holds nothing: the name is free again.
        for (std::size_t i = 0; i < count; ++i)
            if (targets[i] == Target::Claim &&
                !ContentDigest::OfFileAt(dir, record.entries[i].temporary, scratch))
                ::unlinkat(dir, record.entries[i].target.c_str(), 0);
        return Outcome::Lost;
    }
    if (committed) {
        for (std::size_t i = 0; i < count; ++i) {
            const CommitRecord::Entry &entry = record.entries[i];
            if (targets[i] == Target::New)
                continue;
            // A name that was free is taken only while it is free or holds the writer's claim.
            const int err =
                FileReplacement::PutInPlace(dir, entry.temporary, dir, entry.target,
                                            entry.noReplace && targets[i] == Target::Absent, true);
            if (err != 0) {
                error = err == FileReplacement::NEEDS_CLAIM ? EIO : err;
                return Outcome::Failed;
            }
        }
    } else {
        for (std::size_t i = count; i-- > 0;) {
            const CommitRecord::Entry &entry = record.entries[i];
            // The old file comes back from its backup; a name that was free is freed. An old
            // file no backup kept (a disk without links) cannot come back.
            struct stat st {};
            if (targets[i] == Target::Claim) {
                ::unlinkat(dir, entry.target.c_str(), 0);
            } else if (targets[i] != Target::New) {
                continue;
            } else if (!entry.backup.empty() &&
                       ::fstatat(dir, entry.backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (::renameat(dir, entry.backup.c_str(), dir, entry.target.c_str()) != 0) {
                    error = errno;
                    return Outcome::Failed;
                }
            } else if (!entry.oldFile) {
                ::unlinkat(dir, entry.target.c_str(), 0);
            }
        }
    }
    // The names put in place reach the disk before the files they replace go.
    FileReplacement::SyncFolder(dir);
    for (const CommitRecord::Entry &entry : record.entries)
        for (const std::string *hidden : {&entry.temporary, &entry.backup}) {
            struct stat st {};
            if (!hidden->empty() &&
                ::fstatat(dir, hidden->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode))
                ::unlinkat(dir, hidden->c_str(), 0);
        }
    return committed ? Outcome::Finished : Outcome::Undone;
}

// Calls look with each folder the two places name that can be reached (a relative one from
// dir, an absolute one), until it answers true; whether any could be reached. Where identity
// is given, a folder of other device and inode numbers counts as not reached.
template <typename Look>
bool visit(int dir, const std::string &relative, const std::string &absolute, Look look,
           const CommitRecord::Other *identity = nullptr) {
    bool reached = false;
    for (const std::string *place : {&relative, &absolute}) {
        if (place->empty())
            continue;
        const int fd = ::openat(dir, place->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const Descriptor folder(fd);
        struct stat st {};
        if (identity != nullptr &&
            (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_dev) != identity->device ||
             static_cast<std::uint64_t>(st.st_ino) != identity->inode))
            continue;
        reached = true;
        if (look(fd))
            break;
    }
    return reached;
}

// A record of the same writer as a record owned by owner.
bool sameOwner(const Opened &r, uid_t owner) { return r.st.st_uid == owner || r.st.st_uid == 0; }

// What the home of a folder's set says of it.
enum class Home { Committed, NotCommitted, Busy, Unreachable, Silent };

Home consultHome(int dir, const CommitRecord &record, uid_t owner) {
    Home answer = Home::Silent;
    const bool reached = visit(dir, record.home, record.homePath, [&](int home) {
        // Where it waits first: a new commit may hold the record's name there meanwhile.
        for (const std::string &name :
             {CommitRecord::SetFileName(record.setId), std::string(kName)}) {
            const Opened r = openRecord(home, name, false);
            if (r.kind == Opened::Busy || r.kind == Opened::Changed) {
                answer = Home::Busy;
                return true;
            }
            if (r.kind == Opened::Read && r.reading == CommitRecord::Reading::Whole &&
                sameOwner(r, owner) && r.record.IsHome() && r.record.setId == record.setId) {
                answer = r.record.committed ? Home::Committed : Home::NotCommitted;
                return true;
            }
        }
        return false;
    });
    return reached ? answer : Home::Unreachable;
}

// Whether a folder of the home's set may still hold a whole record of the set, which asks the
// home: one that cannot be reached (also where another folder stands at its place), or holds at
// the record's name what cannot be read (a live commit's record, a file this user may not read),
// may. A record cut short or damaged never asks. The folder of index settled has just settled,
// unless a folder found at its place still holds the set's record (it was a copy that settled).
bool othersRemain(int home, const CommitRecord &record, std::uint32_t settled) {
    for (std::size_t i = 0; i < record.others.size(); ++i) {
        const CommitRecord::Other &other = record.others[i];
        bool holds = false;
        const bool reached = visit(
            home, other.relative, other.absolute,
            [&](int folder) {
                const Opened r = openRecord(folder, kName, false);
                if (r.kind == Opened::Missing ||
                    (r.kind == Opened::Read &&
                     (r.reading != CommitRecord::Reading::Whole || r.record.setId != record.setId)))
                    return false;
                holds = true;
                return true;
            },
            &other);
        if (holds || (!reached && i + 1 != settled))
            return true;
    }
    return false;
}

// Removes the home's record that waits under the set's name, once no other folder of the set
// (but the one of index settled, which just did) may need it.
void removeWaitingHome(int dir, const std::string &name, uid_t owner, std::uint32_t settled) {
    const Opened r = openRecord(dir, name, true);
    if (r.kind == Opened::Read && r.writable && r.reading == CommitRecord::Reading::Whole &&
        sameOwner(r, owner) && r.record.IsHome() &&
        name == CommitRecord::SetFileName(r.record.setId) &&
        !othersRemain(dir, r.record, settled)) {
        ::unlinkat(dir, name.c_str(), 0);
        FileReplacement::SyncFolder(dir);
    }
}

// The names of a folder's entries (a descriptor, O_PATH will do) that are hidden files of ours
// or records waiting under a set's name.
std::vector<std::string> hiddenNames(int dir) {
    std::vector<std::string> names;
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *listing = fd < 0 ? nullptr : ::fdopendir(fd);
    if (listing == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const dirent *entry = ::readdir(listing))
        if (FileReplacement::HiddenKind(entry->d_name) != 0 ||
            CommitRecord::IsSetFileName(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

// The letters of the targets that the hidden files in the folder belong to, but those of
// writers that run (a save under way, this process's own).
std::vector<std::string> hiddenTags(int dir) {
    std::vector<std::string> tags;
    for (const std::string &name : hiddenNames(dir)) {
        std::string tag, target;
        std::uint64_t pid = 0, start = 0;
        if (FileReplacement::HiddenWriter(name, tag, pid, start, target) &&
            WriterIdentity::LifeOf(tag, pid, start) != WriterIdentity::Life::Alive)
            tags.push_back(target);
    }
    return tags;
}

Verdict busy() {
    Verdict verdict;
    verdict.state = State::Busy;
    return verdict;
}

Verdict blocked(Reason reason) {
    Verdict verdict;
    verdict.state = State::Blocked;
    verdict.reason = reason;
    return verdict;
}

// A record whose files cannot be known: those its hidden files belong to are held.
Verdict tagged(int dir, Reason reason) {
    Verdict verdict = blocked(reason);
    verdict.scope = Scope::Tagged;
    verdict.tags = hiddenTags(dir);
    return verdict;
}

// Who wrote a record: the user it names, else its file's owner.
std::string userOf(const Opened &r) {
    if (r.writerKnown && !r.record.writer.user.empty())
        return r.record.writer.user;
    return WriterIdentity::UserName(r.st.st_uid);
}

// One look at the folder's record: Clean when there is none (or none any longer), a verdict
// otherwise; again set when the record changed under this look and another is needed.
Verdict settleOnce(int dir, const std::string *path, bool &again, Stamp &stamp) {
    again = false;
    const bool folderWritable = ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0;
    Opened r = openRecord(dir, kName, folderWritable);
    switch (r.kind) {
    case Opened::Missing:
        return Verdict();
    case Opened::Changed:
        again = true;
        return Verdict();
    case Opened::Busy:
        return busy();
    case Opened::NotFile: {
        Verdict verdict = tagged(dir, Reason::NotRecord);
        verdict.what = S_ISDIR(r.st.st_mode)   ? "フォルダ"
                       : S_ISLNK(r.st.st_mode) ? "リンク"
                                               : "ファイルでないもの";
        return verdict;
    }
    case Opened::Unreadable: {
        Verdict verdict = tagged(dir, Reason::NotRecord);
        verdict.what = "読めないファイル";
        return verdict;
    }
    case Opened::Read:
        break;
    }
    const uid_t owner = r.st.st_uid;
    const bool own = ownRecord(r, stamp);
    const Life life = recordLife(dir, r, stamp);
    if (life == Life::Live)
        return busy();
    const bool mayAct = own && life == Life::Ended && r.writable && folderWritable;

    const Reason cannot = !own                    ? Reason::OtherUser
                          : life == Life::MayLive ? Reason::OtherMachine
                                                  : Reason::CannotWrite;
    if (r.reading != CommitRecord::Reading::Whole) {
        Verdict verdict;
        if (r.reading == CommitRecord::Reading::Cut && cutBeforeAnyRename(dir, r)) {
            // Its writer stopped before it put anything in place: every file holds what it
            // held before.
            if (mayAct) {
                ::unlinkat(dir, kName, 0);
                again = true;
                return Verdict();
            }
            verdict = blocked(cannot);
        } else if (cannot != Reason::CannotWrite) {
            verdict = tagged(dir, cannot);
        } else {
            verdict = blocked(Reason::Damaged);
            verdict.scope = Scope::Folder;
        }
        verdict.user = userOf(r);
        verdict.host = r.writerKnown ? r.record.writer.host : std::string();
        return verdict;
    }

    const CommitRecord &record = r.record;
    Verdict verdict = blocked(Reason::None);
    for (const CommitRecord::Entry &entry : record.entries)
        verdict.targets.push_back(entry.target);
    verdict.user = userOf(r);
    verdict.host = record.writer.host;
    // What the home says, asked once: 1 committed, 0 not, -1 not known.
    int committed = record.IsHome() ? (record.committed ? 1 : 0) : -2;
    Home home = Home::Silent;
    const auto askHome = [&] {
        if (committed == -2) {
            home = consultHome(dir, record, owner);
            committed = home == Home::Committed ? 1 : home == Home::NotCommitted ? 0 : -1;
        }
        return committed;
    };
    if (!mayAct) {
        verdict.reason = cannot;
        askHome();
        verdict.readable = wholeAsTheyStand(dir, record, owner, committed);
        return verdict;
    }
    askHome();
    if (!record.IsHome()) {
        switch (home) {
        case Home::Busy:
            return busy();
        case Home::Unreachable:
            verdict.reason = Reason::HomeMissing;
            verdict.host = record.homePath;
            return verdict;
        case Home::Silent:
            verdict.reason = Reason::HomeSilent;
            verdict.host = record.homePath;
            return verdict;
        case Home::Committed:
        case Home::NotCommitted:
            break;
        }
    }
    std::string differing;
    int error = 0;
    const Outcome outcome = recover(dir, record, owner, committed == 1, differing, error);
    switch (outcome) {
    case Outcome::Differs:
    case Outcome::Lost:
        verdict.reason = outcome == Outcome::Differs ? Reason::Differs : Reason::Lost;
        verdict.differing = differing;
        return verdict;
    case Outcome::Failed:
        verdict.reason = Reason::Failed;
        verdict.error = error;
        return verdict;
    case Outcome::Finished:
    case Outcome::Undone:
        break;
    }
    // The set's other folders may still ask: the home's record waits for them under the set's
    // name.
    const bool waits = record.IsHome() && othersRemain(dir, record, 0);
    if ((waits ? ::renameat(dir, kName, dir, CommitRecord::SetFileName(record.setId).c_str())
               : ::unlinkat(dir, kName, 0)) != 0) {
        verdict.reason = Reason::Failed;
        verdict.error = errno;
        return verdict;
    }
    FileReplacement::SyncFolder(dir);
    if (!record.IsHome())
        visit(dir, record.home, record.homePath, [&](int folder) {
            removeWaitingHome(folder, CommitRecord::SetFileName(record.setId), owner, record.index);
            return false;
        });
    // A folder the commit made goes again when nothing is left in it.
    if (outcome == Outcome::Undone && record.madeFolder && path != nullptr)
        ::rmdir(path->c_str());
    again = true;
    return Verdict();
}

// The folder a descriptor is open on, for the wait window.
std::string folderOf(int dir, const std::string *path) {
    if (path != nullptr)
        return *path;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string(".");
}

Verdict settle(int dir, const std::string *path, bool wait) {
    Stamp stamp(dir);
    const std::int64_t start = monotonic();
    // Looks until a look ends with a verdict; a record that keeps changing is another's work
    // under way.
    const auto look = [&] {
        for (int changes = 0;; ++changes) {
            bool again = false;
            const Verdict verdict = settleOnce(dir, path, again, stamp);

            if (!again)
                return verdict;
            if (monotonic() - start >= kLiveWait)
                return busy();
            // A share's cached entries can show a change for a while: look again after a pause.
            if (changes >= 8)
                pause();
        }
    };
    Verdict verdict = look();
    while (wait && verdict.state == State::Busy) {
        const std::int64_t waited = monotonic() - start;
        if (waited >= kQuietWait && WaitHandlerInstalled()) {
            // The wait window shows, and the user may stop waiting.
            CString text;
            text.Format("ほかの保存の終わりを待っています...\n%s",
                        Path::FromNative(folderOf(dir, path)).GetString());
            const bool over = WaitWithHandler(text, [&] {
                verdict = look();
                return verdict.state != State::Busy;
            });
            return over ? verdict : busy();
        }
        if (waited >= kLiveWait)
            return verdict;
        pause();
        verdict = look();
    }
    return verdict;
}

} // namespace

bool Verdict::Holds(const std::string &name, bool writing) const {
    if (state != State::Blocked)
        return false;
    switch (scope) {
    case Scope::Folder:
        return true;
    case Scope::Tagged:
        return std::find(tags.begin(), tags.end(), FileReplacement::TargetLetters(name)) !=
               tags.end();
    case Scope::Targets:
        return (writing || !readable) &&
               std::find(targets.begin(), targets.end(), name) != targets.end();
    }
    return true;
}

Verdict Settle(const std::string &folder, bool wait) {
    // Nothing to do where the folder holds no record: one call.
    struct stat st {};
    if (::fstatat(AT_FDCWD, FileReplacement::Within(folder, kName).c_str(), &st,
                  AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT)
        return Verdict();
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return Verdict();
    const Descriptor held(dir);
    return settle(dir, &folder, wait);
}

Verdict Settle(int dir, bool wait) { return settle(dir, nullptr, wait); }

CFileException Refusal(const Verdict &verdict, const CString &file, const std::string &folder,
                       const std::string &name) {
    if (verdict.state != State::Blocked)
        return CFileException(CFileException::sharingViolation, EBUSY, file);
    CFileException error(CFileException::sharingViolation, EAGAIN, file);
    error.m_nInterruptedSave = verdict.Holds(name) ? CFileException::interruptedMember
                               : verdict.reason == Reason::NotRecord
                                   ? CFileException::interruptedName
                                   : CFileException::interruptedBeside;
    const CString record = Path::FromNative(FileReplacement::Within(folder, kName));
    const auto native = [](const std::string &text) { return Path::FromNative(text); };
    CString detail;
    detail.Format("フォルダ：%s", Path::FromNative(folder).GetString());
    CString why;
    // Whether removing the record is a way out to tell of, and with what caution.
    bool removable = true;
    const char *caution = "";
    switch (verdict.reason) {
    case Reason::OtherUser:
        why.Format(
            "この保存は利用者%sのものです。その利用者がこのフォルダのファイルを開けば、保存は"
            "完了するか取り消されます。",
            native(verdict.user).GetString());
        break;
    case Reason::OtherMachine:
        why.Format(
            "この保存はほかのコンピュータ（%s）で行われ、まだ続いているかもしれません。その"
            "コンピュータでこのフォルダのファイルを開けば、完了するか取り消されます（記録が1日"
            "書き換えられなければ、どのコンピュータでも完了するか取り消されます）。",
            native(verdict.host.empty() ? std::string("不明") : verdict.host).GetString());
        caution = "そのコンピュータで保存が止まっていることが確かなら、";
        break;
    case Reason::Differs:
        why.Format("%sがその後で他で保存されたため、保存を完了も取り消しもしていません。%sを別の"
                   "場所へ移すと、次に開いたときに保存の続きを行います。",
                   native(verdict.differing).GetString(), native(verdict.differing).GetString());
        break;
    case Reason::Lost:
        why.Format(
            "%sの新しい内容を持つ隠しファイルがなくなったか壊れたため、保存を完了できません。",
            native(verdict.differing).GetString());
        break;
    case Reason::Damaged:
        why = "このフォルダの保存の記録が壊れているか、途中までしか書かれていないか、ほかの版のプロ"
              "グラムのものです。どのファイルが新しくなったか分からないため、このフォルダのファイル"
              "を使えません。";
        break;
    case Reason::NotRecord:
        why.Format("保存の記録の名前に、記録として読めないもの（%s）があります。",
                   verdict.what.c_str());
        break;
    case Reason::HomeMissing:
        why.Format("この保存の最初のフォルダ（%s）に届かないため、完了も取り消しもできません。その"
                   "フォルダに届くようになれば、次に開いたときに完了するか取り消します。",
                   native(verdict.host).GetString());
        break;
    case Reason::HomeSilent:
        why.Format("この保存の最初のフォルダ（%s）にこの保存の記録がないため、保存が完了したかどう"
                   "か分かりません。",
                   native(verdict.host).GetString());
        break;
    case Reason::Failed:
        why = CFileException(CFileException::OsErrorToException(verdict.error), verdict.error)
                  .GetErrorMessage() +
              "次に開いたときに、もう一度完了するか取り消します。";
        break;
    case Reason::CannotWrite:
    case Reason::None:
        why = "このフォルダに書き込めないため、保存を完了も取り消しもできません。書き込めるように"
              "してから開き直すと、完了するか取り消します。";
        removable = false;
        break;
    }
    if (removable) {
        CString way;
        way.Format(
            "%sファイルを今のまま使うには、%sを削除してください（途中で止まった保存は完了も取"
            "り消しもされず、新しいファイルと古いファイルが混ざったまま残ることがあります）。",
            caution, record.GetString());
        why += "\n" + way;
    }
    error.m_strDetail = detail + "\n" + why;
    return error;
}

void Sweep(const std::string &folder, const std::vector<std::string> &names) {
    if (std::none_of(names.begin(), names.end(), [](const std::string &name) {
            return FileReplacement::HiddenKind(name) != 0 || CommitRecord::IsSetFileName(name);
        }))
        return;
    int err = 0;
    const std::shared_ptr<HeldFolder> held = HeldFolder::Open(folder, err);
    if (!held)
        return;
    // The record's name, held, shows that no commit is recorded here meanwhile.
    Verdict verdict;
    const std::unique_ptr<Held> journal = Held::Acquire(held, false, err, verdict);
    if (!journal)
        return;
    const int dir = held->Descriptor();
    Stamp stamp(dir);
    for (const std::string &name : names) {
        if (CommitRecord::IsSetFileName(name)) {
            removeWaitingHome(dir, name, ::geteuid(), 0);
            continue;
        }
        struct stat st {};
        if (FileReplacement::HiddenKind(name) == 0 ||
            ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            (st.st_uid != ::geteuid() && st.st_uid != stamp.Owner()))
            continue;
        const int fd = ::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const Descriptor hidden(fd);
        const int locked = FileReplacement::TryLock(fd);
        std::string tag, target;
        std::uint64_t pid = 0, start = 0;
        const bool identified = FileReplacement::HiddenWriter(name, tag, pid, start, target);
        if (locked != EAGAIN && FileReplacement::StillNamed(dir, name.c_str(), fd) &&
            lifeOf(dir, identified, tag, pid, start, locked == 0, st, stamp) == Life::Ended)
            ::unlinkat(dir, name.c_str(), 0);
    }
    journal->Remove();
}

void SweepOnce(const std::string &folder, const HeldFolder &held) {
    static std::mutex mutex;
    static pid_t owner = 0;
    static std::set<std::pair<std::uint64_t, std::uint64_t>> swept;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A child process sweeps anew.
        if (owner != ::getpid()) {
            swept.clear();
            owner = ::getpid();
        }
        if (!swept.insert(held.Identity()).second)
            return;
    }
    Sweep(folder, hiddenNames(held.Descriptor()));
}

void Tidy(const std::string &folder) {
    if (Settle(folder, false).state != State::Clean)
        return;
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const Descriptor held(dir);
    Sweep(folder, hiddenNames(dir));
}

std::unique_ptr<Held> Held::Acquire(const std::shared_ptr<HeldFolder> &folder, bool wait, int &err,
                                    Verdict &verdict) {
    const int dir = folder->Descriptor();
    CommitRecord writer;
    writer.writer = WriterIdentity::Self();
    writer.written = FileReplacement::Now();
    std::string heading = writer.Heading();
    const std::int64_t start = monotonic();
    for (;;) {
        const int fd =
            ::openat(dir, kName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Taken, unless a settling that took it for an ended writer's got to it first.
            const int locked = FileReplacement::TryLock(fd);
            if (locked != EAGAIN && FileReplacement::StillNamed(dir, kName, fd)) {
                std::unique_ptr<Held> held;
                try {
                    held.reset(new Held(folder, fd, std::move(heading), writer.written));
                } catch (...) {
                    ::unlinkat(dir, kName, 0);
                    ::close(fd);
                    throw;
                }
                // Readable by all who may list the folder, whatever the umask, and naming its
                // writer from the start.
                (void)::fchmod(fd, 0644);
                if (held->put(held->m_heading.data(), held->m_heading.size(), 0) == 0)
                    held->m_written = held->m_heading.size();
                return held;
            }
            ::close(fd);
        } else if (errno != EEXIST) {
            err = errno;
            return nullptr;
        } else {
            verdict = settle(dir, nullptr, wait);
            if (verdict.state == State::Busy) {
                err = EBUSY;
                return nullptr;
            }
            if (verdict.state == State::Blocked) {
                err = EAGAIN;
                return nullptr;
            }
        }
        // Without wait, a name that others keep taking is given up soon.
        if (monotonic() - start >= (wait ? kLiveWait : kQuietWait)) {
            err = EBUSY;
            return nullptr;
        }
    }
}

Held::~Held() { Remove(); }

int Held::put(const char *bytes, std::size_t size, std::size_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(m_fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int Held::Write(const std::string &bytes) {
    // Only what follows the writer's part already there is written.
    const std::size_t kept =
        m_written != 0 && bytes.compare(0, m_written, m_heading) == 0 ? m_written : 0;
    const int err = put(bytes.data() + kept, bytes.size() - kept, kept);
    if (err != 0)
        return err;
    m_written = bytes.size();
    m_marked = !bytes.empty() && bytes.back() == CommitRecord::COMMITTED;
    if (::fsync(m_fd) != 0 && !FileReplacement::SyncUnsupported(errno))
        return errno;
    return 0;
}

int Held::Mark(bool committed) {
    // A set never marked committed is not committed.
    if (!committed && !m_marked)
        return 0;
    const char mark = committed ? CommitRecord::COMMITTED : CommitRecord::GIVEN_UP;
    const int err = put(&mark, 1, m_written);
    if (err != 0)
        return err;
    ++m_written;
    m_marked = committed;
    if (::fsync(m_fd) != 0 && !FileReplacement::SyncUnsupported(errno))
        return errno;
    return 0;
}

void Held::Remove() noexcept {
    if (m_fd < 0)
        return;
    ::unlinkat(m_folder->Descriptor(), kName, 0);
    ::close(m_fd);
    m_fd = -1;
}

void Held::Keep() noexcept {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace FolderJournal
