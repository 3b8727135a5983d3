#pragma once

#include "platform/core/CString.h"
#include "platform/core/FileReplacement.h"

#include <memory>
#include <string>
#include <vector>

namespace PendingCommit {
struct Plan;
}

// Files closed by CFile::Close(PendingFiles&) and put in place together: a run that writes
// several files and may stop part way leaves every target as it was unless it reaches Commit.
// Whatever is still pending when the object is destroyed is removed, with the folders it made.
class PendingFiles {
  public:
    PendingFiles() = default;
    ~PendingFiles();

    PendingFiles(const PendingFiles &) = delete;
    PendingFiles &operator=(const PendingFiles &) = delete;

    // Creates the folder and its missing parents; those it made are removed
    // again (when empty) by Discard. False when it is no folder afterwards.
    bool CreateFolder(const CString &path);
    // Puts every file in place in the order closed, all or nothing. A commit of several files
    // (or of one whose free name must be claimed) takes the record name of each folder
    // (FolderJournal), waiting for a live commit there, and is refused when a save cut short
    // stays there; it keeps each replaced file under a hidden name (a hard link) in its folder,
    // with the digest of its contents, writes each folder's record (CommitRecord: the first
    // folder's, then the others') and brings it to the disk, marks the first folder's record
    // committed, and only then renames, so that one cut short by a kill or a crash is finished
    // or undone by the next process that uses one of those folders. When one file cannot be put
    // in place, the set is marked given up and those before it get their old files back (or are
    // removed where there was none) while they still hold this commit's contents (another
    // program's save since is kept and named in the message; a file no backup kept, on a disk
    // without links, stays new and is named too); a backup that cannot go back stays, with the
    // records, for the next run to put back, and its file is named. Every written file and the
    // folders made are removed, and CFileException names the file that failed. A backup link
    // that cannot be made stops the commit before any rename. At the end the folders are
    // synchronised, so that the new names outlast a power cut, and the records go, the first
    // folder's last; a failed synchronisation throws, with every file in place (m_bInPlace).
    // Nothing is pending afterwards.
    void Commit();
    // Removes every pending file and the empty folders made.
    void Discard();
    bool IsEmpty() const { return m_files.empty(); }

    // Settles the folder's record (FolderJournal::Settle) and removes the hidden files that
    // ended writers left there.
    static void RecoverFolder(const CString &folder);

  private:
    friend class CFile;
    // Takes a closed file; its temporary is removed when it cannot be taken.
    void add(FileReplacement::AsideFile file);
    // A single file that needs no claim of its name; false when it needs one.
    bool commitAlone();
    void commitSet();
    // Puts back the files before at after the one at at failed with err, and throws.
    [[noreturn]] void rollBack(PendingCommit::Plan &plan, std::size_t at, int err);
    // Nothing is pending any longer; a synchronisation that failed (syncError) is thrown, every
    // file in place, naming name.
    void endCommit(int syncError, const CString &name);

    std::vector<FileReplacement::AsideFile> m_files;
    // The distinct folders of the files, each held once.
    std::vector<std::shared_ptr<FileReplacement::HeldFolder>> m_held;
    std::vector<std::string> m_folders; // made here, outermost first
};
