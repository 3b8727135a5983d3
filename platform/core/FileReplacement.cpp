/*
 * Puts new files in place of old ones in a folder and names the hidden files that a commit uses.
 * HiddenName builds names from the machine's letters, the writer's identity, the target's letters
 * and random letters, and HiddenKind and HiddenWriter read those fields back. PutInPlace renames a
 * temporary over its target; under noReplace it falls back to a link, then to a claim file where
 * the file system has neither. HeldFolder, TryLock, StillNamed and the sync helpers hold, lock and
 * flush folders and files by descriptor. CopyAttributes gives the new file the old one's owner,
 * mode, extended attributes and ACL.
 */
#include "platform/core/FileReplacement.h"

#include "platform/core/ContentDigest.h"
#include "platform/core/MountedMedia.h"
#include "platform/core/PosixAcl.h"
#include "platform/core/WriterIdentity.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <random>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace FileReplacement {

namespace {

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr char kHex[] = "0123456789abcdef";
constexpr std::size_t kMachineLetters = 8;
// The names of earlier versions: the machine's letters and 10 random letters.
constexpr std::size_t kOldRandomLetters = 10;
// Old form: ".~z", the kind letter, 8 hex machine letters and 10 random letters, which makes 4 + 8
// + 10 = 22 characters.
constexpr std::size_t kOldHiddenLength = 4 + kMachineLetters + kOldRandomLetters;
// Now: the machine's letters, the writer's boot and namespace (WriterIdentity::Tag), its
// process and start in hex, the target's letters and random letters.
constexpr std::size_t kTagLetters = 8;
constexpr std::size_t kPidDigits = 8;
constexpr std::size_t kStartDigits = 12;
constexpr std::size_t kTargetLetters = 6;
constexpr std::size_t kRandomLetters = 8;
constexpr std::size_t kTagAt = 4 + kMachineLetters;
constexpr std::size_t kPidAt = kTagAt + kTagLetters;
constexpr std::size_t kStartAt = kPidAt + kPidDigits;
constexpr std::size_t kTargetAt = kStartAt + kStartDigits;
constexpr std::size_t kRandomAt = kTargetAt + kTargetLetters;
// The tag starts at 12, the pid at 20, the start at 28, the target letters at 40 and the random
// letters at 46, for 54 characters in all.
constexpr std::size_t kHiddenLength = kRandomAt + kRandomLetters;
// What a claimed name holds until the file is renamed over it.
constexpr char kClaimPrefix[] = "zentrova claim ";
constexpr std::size_t kClaimLength = sizeof kClaimPrefix - 1 + kHiddenLength;

// The text of a claim for the temporary, in text; its length.
std::size_t claimText(const std::string &temporary, char (&text)[kClaimLength]) {
    const std::size_t prefix = sizeof kClaimPrefix - 1;
    // A temporary longer than a hidden name is cut to kHiddenLength so that it fits. The text has
    // no NUL at its end; its length is returned instead.
    const std::size_t name = std::min(temporary.size(), kHiddenLength);
    std::memcpy(text, kClaimPrefix, prefix);
    std::memcpy(text + prefix, temporary.data(), name);
    return prefix + name;
}

// The first line of a file, with only the letters a name may hold.
std::string firstLine(const char *path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::string kept;
    for (char c : line)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')
            kept += c;
    // Only letters, digits, '-' and '.' are kept, up to 64 of them. A missing file gives an empty
    // string, which MachineId takes to mean nothing was found.
    return kept.substr(0, 64);
}

// The letters of this machine in a hidden name: the start of its identity's hash.
const std::string &machineLetters() {
    // Computed once per process. These are the same 8 hex letters that HiddenKind checks at offset
    // 4.
    static const std::string letters = ContentDigest::OfBytes(MachineId()).Hex().substr(0, 8);
    return letters;
}

// The hidden names' letters of this process up to the target's.
std::string writerLetters() {
    const WriterIdentity self = WriterIdentity::Self();
    char digits[kPidDigits + kStartDigits + 1];
    // The pid is cut to 32 bits in 8 digits and the start to 48 bits in 12 digits, so each field
    // keeps its width. For example, pid 4660 gives 00001234.
    std::snprintf(digits, sizeof digits, "%08llx%012llx",
                  static_cast<unsigned long long>(self.pid & 0xffffffffULL),
                  static_cast<unsigned long long>(self.start & 0xffffffffffffULL));
    return machineLetters() + WriterIdentity::Tag(self.boot, self.pidNamespace) + digits;
}

bool allOf(const std::string &name, std::size_t at, std::size_t count, const char *letters) {
    // The test for '\0' comes first because strchr would otherwise match the terminator of
    // letters.
    for (std::size_t i = at; i < at + count; ++i)
        if (name[i] == '\0' || std::strchr(letters, name[i]) == nullptr)
            return false;
    return true;
}

std::uint64_t hexAt(const std::string &name, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    // from_chars leaves value at 0 if it finds no hex digit. Callers pass only fields that
    // HiddenKind has checked to be hex.
    std::from_chars(name.data() + at, name.data() + at + count, value, 16);
    return value;
}

// The names of the extended attributes, each ended by a NUL; empty when there are none or the
// file system keeps none.
std::vector<char> attributeNames(const std::string *path, int fd) {
    // Starts at 1024 bytes and doubles on ERANGE until the list fits. Any other error gives an
    // empty list, so a missing file reads as one without attributes.
    std::vector<char> names(1024);
    for (;;) {
        const ssize_t size = path ? ::listxattr(path->c_str(), names.data(), names.size())
                                  : ::flistxattr(fd, names.data(), names.size());
        if (size >= 0) {
            names.resize(static_cast<std::size_t>(size));
            return names;
        }
        if (errno != ERANGE)
            return {};
        names.resize(names.size() * 2);
    }
}

bool listed(const std::vector<char> &names, const char *name) {
    // Walks the NUL-ended names in turn; an empty list matches nothing.
    for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1)
        if (std::strcmp(&names[at], name) == 0)
            return true;
    return false;
}

