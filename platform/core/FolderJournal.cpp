#include "platform/core/FolderJournal.h"

#include "platform/core/CommitRecord.h"
#include "platform/core/Path.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace FolderJournal {

namespace {

using FileReplacement::Descriptor;
using FileReplacement::HeldFolder;

const char *const kName = CommitRecord::FILE_NAME;
// How long a live writer's commit is waited for, and how often it is looked at (nanoseconds).
constexpr std::int64_t kLiveWait = 10000000000;
constexpr long kPoll = 10000000;
// Bounds on the rounds of a settling: a record that comes and goes cannot hold it for ever.
constexpr int kMostRounds = 2000;

// A file a record's own user may act on: that user's, or root's.
bool trusted(uid_t owner) { return owner == ::geteuid() || owner == 0; }

std::int64_t modified(const struct stat &st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
           static_cast<std::int64_t>(st.st_mtim.tv_nsec);
}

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
    ContentDigest backup;
    if (!entry.backup.empty() && ContentDigest::OfFileAt(dir, entry.backup, backup) &&
        holds(backup))
        return Target::Old;
    if (entry.oldKnown && holds(entry.old))
        return Target::Old;
    if (entry.noReplace && st.st_uid == writer &&
        FileReplacement::IsClaim(dir, entry.target, entry.temporary))
        return Target::Claim;
    return Target::Foreign;
}

enum class Outcome { Finished, Undone, Differs, Failed };

// Finishes the set in the folder when it was committed and every new file is still there, else
// undoes it; a file another program saved since stops both. The hidden files of the set go
// after either.
Outcome recover(int dir, const CommitRecord &record, uid_t writer, bool committed,
                std::string &differing, int &error) {
    const std::size_t count = record.entries.size();
    std::vector<Target> targets(count);
    std::vector<bool> fresh(count);
    bool lost = false;
    for (std::size_t i = 0; i < count; ++i) {
        const CommitRecord::Entry &entry = record.entries[i];
        targets[i] = classify(dir, entry, writer);
        if (targets[i] == Target::Foreign) {
            differing = entry.target;
            return Outcome::Differs;
        }
        ContentDigest temporary;
        fresh[i] =
            ContentDigest::OfFileAt(dir, entry.temporary, temporary) && temporary == entry.fresh;
        lost = lost || (targets[i] != Target::New && !fresh[i]);
    }
    const bool finish = committed && !lost;
    if (finish) {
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
            // The old file comes back from its backup (no target holds another's save here);
            // a name that was free is freed. An old file no backup kept (a disk without links)
            // cannot come back.
            struct stat st {};
            if (targets[i] == Target::Claim) {
                ::unlinkat(dir, entry.target.c_str(), 0);
            } else if (!entry.backup.empty() &&
                       ::fstatat(dir, entry.backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (::renameat(dir, entry.backup.c_str(), dir, entry.target.c_str()) != 0) {
                    error = errno;
                    return Outcome::Failed;
                }
            } else if (!entry.oldFile && targets[i] == Target::New) {
                ::unlinkat(dir, entry.target.c_str(), 0);
            }
        }
    }
    FileReplacement::SyncFolder(dir);
    for (const CommitRecord::Entry &entry : record.entries)
        for (const std::string *hidden : {&entry.temporary, &entry.backup}) {
            struct stat st {};
            if (!hidden->empty() &&
                ::fstatat(dir, hidden->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode))
                ::unlinkat(dir, hidden->c_str(), 0);
        }
    return finish ? Outcome::Finished : Outcome::Undone;
}

// A record of the writer's (or root's) at name in dir, read under a read lock.
enum class Found { Whole, Missing, Busy };

