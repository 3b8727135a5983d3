#pragma once

#include "platform/core/CString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

// What CFile, PendingFiles and FolderJournal share to write a file aside and put it in place;
// not for other callers.
namespace FileReplacement {

// A descriptor closed when the object goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

// A folder held open, so that a file written aside in it is found wherever the folder is moved.
class HeldFolder {
  public:
    // Null, with err set, when the folder cannot be reached.
    static std::shared_ptr<HeldFolder> Open(const std::string &path, int &err);
    ~HeldFolder();

    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // A descriptor for the *at functions only (it is opened with O_PATH).
    int Descriptor() const { return m_fd; }
    bool SameAs(const HeldFolder &other) const;
    // The device and inode numbers.
    std::pair<std::uint64_t, std::uint64_t> Identity() const { return {m_device, m_inode}; }
    // Whether it comes before other in the one order every process takes folders in.
    bool Before(const HeldFolder &other) const;
    // Writes the folder's entries to the device; 0 or the errno value (none where the file
    // system cannot do it).
    int Sync() const;

  private:
    HeldFolder(int fd, const struct stat &st);

    int m_fd;
    std::uint64_t m_device;
    std::uint64_t m_inode;
};

// A writer's lock on a file: an open file description lock (F_OFD_SETLK) on the whole file,
// held while a descriptor of that open file remains; the kernel drops it when the process ends,
// however it ends. 0 when taken, EAGAIN while another open file holds a lock on the file, else
// the errno value of a file system that keeps no locks. A read lock is taken where the file is
// open for reading only: it keeps writers' locks out, not other readers.
int TryLock(int fd, bool write = true);
// Whether the name in the folder still names the file open on fd.
bool StillNamed(int dir, const char *name, int fd);

// A file written under a hidden name in its target's folder, to be renamed over the target.
struct AsideFile {
    std::shared_ptr<HeldFolder> folder; // the target's folder
    std::string temporary;              // the hidden name in that folder
    std::string target;                 // native path
    // Put in place only while nothing has the target's name.
    bool noReplace = false;
    CString name; // the target as the caller named it
    // The temporary, open for reading and writing and locked, for as long as this writer
    // holds it: other processes leave it alone.
    std::shared_ptr<FileReplacement::Descriptor> lock;

    // Removes the temporary, wherever its folder is now, and lets it go.
    void Remove();
    // Renames the temporary over the target (PutInPlace below) and lets it go; 0 or the errno
    // value.
    int PutInPlace(bool mayClaim);
};

// Renames the temporary in fromDir over the target in toDir (AT_FDCWD for a path); 0 or the
// errno value. A target that must stay free (noReplace) is taken by a rename that cannot
// replace, else by a link, else, where the file system has neither, by claiming the name (a
// file made only where none is, holding the claim's text) and renaming over the claim; without
// mayClaim that last way answers NEEDS_CLAIM instead.
int PutInPlace(int fromDir, const std::string &temporary, int toDir, const std::string &target,
               bool noReplace, bool mayClaim);
// What PutInPlace answers when only a claim of the name can put the file in place.
constexpr int NEEDS_CLAIM = -1;
// Whether the file at target in dir is the claim made for temporary: it holds the claim's
// text, the start of it, or nothing, as a claim cut short does.
bool IsClaim(int dir, const std::string &target, const std::string &temporary);

// A hidden name of fixed length: ".~z", the kind ('t' a file written aside, 'b' the backup of
// an old file), 8 letters of the machine that wrote it, the writer's boot and namespace
// (WriterIdentity::Tag), its process and start in hex, the letters of the target's name
// (TargetLetters) and random letters, so that whoever finds it can tell whether its writer
// runs and which file it belongs to.
std::string HiddenName(char kind, const std::string &target);
// The kind of a hidden name, also of one an earlier version made (the machine's letters and 10
// random letters), or 0 for any other name.
char HiddenKind(const std::string &name);
// The writer and the target's letters of a hidden name; false for a name of an earlier version.
bool HiddenWriter(const std::string &name, std::string &tag, std::uint64_t &pid,
                  std::uint64_t &start, std::string &target);
// 6 letters of a file name, as its hidden files carry them.
std::string TargetLetters(const std::string &target);
// This machine (/etc/machine-id), and its host name, as a commit record names them.
const std::string &MachineId();
const std::string &HostName();
// Whether the folder's file system is shared with other machines, or other mounts, that do not
// see this one's locks (FUSE shares such as sshfs): there, a writer that cannot be seen is left
// alone until its files are clearly abandoned.
bool LocksStayOnThisMachine(int folderFd);
// Whether the folder's file system keeps on the disk what was synchronised before what came
// after it, also through a power cut (the kernel's own local file systems; not FUSE).
bool KeepsSyncedOrder(int folderFd);
// A day: what clearly abandoned means.
constexpr std::int64_t ABANDONED_AFTER = 24LL * 3600 * 1000000000;
// The time of day in nanoseconds since 1970 (UTC).
std::int64_t Now();
// What the folder's file system gives a file this process makes and writes now (one made,
// written and removed for it): the time, by the file system's own clock (a share's, not this
// machine's), and the owner as it shows it (a share without ID mapping shows another uid than
// this process's). False where no file can be made there.
bool StampOf(int folderFd, std::int64_t &now, uid_t &owner);
// When the file was last written, in nanoseconds since 1970.
std::int64_t Modified(const struct stat &st);
// When this machine started, in nanoseconds since 1970.
std::int64_t BootTime();

// The folder of a native path, "." for a bare name.
std::string FolderOf(const std::string &path);
// The native path of a name in a folder.
std::string Within(const std::string &folder, const std::string &name);
// The file name of a native path.
std::string NameOf(const std::string &path);

// Whether a failed fsync says only that the file or file system cannot be synchronised (a
// device, a pipe, a read-only mount), which is no failure.
bool SyncUnsupported(int err);
// Writes the entries of the folder (a descriptor, O_PATH will do) to the device; 0 or the errno
// value (none where the file system cannot do it).
int SyncFolder(int dir);
// Whether a failed link says the file system has no hard links (FAT, some shares).
bool NoLinks(int err);
// Writes the entries of each folder to the device; 0, or the first error with its folder in
// failed. A folder that cannot be opened, or a file system that cannot do it, is passed over.
int SyncFolders(const std::vector<std::string> &folders, std::size_t &failed);
// Lets this process hold as many descriptors as the system allows it, once: a commit keeps one
// open for each file it writes.
void RaiseDescriptorLimit();

// The mode a temporary replacing a file with st is created with: no more than the old file's
// owner rights, none for others, until CopyAttributes gives it the old file's.
mode_t TemporaryMode(const struct stat &st);

// Gives the file open on fd what the file at path (described by st) has: its owner and group as
// far as the process may set them (at least the group), its extended attributes and ACL where
// the file system keeps them, none that the old file lacks (a default ACL of the folder), and its
// permissions. Where the owner or group cannot be kept, the old ones keep the rights the file
// gave them (entries of the ACL) and the new ones get no more than they had.
void CopyAttributes(const std::string &path, const struct stat &st, int fd);

} // namespace FileReplacement