// The rights (4 read, 2 write, 1 execute) the process has on the file.
unsigned rightsOn(const std::string &path) {
    unsigned rights = 0;
    // AT_EACCESS checks with the effective ids, as an open by this process would. Read and write
    // with no execute give 6.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0)
        rights |= 4;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0)
        rights |= 2;
    if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0)
        rights |= 1;
    return rights;
}

} // namespace

Descriptor::~Descriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::shared_ptr<HeldFolder> HeldFolder::Open(const std::string &path, int &err) {
    // O_PATH holds the folder without needing read rights on it. Device and inode come from fstat,
    // so SameAs and Before compare folders by what they are rather than by path.
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        err = errno;
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    // If allocation throws, the descriptor is closed before rethrowing, so it does not stay open
    // with no owner.
    try {
        return std::shared_ptr<HeldFolder>(new HeldFolder(fd, st));
    } catch (...) {
        ::close(fd);
        throw;
    }
}

HeldFolder::HeldFolder(int fd, const struct stat &st)
    : m_fd(fd), m_device(static_cast<std::uint64_t>(st.st_dev)),
      m_inode(static_cast<std::uint64_t>(st.st_ino)) {}

HeldFolder::~HeldFolder() { ::close(m_fd); }

bool HeldFolder::SameAs(const HeldFolder &other) const {
    return m_device == other.m_device && m_inode == other.m_inode;
}

bool HeldFolder::Before(const HeldFolder &other) const {
    // Orders folders by device, then inode, so that any set of folders always sorts the same way.
    return m_device != other.m_device ? m_device < other.m_device : m_inode < other.m_inode;
}

// SyncFolder opens "." relative to the held descriptor to get a descriptor that fsync accepts.
int HeldFolder::Sync() const { return SyncFolder(m_fd); }

int TryLock(int fd, bool write) {
    struct flock lock {};
    // l_start and l_len stay 0, so the lock covers the whole file however far it grows.
    // F_OFD_SETLK ties the lock to this open file description rather than to the process.
    lock.l_type = write ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return 0;
        if (errno != EINTR)
            return errno == EACCES ? EAGAIN : errno;
    }
}