Found readTrusted(int dir, const std::string &name, uid_t writer, CommitRecord &out,
                  bool write = false) {
    const int fd = ::openat(dir, name.c_str(),
                            (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Found::Missing;
    const Descriptor record(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_uid != writer && st.st_uid != 0))
        return Found::Missing;
    if (FileReplacement::TryLock(fd, write) == EAGAIN)
        return Found::Busy;
    std::string bytes;
    return readRecord(fd, bytes) && CommitRecord::Parse(bytes, out) == CommitRecord::Reading::Whole
               ? Found::Whole
               : Found::Missing;
}

// Calls look with each folder the two places name that can be reached (a relative one from
// dir, an absolute one), until it answers true; whether any could be reached.
template <typename Look>
bool visit(int dir, const std::string &relative, const std::string &absolute, Look look) {
    bool reached = false;
    for (const std::string *place : {&relative, &absolute}) {
        if (place->empty())
            continue;
        const int fd = ::openat(dir, place->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const Descriptor folder(fd);
        reached = true;
        if (look(fd))
            break;
    }
    return reached;
}

// Whether the set of a folder's record was committed: its home's record is whole.
enum class Home { Committed, NotCommitted, Busy, Unreachable };

Home consultHome(int dir, const CommitRecord &record, uid_t writer) {
    Home answer = Home::NotCommitted;
    const bool reached = visit(dir, record.home, record.homePath, [&](int home) {
        // Where it waits first: a new commit may hold the record's name there meanwhile.
        for (const std::string &name :
             {CommitRecord::SetFileName(record.setId), std::string(kName)}) {
            CommitRecord found;
            const Found seen = readTrusted(home, name, writer, found);
            if (seen == Found::Busy ||
                (seen == Found::Whole && found.IsHome() && found.setId == record.setId)) {
                answer = seen == Found::Busy ? Home::Busy : Home::Committed;
                return true;
            }
        }
        return false;
    });
    return reached ? answer : Home::Unreachable;
}

// Whether another folder of the home's set still holds its record.
bool othersRemain(int home, const CommitRecord &record, uid_t writer) {
    for (const auto &[relative, absolute] : record.others) {
        bool remains = false;
        visit(home, relative, absolute, [&](int other) {
            CommitRecord found;
            const Found seen = readTrusted(other, kName, writer, found);
            remains = seen == Found::Busy || (seen == Found::Whole && found.setId == record.setId);
            return remains;
        });
        if (remains)
            return true;
    }
    return false;
}

// Removes the home's record that waits under the set's name, once no folder of the set needs it.
void removeWaitingHome(int dir, const std::string &name, uid_t writer) {
    CommitRecord found;
    const int fd = ::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    const Descriptor record(fd);
    struct stat st {};
    std::string bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_uid == writer || st.st_uid == 0) &&
        FileReplacement::TryLock(fd) == 0 && FileReplacement::StillNamed(dir, name.c_str(), fd) &&
        readRecord(fd, bytes) &&
        CommitRecord::Parse(bytes, found) == CommitRecord::Reading::Whole && found.IsHome() &&
        !othersRemain(dir, found, writer))
        ::unlinkat(dir, name.c_str(), 0);
}

Verdict blocked(Reason reason, uid_t owner) {
    Verdict verdict;
    verdict.state = State::Blocked;
    verdict.reason = reason;
    verdict.owner = owner;
    return verdict;
}

