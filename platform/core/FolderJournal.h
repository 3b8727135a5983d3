#pragma once

#include "platform/core/CException.h"
#include "platform/core/FileReplacement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The commit record of one folder, kept at a fixed name in it (CommitRecord::FILE_NAME) while a
// commit of several files puts them in place, and the hidden files writers leave beside it.
//
// A writer holds a lock on its record and on each of its temporaries while it works (TryLock),
// and its record and hidden files name it (WriterIdentity): a process of this boot is alive or
// not, whatever the mount it wrote through; one of another boot or computer shows by its lock
// where the file system keeps locks, and on a share whose locks stay on each machine counts as
// alive until the share's own clock has passed its file by a day.
//
// Whoever opens, replaces or lists a file of the folder first settles a record left there:
// while its writer lives, it waits for the commit to end; once the writer has ended, a record
// of its own user (or of root) in a folder it may write into is finished (every new file put in
// place) when its set was committed and every new file is still on the disk, undone (every old
// file back) when the set is known never to have committed, and removed; the home's record
// waits under the set's name until every other folder of the set is known to have settled. A
// set is committed when its home's record says so; a folder whose home cannot be reached, or
// holds no record of the set, decides nothing. A file that holds neither the set's old nor its
// new contents was saved by someone else and is never overwritten. A record it may not act on
// stays, and the files it names may not be used (Refusal), unless they are whole as they stand
// (all old or all new), which may be read. A record that cannot be read as one (cut short where
// the disk may not have kept the order of the writes, damaged, of another version) refuses its
// own user every file of the folder; a file at the record's name that this user cannot read as a
// record refuses the files its hidden files belong to. Hidden files are removed only by their
// own user, once their writer has ended, while holding the folder's record name.
namespace FolderJournal {

enum class State {
    Clean,  // no record, or none that any file of the folder waits for
    Busy,   // a live writer is committing here
    Blocked // a record stays that this process may not act on
};

enum class Reason {
    None,
    OtherUser,    // the record is another user's
    CannotWrite,  // the folder, the record or the disk cannot be written to
    OtherMachine, // a writer this machine cannot see (another computer, on a share) may live
    Differs,      // a file of the set holds what another program saved since
    Lost,         // a new file of a committed set is gone or damaged
    Damaged,      // this user's record cannot be read as one
    NotRecord,    // the record's name holds what this user cannot read as a record
    HomeMissing,  // the set's first folder cannot be reached to tell whether it was committed
    HomeSilent,   // the set's first folder holds no record of the set
    Failed        // finishing or undoing it failed (error)
};

// Which files a record that stays holds.
enum class Scope {
    Targets, // those it names
    Tagged,  // those its hidden files belong to (FileReplacement::TargetLetters)
    Folder   // every file of the folder
};

struct Verdict {
    State state = State::Clean;
    Reason reason = Reason::None;
    Scope scope = Scope::Targets;
    std::vector<std::string> targets; // Targets
    std::vector<std::string> tags;    // Tagged
    // The set's files are whole as they stand (all old or all new): they may be read.
    bool readable = false;
    std::string differing; // Differs, Lost: the file
    std::string user;      // who wrote it
    std::string host;      // OtherMachine: its computer; HomeMissing, HomeSilent: the folder
    std::string what;      // NotRecord: what stands at the name
    int error = 0;         // Failed

    // Whether the file of the name in the folder may not be used now, for writing or reading.
    bool Holds(const std::string &name, bool writing = true) const;
};

// Settles the record of the folder (a native path), as described above. With wait, a live
// writer's commit is waited for, up to ten seconds, or, after a second, for as long as the
// program's wait window (WaitWithHandler) shows and the user does not cancel; the verdict is
// Busy when it did not end.
Verdict Settle(const std::string &folder, bool wait);
// The same for a folder held open (an O_PATH descriptor will do).
Verdict Settle(int dir, bool wait);

// The refusal to open or commit file (named name in folder, both native) for a verdict that
// is Busy, or Blocked: it names the file, the folder, why the interrupted save stays and what
// the user can do.
CFileException Refusal(const Verdict &verdict, const CString &file, const std::string &folder,
                       const std::string &name);

// Removes the hidden files in names (a listing of the folder) that writers which have ended
// left there, and only while no commit is recorded in the folder.
void Sweep(const std::string &folder, const std::vector<std::string> &names);
// Lists and sweeps a folder (held open as held) the first time this process writes into it.
void SweepOnce(const std::string &folder, const FileReplacement::HeldFolder &held);
// Settles, lists and sweeps a folder.
void Tidy(const std::string &folder);

// A folder's record name held by this process for a commit (or a sweep), locked, readable by
// all and naming this process; removed when the object goes unless Remove or Keep did it.
class Held {
  public:
    // Takes the name; null with err set when it cannot: EBUSY when a live commit there did not
    // end in time (or at once, without wait), EAGAIN when a record stays (verdict says why),
    // else the errno value.
    static std::unique_ptr<Held> Acquire(const std::shared_ptr<FileReplacement::HeldFolder> &folder,
                                         bool wait, int &err, Verdict &verdict);
    ~Held();
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

    // When the record's writer part (CommitRecord::Heading) says it was written: a record
    // written with it is only added to what is there, as some disks write nothing else right.
    std::int64_t Written() const { return m_at; }
    // Writes the record and brings it to the disk; 0 or the errno value.
    int Write(const std::string &bytes);
    // Adds the mark of a committed set (CommitRecord::COMMITTED), or of one given up, to the
    // record written and brings it to the disk; 0 or the errno value.
    int Mark(bool committed);
    // The record goes, then the lock.
    void Remove() noexcept;
    // The lock goes; the record stays for the next run to settle.
    void Keep() noexcept;

  private:
    Held(std::shared_ptr<FileReplacement::HeldFolder> folder, int fd, std::string heading,
         std::int64_t at)
        : m_folder(std::move(folder)), m_fd(fd), m_heading(std::move(heading)), m_at(at) {}
    // Writes bytes at offset; 0 or the errno value.
    int put(const char *bytes, std::size_t size, std::size_t offset);

    std::shared_ptr<FileReplacement::HeldFolder> m_folder;
    int m_fd;
    std::string m_heading; // on the disk until Write
    std::int64_t m_at;
    std::size_t m_written = 0; // the bytes on the disk
    bool m_marked = false;
};

} // namespace FolderJournal