bool StillNamed(int dir, const char *name, int fd) {
    struct stat named {};
    struct stat open {};
    // True only while name in dir is the very file open on fd, without following a link. A rename
    // or replacement of the name makes it false.
    return ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void AsideFile::Remove() {
    // Removed while still locked: no other process takes the name for an ended writer's.
    ::unlinkat(folder->Descriptor(), temporary.c_str(), 0);
    lock.reset();
}

int AsideFile::PutInPlace(bool mayClaim) {
    // AT_FDCWD makes target a path of its own rather than a name within the folder. The lock is
    // dropped only on success, so a failed attempt keeps the temporary held.
    const int err = FileReplacement::PutInPlace(folder->Descriptor(), temporary, AT_FDCWD, target,
                                                noReplace, mayClaim);
    if (err == 0)
        lock.reset();
    return err;
}

int PutInPlace(int fromDir, const std::string &temporary, int toDir, const std::string &target,
               bool noReplace, bool mayClaim) {
    const char *from = temporary.c_str();
    const char *to = target.c_str();
    // Without noReplace, one rename replaces whatever stands at the target.
    if (!noReplace)
        return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
    // RENAME_NOREPLACE fails with EEXIST where the target exists. Only the errors that mean the
    // call or file system lacks the flag go on to the fallbacks.
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    int err = errno;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        return err;
    // A file system that cannot rename without replacing: a link is only made where no name is.
    if (::linkat(fromDir, from, toDir, to, 0) == 0) {
        ::unlinkat(fromDir, from, 0);
        return 0;
    }
    err = errno;
    if (!NoLinks(err))
        return err;
    // Nor links (FAT, exFAT, many FUSE file systems): the name is claimed by a file made only
    // where none is, and the rename then replaces the claim alone.
    if (!mayClaim)
        return NEEDS_CLAIM;
    // O_EXCL makes the claim only where no name stands. The NEEDS_CLAIM return above lets a caller
    // stop before any claim file is made.
    const int fd = ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    char text[kClaimLength];
    // The result of the write is ignored. A short write leaves the start of the text, which
    // IsClaim still accepts.
    const std::size_t length = claimText(temporary, text);
    (void)!::write(fd, text, length);
    ::close(fd);
    // The rename now replaces only the claim this call made.
    if (::renameat(fromDir, from, toDir, to) == 0)
        return 0;
    err = errno;
    // After a failed rename, the claim is removed only while it still reads as this temporary's
    // claim, so a file that took its place stays.
    if (IsClaim(toDir, target, temporary))
        ::unlinkat(toDir, to, 0);
    return err;
}

bool IsClaim(int dir, const std::string &target, const std::string &temporary) {
    // Opens without following a link and without waiting on a FIFO; only a regular file is read.
    const int fd = ::openat(dir, target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    char bytes[kClaimLength + 1];
    // One byte more than a claim can hold is read, so a longer file fails the length test below.
    const ssize_t got =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, bytes, sizeof bytes) : -1;
    ::close(fd);
    // The claim's text, the start of it where the writer was cut short, or nothing yet.
    char text[kClaimLength];
    const std::size_t length = claimText(temporary, text);
    // The size on disk must equal the bytes read, be no more than the claim's length, and match
    // the claim's start. An empty file counts, and so does "zentrova cl".
    return got >= 0 && static_cast<std::size_t>(got) <= length &&
           static_cast<std::uint64_t>(st.st_size) == static_cast<std::uint64_t>(got) &&
           std::memcmp(bytes, text, static_cast<std::size_t>(got)) == 0;
}

std::string HiddenName(char kind, const std::string &target) {
    // Each thread has its own generator, seeded from two random_device draws.
    thread_local std::mt19937_64 random((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                        static_cast<std::uint64_t>(std::random_device{}()));
    thread_local pid_t owner = 0;
    thread_local std::string writer;
    if (owner != ::getpid()) {
        // A child process names its files as itself, and draws other letters than its parent.
        writer = writerLetters();
        random.seed(random() ^ static_cast<std::uint64_t>(::getpid()));
        owner = ::getpid();
    }
    // Layout: ".~z", the kind ('t' and 'b' are the only kinds HiddenKind accepts), the writer's
    // letters, 6 target letters and 8 random letters.
    std::string name = ".~z";
    name += kind;
    name += writer;
    name += TargetLetters(target);
    for (std::size_t i = 0; i < kRandomLetters; ++i)
        name += kAlphabet[random() % (sizeof kAlphabet - 1)];
    return name;
}

char HiddenKind(const std::string &name) {
    // Only the old 22-character form and the new 54-character form pass, and each must have kind
    // 't' or 'b' and hex machine letters. Any other name gives 0.
    if ((name.size() != kHiddenLength && name.size() != kOldHiddenLength) ||
        name.compare(0, 3, ".~z") != 0 || (name[3] != 't' && name[3] != 'b') ||
        !allOf(name, 4, kMachineLetters, kHex))
        return 0;
    if (name.size() == kOldHiddenLength)
        return allOf(name, 4 + kMachineLetters, kOldRandomLetters, kAlphabet) ? name[3] : 0;
    // New form: 28 hex digits from offset 12 (tag, pid, start), then 14 alphabet letters from
    // offset 40 (target, random).
    return allOf(name, kTagAt, kTagLetters + kPidDigits + kStartDigits, kHex) &&
                   allOf(name, kTargetAt, kTargetLetters + kRandomLetters, kAlphabet)
               ? name[3]
               : 0;
}

bool HiddenWriter(const std::string &name, std::string &tag, std::uint64_t &pid,
                  std::uint64_t &start, std::string &target) {
    // Old-form names carry no writer fields, so only the new form is read.
    if (HiddenKind(name) == 0 || name.size() != kHiddenLength)
        return false;
    tag = name.substr(kTagAt, kTagLetters);
    pid = hexAt(name, kPidAt, kPidDigits);
    start = hexAt(name, kStartAt, kStartDigits);
    target = name.substr(kTargetAt, kTargetLetters);
    return true;
}

std::string TargetLetters(const std::string &target) {
    const ContentDigest digest = ContentDigest::OfBytes(target);
    // Six base-62 digits of the hash's high half, lowest digit first. The same target always gives
    // the same letters.
    std::uint64_t bits = digest.high;
    std::string letters;
    for (std::size_t i = 0; i < kTargetLetters; ++i, bits /= sizeof kAlphabet - 1)
        letters += kAlphabet[bits % (sizeof kAlphabet - 1)];
    return letters;
}

const std::string &MachineId() {
    static const std::string id = [] {
        // Tries /etc/machine-id first, then the D-Bus copy, then "host-" followed by the host
        // name. Computed once per process.
        std::string found = firstLine("/etc/machine-id");
        if (found.empty())
            found = firstLine("/var/lib/dbus/machine-id");
        return found.empty() ? "host-" + HostName() : found;
    }();
    return id;
}

const std::string &HostName() {
    static const std::string name = [] {
        char host[256] = {};
        // One byte less than the buffer is passed, so the zeroed last byte still ends the name
        // where gethostname cuts it short.
        if (::gethostname(host, sizeof host - 1) != 0)
            return std::string("unknown");
        return std::string(host);
    }();
    return name;
}

bool LocksStayOnThisMachine(int folderFd) {
    struct stat st {};
    // False where fstat fails. Otherwise MountedMedia decides from the file system type of the
    // folder's device.
    return ::fstat(folderFd, &st) == 0 &&
           MountedMedia::SharedWithoutLocks(
               MountedMedia::TypeOfDevice(static_cast<std::uint64_t>(st.st_dev)));
}

bool KeepsSyncedOrder(int folderFd) {
    struct stat st {};
    return ::fstat(folderFd, &st) == 0 && MountedMedia::KeepsSyncedOrder(MountedMedia::TypeOfDevice(
                                              static_cast<std::uint64_t>(st.st_dev)));
}

bool StampOf(int folderFd, std::int64_t &now, uid_t &owner) {
    // Reads the file system's clock and the owner it gives new files. A hidden file is made only
    // where no name is, written one byte so that its modification time is set, stat'ed, then
    // removed.
    const std::string name = HiddenName('t', "");
    const int fd = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool stamped = ::write(fd, "", 1) == 1 && ::fstat(fd, &st) == 0;
    ::unlinkat(folderFd, name.c_str(), 0);
    ::close(fd);
    // now and owner are filled from st either way; they hold the file's values only when true is
    // returned.
    now = Modified(st);
    owner = st.st_uid;
    return stamped;
}

std::int64_t Modified(const struct stat &st) {
    // For example, 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
           static_cast<std::int64_t>(st.st_mtim.tv_nsec);
}

std::int64_t BootTime() {
    // Scans the words of /proc/stat for "btime", the boot time in seconds, and returns it in
    // nanoseconds. Returns 0 where it is missing.
    std::ifstream in("/proc/stat");
    std::string key;
    std::int64_t seconds = 0;
    while (in >> key)
        if (key == "btime" && in >> seconds)
            return seconds * 1000000000;
    return 0;
}

std::int64_t Now() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 +
           static_cast<std::int64_t>(now.tv_nsec);
}

std::string FolderOf(const std::string &path) {
    // "a/b" gives "a", "/b" gives "/", and "b" gives ".".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Within(const std::string &folder, const std::string &name) {
    // The root gets no second slash: ("/", "x") gives "/x".
    return (folder == "/" ? folder : folder + "/") + name;
}

// Errors meaning the folder cannot be synced at all; callers count these as success.
bool SyncUnsupported(int err) { return err == EINVAL || err == EROFS || err == ENOTSUP; }

int SyncFolder(int dir) {
    // A folder that cannot be opened gives 0, as one that cannot be synced does. Only a real fsync
    // failure returns its errno.
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int err = ::fsync(fd) != 0 && !SyncUnsupported(errno) ? errno : 0;
    ::close(fd);
    return err;
}

// Errors meaning the file system makes no hard links.
bool NoLinks(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS; }

int SyncFolders(const std::vector<std::string> &folders, std::size_t &failed) {
    // Keeps syncing after a failure. It returns the first error and sets failed to that folder's
    // index, leaving failed untouched when nothing fails. Folders that cannot be opened are
    // skipped.
    int first = 0;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const int fd = ::open(folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::fsync(fd) != 0 && !SyncUnsupported(errno) && first == 0) {
            first = errno;
            failed = i;
        }
        ::close(fd);
    }
    return first;
}

