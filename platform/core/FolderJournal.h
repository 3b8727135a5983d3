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
// A writer holds a lock on its record and on each of its temporaries while it works (TryLock);
// the kernel drops the locks when the writer dies. Whoever opens, replaces or lists a file of
// the folder first settles a record left there: while its writer lives, it waits for the commit
// to end; once the writer has ended, a record of its own user (or of root) in a folder it may
// write into is finished (every new file put in place) when its set was committed (the record
// of the set's home, CommitRecord, is whole) and every new file is still on the disk, else
// undone (every old file back), and removed. A record it may not act on (another user's, a
// folder it cannot write into, another machine's on a share whose locks stay on that machine, a
// file saved by another program since, a home that cannot be reached) stays, and the files it
// names may not be used (Refusal). Hidden files are removed only by their own user, while holding
// their lock and the folder's record name, and never while a record is in the folder.
namespace FolderJournal {

enum class State {
    Clean,  // no record, or none that any file of the folder waits for
    Busy,   // a live writer is committing here
    Blocked // a record stays that this process may not act on
};

enum class Reason {
    None,
    OtherUser,    // the record is another user's
    CannotWrite,  // the folder, or the disk, cannot be written to
    OtherMachine, // another machine's, on a share, less than a day old
    Differs,      // a file of the set holds what another program saved since
    Damaged,      // no record of ours can be read from it
    HomeMissing,  // the set's first folder cannot be reached to tell whether it was committed
    Failed        // finishing or undoing it failed (error)
};

struct Verdict {
    State state = State::Clean;
    Reason reason = Reason::None;
    // The files the record names; when it cannot be read, every file of the folder counts.
    bool targetsKnown = true;
    std::vector<std::string> targets;
    std::string differing; // Differs: the file another program saved
    std::uint32_t owner = 0;
    std::string host; // OtherMachine: where it was written; HomeMissing: the folder
    int error = 0;    // Failed

    // Whether the file of the name in the folder may not be used now.
    bool Holds(const std::string &name) const;
};

// Settles the record of the folder (a native path), as described above. With wait, a live
// writer's commit is waited for, up to ten seconds; the verdict is Busy when it did not end.
Verdict Settle(const std::string &folder, bool wait);
// The same for a folder held open (an O_PATH descriptor will do).
Verdict Settle(int dir, bool wait);

// The refusal to open or commit file (named name in folder, both native) for a verdict that
// is Busy, or Blocked: it names the file, the folder and why the interrupted save stays.
CFileException Refusal(const Verdict &verdict, const CString &file, const std::string &folder,
                       const std::string &name);

// Removes the hidden files in names (a listing of the folder) that writers which have ended
// left there, and only while no commit is recorded in the folder.
void Sweep(const std::string &folder, const std::vector<std::string> &names);
// Lists and sweeps a folder (held open as held) the first time this process writes into it.
void SweepOnce(const std::string &folder, const FileReplacement::HeldFolder &held);
// Settles, lists and sweeps a folder.
void Tidy(const std::string &folder);

// A folder's record name held by this process for a commit (or a sweep), locked; removed when
// the object goes unless Remove did it.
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

    // Writes the record and brings it to the disk; 0 or the errno value.
    int Write(const std::string &bytes);
    // The record goes, then the lock.
    void Remove() noexcept;

  private:
    Held(std::shared_ptr<FileReplacement::HeldFolder> folder, int fd)
        : m_folder(std::move(folder)), m_fd(fd) {}

    std::shared_ptr<FileReplacement::HeldFolder> m_folder;
    int m_fd;
};

} // namespace FolderJournal