// One look at the folder's record: Clean when there is none (or none any longer), a verdict
// otherwise; again set when the record changed under this look and another is needed.
Verdict settleOnce(int dir, const std::string *path, bool &again) {
    again = false;
    struct stat st {};
    if (::fstatat(dir, kName, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Verdict();
    if (!S_ISREG(st.st_mode))
        return blocked(Reason::Damaged, st.st_uid);
    bool mayAct = trusted(st.st_uid) && ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0;
    int fd =
        ::openat(dir, kName, (mayAct ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && mayAct && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        mayAct = false;
        fd = ::openat(dir, kName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        again = errno == ENOENT;
        Verdict verdict =
            blocked(trusted(st.st_uid) ? Reason::CannotWrite : Reason::OtherUser, st.st_uid);
        verdict.targetsKnown = false;
        return again ? Verdict() : verdict;
    }
    const Descriptor record(fd);
    const int locked = FileReplacement::TryLock(fd, mayAct);
    if (locked == EAGAIN) {
        Verdict verdict;
        verdict.state = State::Busy;
        return verdict;
    }
    if (!FileReplacement::StillNamed(dir, kName, fd)) {
        again = true;
        return Verdict();
    }
    std::string bytes;
    CommitRecord parsed;
    const CommitRecord::Reading reading =
        readRecord(fd, bytes) ? CommitRecord::Parse(bytes, parsed) : CommitRecord::Reading::Damaged;
    // Without locks on this file system a live writer cannot be told from an ended one.
    const bool locks = locked == 0;
    if (reading == CommitRecord::Reading::Cut && mayAct && locks) {
        // Its writer stopped before it put anything in place.
        ::unlinkat(dir, kName, 0);
        again = true;
        return Verdict();
    }
    if (reading != CommitRecord::Reading::Whole) {
        // Nothing of it can be known, so no file waits for it; only commits here do.
        Verdict verdict =
            blocked(reading == CommitRecord::Reading::Cut
                        ? (trusted(st.st_uid) ? Reason::CannotWrite : Reason::OtherUser)
                        : Reason::Damaged,
                    st.st_uid);
        return verdict;
    }
    Verdict verdict = blocked(Reason::None, st.st_uid);
    for (const CommitRecord::Entry &entry : parsed.entries)
        verdict.targets.push_back(entry.target);
    verdict.host = parsed.host;
    if (!trusted(st.st_uid)) {
        verdict.reason = Reason::OtherUser;
        return verdict;
    }
    if (!mayAct) {
        verdict.reason = Reason::CannotWrite;
        return verdict;
    }
    // Another machine's writer may still live where its locks do not reach this one.
    const bool young = FileReplacement::Now() - parsed.written < FileReplacement::ABANDONED_AFTER;
    if (young && (!locks || (parsed.machine != FileReplacement::MachineId() &&
                             FileReplacement::LocksStayOnThisMachine(dir)))) {
        verdict.reason = Reason::OtherMachine;
        return verdict;
    }
    // The home's record, whole, committed the set; another folder asks the home.
    bool committed = true;
    if (!parsed.IsHome()) {
        switch (consultHome(dir, parsed, st.st_uid)) {
        case Home::Busy: {
            Verdict busy;
            busy.state = State::Busy;
            return busy;
        }
        case Home::Unreachable:
            verdict.reason = Reason::HomeMissing;
            verdict.host = parsed.homePath;
            return verdict;
        case Home::NotCommitted:
            committed = false;
            break;
        case Home::Committed:
            break;
        }
    }
    std::string differing;
    int error = 0;
    const Outcome outcome = recover(dir, parsed, st.st_uid, committed, differing, error);
    if (outcome == Outcome::Differs) {
        verdict.reason = Reason::Differs;
        verdict.differing = differing;
        return verdict;
    }
    if (outcome == Outcome::Failed) {
        verdict.reason = Reason::Failed;
        verdict.error = error;
        return verdict;
    }
    if (parsed.IsHome() && othersRemain(dir, parsed, st.st_uid)) {
        // The set's other folders may still ask: the record waits for them under the set's name.
        ::renameat(dir, kName, dir, CommitRecord::SetFileName(parsed.setId).c_str());
    } else {
        ::unlinkat(dir, kName, 0);
        if (!parsed.IsHome())
            visit(dir, parsed.home, parsed.homePath, [&](int home) {
                removeWaitingHome(home, CommitRecord::SetFileName(parsed.setId), st.st_uid);
                return false;
            });
    }
    FileReplacement::SyncFolder(dir);
    // A folder the commit made goes again when nothing is left in it.
    if (outcome == Outcome::Undone && parsed.madeFolder && path != nullptr)
        ::rmdir(path->c_str());
    again = true;
    return Verdict();
}

std::int64_t monotonic() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

Verdict settle(int dir, const std::string *path, bool wait) {
    const std::int64_t deadline = monotonic() + kLiveWait;
    Verdict verdict;
    for (int round = 0; round < kMostRounds; ++round) {
        bool again = false;
        verdict = settleOnce(dir, path, again);
        if (again)
            continue;
        if (verdict.state != State::Busy || !wait || monotonic() >= deadline)
            return verdict;
        const struct timespec poll { 0, kPoll };
        ::nanosleep(&poll, nullptr);
    }
    verdict.state = State::Busy;
    return verdict;
}

// The user name of a uid, as the system spells it.
CString userName(std::uint32_t uid) {
    struct passwd entry {};
    struct passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        return Path::FromNative(found->pw_name);
    CString number;
    number.Format("%u", uid);
    return number;
}

// The names of a folder's entries that are hidden files of ours.
std::vector<std::string> hiddenNames(const std::string &folder) {
    std::vector<std::string> names;
    DIR *listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return names;
    while (const dirent *entry = ::readdir(listing))
        if (FileReplacement::HiddenKind(entry->d_name) != 0 ||
            CommitRecord::IsSetFileName(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

} // namespace

bool Verdict::Holds(const std::string &name) const {
    return state == State::Blocked &&
           (!targetsKnown || std::find(targets.begin(), targets.end(), name) != targets.end());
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
    error.m_nInterruptedSave =
        verdict.Holds(name) ? CFileException::interruptedMember : CFileException::interruptedBeside;
    CString detail;
    detail.Format("フォルダ：%s", Path::FromNative(folder).GetString());
    CString why;
    switch (verdict.reason) {
    case Reason::OtherUser:
        why.Format("この保存は利用者%sのものです。その利用者がこのフォルダのファイルを開くと、"
                   "保存は完了します。",
                   userName(verdict.owner).GetString());
        break;
    case Reason::OtherMachine:
        why.Format("この保存はほかのコンピュータ（%s）で行われました。そのコンピュータでこのフォル"
                   "ダのファイルを開くと完了します（1日たつと、どのコンピュータでも完了します）。",
                   Path::FromNative(verdict.host).GetString());
        break;
    case Reason::Differs:
        why.Format("%sがその後で他で保存されたため、保存を完了も取り消しもしていません。%sを別の"
                   "場所へ移すと、次に開いたときに保存を完了するか取り消します。",
                   Path::FromNative(verdict.differing).GetString(),
                   Path::FromNative(verdict.differing).GetString());
        break;
    case Reason::Damaged:
        why.Format("このフォルダの保存の記録（%s）が壊れています。", kName);
        break;
    case Reason::HomeMissing:
        why.Format("この保存の残りのフォルダ（%s）が見つからないため、完了も取り消しもできません。"
                   "そのフォルダに届くようになると、次に開いたときに完了するか取り消します。",
                   Path::FromNative(verdict.host).GetString());
        break;
    case Reason::Failed:
        why = CFileException(CFileException::OsErrorToException(verdict.error), verdict.error)
                  .GetErrorMessage();
        break;
    case Reason::CannotWrite:
    case Reason::None:
        why = "このフォルダに書き込めないため、保存を完了できません。書き込めるようになってから"
              "開き直してください。";
        break;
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
    int shared = -1; // whether other machines share the folder without this one's locks
    for (const std::string &name : names) {
        if (CommitRecord::IsSetFileName(name)) {
            removeWaitingHome(dir, name, ::geteuid());
            continue;
        }
        const char kind = FileReplacement::HiddenKind(name);
        struct stat st {};
        if (kind == 0 || ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (!FileReplacement::HiddenOfThisMachine(name)) {
            if (shared < 0)
                shared = FileReplacement::LocksStayOnThisMachine(dir) ? 1 : 0;
            if (shared == 1 &&
                FileReplacement::Now() - modified(st) < FileReplacement::ABANDONED_AFTER)
                continue;
        }
        if (kind == 'b') {
            // A backup lives only while its commit holds the record.
            ::unlinkat(dir, name.c_str(), 0);
            continue;
        }
        const int fd = ::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const Descriptor temporary(fd);
        if (FileReplacement::TryLock(fd) == 0 && FileReplacement::StillNamed(dir, name.c_str(), fd))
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
    Sweep(folder, hiddenNames(folder));
}

void Tidy(const std::string &folder) {
    if (Settle(folder, false).state == State::Clean)
        Sweep(folder, hiddenNames(folder));
}

std::unique_ptr<Held> Held::Acquire(const std::shared_ptr<HeldFolder> &folder, bool wait, int &err,
                                    Verdict &verdict) {
    const int dir = folder->Descriptor();
    for (int round = 0; round < kMostRounds; ++round) {
        const int fd =
            ::openat(dir, kName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Taken, unless a settling that took it for an ended writer's got to it first.
            const int locked = FileReplacement::TryLock(fd);
            if (locked != EAGAIN && FileReplacement::StillNamed(dir, kName, fd)) {
                try {
                    return std::unique_ptr<Held>(new Held(folder, fd));
                } catch (...) {
                    ::unlinkat(dir, kName, 0);
                    ::close(fd);
                    throw;
                }
            }
            ::close(fd);
            continue;
        }
        if (errno != EEXIST) {
            err = errno;
            return nullptr;
        }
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
    err = EBUSY;
    return nullptr;
}

Held::~Held() { Remove(); }

int Held::Write(const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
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

} // namespace FolderJournal