std::string NameOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void RaiseDescriptorLimit() {
    static std::once_flag once;
    // Once per process, the soft limit on open files is raised to the hard one; a failure is
    // ignored.
    std::call_once(once, [] {
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
}

// Keeps only the owner's read and write bits, so the temporary is never wider than 0600 while it
// is written. 0644 gives 0600, and 0444 gives 0400.
mode_t TemporaryMode(const struct stat &st) { return st.st_mode & 0600; }

void CopyAttributes(const std::string &path, const struct stat &st, int fd) {
    // Owner and group where the process may set them; else the group alone, where it is one of
    // the process's groups.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    struct stat now {};
    // Where fstat fails, owner and group are taken as kept.
    const bool seen = ::fstat(fd, &now) == 0;
    const bool ownerKept = !seen || now.st_uid == st.st_uid;
    const bool groupKept = !seen || now.st_gid == st.st_gid;

    // Nothing the old file lacks: a default ACL of the folder gave the new file one.
    const std::vector<char> oldNames = attributeNames(&path, -1);
    const std::vector<char> newNames = attributeNames(nullptr, fd);
    for (std::size_t at = 0; at < newNames.size(); at += std::strlen(&newNames[at]) + 1)
        if (!listed(oldNames, &newNames[at]))
            (void)::fremovexattr(fd, &newNames[at]);

    // Every extended attribute the file system gives and takes; the ACL last.
    std::string acl;
    bool hasAcl = false;
    std::vector<char> value;
    for (std::size_t at = 0; at < oldNames.size(); at += std::strlen(&oldNames[at]) + 1) {
        const char *name = &oldNames[at];
        // The first call asks for the length. One byte more is then offered, and got gives the
        // true size; a value that grew past that fails and is skipped.
        const ssize_t length = ::getxattr(path.c_str(), name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(static_cast<std::size_t>(length) + 1);
        const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (got < 0)
            continue;
        // The ACL is held back to be set after fchmod, since a mode change rewrites the ACL's
        // entries.
        if (std::strcmp(name, PosixAcl::ATTRIBUTE) == 0) {
            acl.assign(value.data(), static_cast<std::size_t>(got));
            hasAcl = true;
        } else {
            (void)::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0);
        }
    }

    // After the owner, since a change of owner clears the set-user and set-group bits.
    mode_t mode = st.st_mode & 07777;
    if (ownerKept && groupKept) {
        (void)::fchmod(fd, mode);
        if (hasAcl)
            (void)::fsetxattr(fd, PosixAcl::ATTRIBUTE, acl.data(), acl.size(), 0);
        return;
    }
    // Where the owner or group passed to this process, the old ones keep their rights through
    // the ACL, and this process gets only the rights it had.
    const unsigned rights = rightsOn(path);
    if (!ownerKept)
        mode = (mode & ~static_cast<mode_t>(0700)) | static_cast<mode_t>(rights << 6);
    if (!groupKept)
        mode = (mode & ~static_cast<mode_t>(0070)) | static_cast<mode_t>((st.st_mode & 7) << 3);
    (void)::fchmod(fd, mode);
    PosixAcl kept;
    // Without a readable ACL, one is built from the old mode; it is then adjusted for the lost
    // owner or group before it is written.
    if (!hasAcl || !PosixAcl::Parse(acl, kept))
        kept = PosixAcl::FromMode(st.st_mode);
    kept.KeepRightsOfLostOwner(st, ownerKept, groupKept, rights);
    const std::string adjusted = kept.Value();
    (void)::fsetxattr(fd, PosixAcl::ATTRIBUTE, adjusted.data(), adjusted.size(), 0);
}

} // namespace FileReplacement
