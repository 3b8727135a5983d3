#include "platform/core/PendingFiles.h"

#include "platform/core/CException.h"
#include "platform/core/CommitRecord.h"
#include "platform/core/ContentDigest.h"
#include "platform/core/FolderJournal.h"
#include "platform/core/Path.h"
#include "platform/core/WriterIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

using FileReplacement::AsideFile;
using FileReplacement::HeldFolder;

std::string absolute(const std::string &path) {
    if (!path.empty() && path[0] == '/')
        return path;
    const std::string current = std::filesystem::current_path().string();
    return path == "." ? current : (current == "/" ? current : current + "/") + path;
}

// The path of a folder without links or dots, where it can be found.
std::string canonical(const std::string &folder) {
    const std::unique_ptr<char, void (*)(void *)> real(::realpath(folder.c_str(), nullptr),
                                                       std::free);
    return real ? std::string(real.get()) : absolute(folder);
}

// The path of a folder from another; empty where there is none.
std::string relative(const std::string &folder, const std::string &from) {
    return std::filesystem::path(folder).lexically_relative(from).string();
}

// 32 random hex digits: the id of a set.
std::string newSetId() {
    std::random_device random;
    ContentDigest id;
    id.high = (static_cast<std::uint64_t>(random()) << 32) | random();
    id.low = (static_cast<std::uint64_t>(random()) << 32) | random();
    return id.Hex();
}

} // namespace

namespace PendingCommit {

// The files of a commit in one folder, with that folder's record.
struct Group {
    std::shared_ptr<HeldFolder> folder;
    std::vector<std::size_t> files;
    CommitRecord record;
    std::string bytes; // room for the record, made before the first change
    std::unique_ptr<FolderJournal::Held> journal;
};

// Everything a commit needs, made before its first change, so that it allocates nothing from
// the first link on.
struct Plan {
    std::vector<Group> groups;
    std::vector<std::size_t> order;   // the groups in the order their records are taken
    std::vector<std::size_t> groupOf; // per file
    std::vector<std::size_t> entryOf; // per file: its entry in its group's record
    std::vector<std::string> backups; // per file: the hidden name of its backup, or empty
    std::vector<char> backupMade;
    std::vector<char> otherSave;     // per file: another program's save found at the rollback
    std::vector<char> keptNew;       // per file: new contents no backup could undo
    std::vector<char> undoFailed;    // per file: new contents whose backup could not go back
    std::vector<CString> names;      // per file, for messages
    std::vector<std::string> synced; // the folders holding the folders made

    // The records go. Where the home's may say committed while a file is not in place, the
    // home's first, so that no folder finishes the set afterwards; otherwise the others' first,
    // on the disk before the home's, so that no folder is left asking a home that is gone.
    void releaseRecords(bool homeFirst) noexcept {
        if (groups.empty())
            return;
        Group &home = groups.front();
        if (homeFirst && home.journal) {
            home.journal->Remove();
            home.folder->Sync();
        }
        bool removed = false;
        for (std::size_t g = 1; g < groups.size(); ++g)
            if (groups[g].journal) {
                groups[g].journal.reset();
                removed = true;
            }
        if (removed && home.journal) {
            std::size_t ignored = 0;
            syncFolders(ignored, Others);
        }
        home.journal.reset();
    }
    // The records stay for the next run to settle; the locks go.
    void keepRecords() noexcept {
        for (Group &group : groups)
            if (group.journal)
                group.journal->Keep();
    }
    void removeBackups(const std::vector<AsideFile> &files) noexcept {
        for (std::size_t i = 0; i < backups.size(); ++i)
            if (backupMade[i] &&
                ::unlinkat(files[i].folder->Descriptor(), backups[i].c_str(), 0) == 0)
                backupMade[i] = false;
    }
    enum Folders { All, Others, Home };
    // 0, or the first error with the file of its folder in failed (count for a folder that
    // holds made folders): the folders of the files and those holding the made ones (All),
    // those but the home (Others), or the home alone.
    int syncFolders(std::size_t &failed, Folders which = All) const {
        int first = 0;
        for (std::size_t g = which == Others ? 1 : 0; g < (which == Home ? 1 : groups.size());
             ++g) {
            const Group &group = groups[g];
            const int err = group.folder->Sync();
            if (err != 0 && first == 0) {
                first = err;
                failed = group.files.front();
            }
        }
        std::size_t ignored = 0;
        const int parents = which == Home ? 0 : FileReplacement::SyncFolders(synced, ignored);
        if (parents != 0 && first == 0) {
            first = parents;
            failed = names.size();
        }
        return first;
    }
};

} // namespace PendingCommit

namespace {

using PendingCommit::Group;
using PendingCommit::Plan;

void addOnce(std::vector<std::string> &list, const std::string &item) {
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

} // namespace

PendingFiles::~PendingFiles() { Discard(); }

bool PendingFiles::CreateFolder(const CString &path) {
    namespace fs = std::filesystem;
    std::string native;
    if (path.IsEmpty() || !Path::ToNative(path, native))
        return false;
    // The missing folders on the way, innermost first.
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = native; !p.empty() && !fs::exists(fs::symlink_status(p, ec));
         p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::string made = absolute(it->string());
        m_folders.reserve(m_folders.size() + 1);
        if (!fs::create_directory(*it, ec))
            break;
        m_folders.push_back(std::move(made));
    }
    return fs::is_directory(native, ec);
}

void PendingFiles::add(AsideFile file) {
    try {
        bool held = false;
        for (const auto &folder : m_held)
            if (folder->SameAs(*file.folder)) {
                file.folder = folder;
                held = true;
                break;
            }
        if (!held)
            m_held.push_back(file.folder);
        m_files.push_back(file); // a copy: file stays whole when this throws
    } catch (...) {
        file.Remove();
        throw;
    }
}

void PendingFiles::RecoverFolder(const CString &folder) {
    std::string native;
    if (Path::ToNative(folder.IsEmpty() ? CString(".") : folder, native))
        FolderJournal::Tidy(native);
}

void PendingFiles::Commit() {
    if (m_files.empty())
        return;
    if (m_files.size() == 1 && commitAlone())
        return;
    commitSet();
}

bool PendingFiles::commitAlone() {
    AsideFile &file = m_files.front();
    std::vector<std::string> synced;
    for (const std::string &made : m_folders)
        addOnce(synced, FileReplacement::FolderOf(made));
    // A save cut short that names the target is finished first, or stops this one.
    const FolderJournal::Verdict verdict = FolderJournal::Settle(file.folder->Descriptor(), true);
    int err = 0;
    if (verdict.state == FolderJournal::State::Busy ||
        verdict.Holds(FileReplacement::NameOf(file.target))) {
        const CFileException refusal = FolderJournal::Refusal(
            verdict, file.name, absolute(FileReplacement::FolderOf(file.target)),
            FileReplacement::NameOf(file.target));
        Discard();
        throw refusal;
    }
    err = file.PutInPlace(false);
    if (err == FileReplacement::NEEDS_CLAIM)
        return false;
    CString name = file.name;
    if (err != 0) {
        Discard();
        CFileException::ThrowOsError(err, name);
    }
    std::size_t failed = 0;
    int syncError = file.folder->Sync();
    if (syncError == 0)
        syncError = FileReplacement::SyncFolders(synced, failed);
    endCommit(syncError, name);
    return true;
}

void PendingFiles::commitSet() {
    // A file written twice is put in place once, as the last writing left it.
    for (std::size_t i = m_files.size(); i-- > 0;)
        for (std::size_t j = i + 1; j < m_files.size(); ++j)
            if (m_files[i].folder->SameAs(*m_files[j].folder) &&
                FileReplacement::NameOf(m_files[i].target) ==
                    FileReplacement::NameOf(m_files[j].target)) {
                m_files[i].Remove();
                m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    const std::size_t count = m_files.size();
    Plan plan;
    try {
        plan.groupOf.resize(count);
        plan.entryOf.resize(count);
        plan.backups.resize(count);
        plan.backupMade.assign(count, 0);
        plan.otherSave.assign(count, 0);
        plan.keptNew.assign(count, 0);
        plan.undoFailed.assign(count, 0);
        plan.names.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const AsideFile &file = m_files[i];
            std::size_t g = 0;
            while (g < plan.groups.size() && !plan.groups[g].folder->SameAs(*file.folder))
                ++g;
            if (g == plan.groups.size()) {
                plan.groups.emplace_back();
                plan.groups.back().folder = file.folder;
            }
            plan.groupOf[i] = g;
            plan.names[i] = file.name;
        }
        // The folders made here, to tell which records speak for one.
        std::vector<std::shared_ptr<HeldFolder>> made;
        for (const std::string &folder : m_folders) {
            int err = 0;
            if (auto held = HeldFolder::Open(folder, err))
                made.push_back(std::move(held));
            addOnce(plan.synced, FileReplacement::FolderOf(folder));
        }
        const std::string setId = newSetId();
        const WriterIdentity writer = WriterIdentity::Self();
        const std::int64_t written = FileReplacement::Now();
        // Where the folders are, each found from the others: relative paths outlast a move of
        // the whole, absolute ones a move of one folder.
        std::vector<std::string> places(plan.groups.size());
        for (std::size_t i = 0; i < count; ++i)
            if (places[plan.groupOf[i]].empty())
                places[plan.groupOf[i]] = canonical(FileReplacement::FolderOf(m_files[i].target));
        for (std::size_t g = 0; g < plan.groups.size(); ++g) {
            Group &group = plan.groups[g];
            CommitRecord &record = group.record;
            if (g == 0) {
                for (std::size_t other = 1; other < places.size(); ++other)
                    record.others.push_back({relative(places[other], places[0]), places[other],
                                             plan.groups[other].folder->Identity().first,
                                             plan.groups[other].folder->Identity().second});
            } else {
                record.home = relative(places[0], places[g]);
                record.homePath = places[0];
            }
            record.setId = setId;
            record.folderCount = static_cast<std::uint32_t>(plan.groups.size());
            record.index = static_cast<std::uint32_t>(g);
            record.writer = writer;
            record.written = written;
            // A set of one folder is committed with its record; the home of several is marked
            // so once the others' records are whole.
            record.committed = plan.groups.size() == 1;
            record.madeFolder = std::any_of(made.begin(), made.end(), [&](const auto &folder) {
                return folder->SameAs(*group.folder);
            });
        }
        for (std::size_t i = 0; i < count; ++i) {
            AsideFile &file = m_files[i];
            Group &group = plan.groups[plan.groupOf[i]];
            CommitRecord::Entry entry;
            entry.target = FileReplacement::NameOf(file.target);
            entry.temporary = file.temporary;
            entry.noReplace = file.noReplace;
            // Read by a descriptor of its own: fusefat gives the writer's own descriptor zeros.
            if (!ContentDigest::OfFileAt(file.folder->Descriptor(), file.temporary, entry.fresh))
                throw CFileException(CFileException::hardIO, EIO, file.name);
            // A name that was free has nothing to keep. The entry names the backup until the
            // link is known not to be made.
            if (!file.noReplace) {
                plan.backups[i] = FileReplacement::HiddenName('b', entry.target);
                entry.backup = plan.backups[i];
            }
            group.files.push_back(i);
            plan.entryOf[i] = group.record.entries.size();
            group.record.entries.push_back(std::move(entry));
        }
        for (Group &group : plan.groups)
            group.bytes.reserve(group.record.Room());
        // The records are taken in one order everywhere, so that two commits cannot wait for
        // each other.
        plan.order.resize(plan.groups.size());
        for (std::size_t g = 0; g < plan.order.size(); ++g)
            plan.order[g] = g;
        std::sort(plan.order.begin(), plan.order.end(), [&](std::size_t a, std::size_t b) {
            return plan.groups[a].folder->Before(*plan.groups[b].folder);
        });
        for (const std::size_t g : plan.order) {
            Group &group = plan.groups[g];
            int err = 0;
            FolderJournal::Verdict verdict;
            group.journal = FolderJournal::Held::Acquire(group.folder, true, err, verdict);
            if (group.journal)
                continue;
            const std::size_t first = group.files.front();
            if (err == EAGAIN || err == EBUSY)
                throw FolderJournal::Refusal(
                    verdict, plan.names[first],
                    absolute(FileReplacement::FolderOf(m_files[first].target)),
                    FileReplacement::NameOf(m_files[first].target));
            CFileException::ThrowOsError(err, plan.names[first]);
        }
        // Each record is written after the writer's part its name was taken with.
        for (Group &group : plan.groups)
            group.record.written = group.journal->Written();
    } catch (...) {
        plan.releaseRecords(false);
        Discard();
        throw;
    }

    // The old files are kept aside (where the disk has links), and their contents recorded by
    // digest, before anything is put in place.
    for (std::size_t i = 0; i < count; ++i) {
        const AsideFile &file = m_files[i];
        CommitRecord::Entry &entry = plan.groups[plan.groupOf[i]].record.entries[plan.entryOf[i]];
        if (file.noReplace)
            continue;
        // The old contents are known by their digest, link or not: a program that rewrites the
        // file in place afterwards changes the backup too.
        if (::linkat(AT_FDCWD, file.target.c_str(), file.folder->Descriptor(),
                     plan.backups[i].c_str(), 0) == 0) {
            plan.backupMade[i] = 1;
            entry.oldFile = true;
            entry.oldKnown =
                ContentDigest::OfFileAt(file.folder->Descriptor(), plan.backups[i], entry.old);
            continue;
        }
        const int linkError = errno;
        entry.backup.clear();
        if (linkError == ENOENT || linkError == ENOTDIR) {
            entry.oldFile = false; // gone meanwhile
        } else if (FileReplacement::NoLinks(linkError)) {
            struct stat st {};
            entry.oldFile = ::lstat(file.target.c_str(), &st) == 0;
            entry.oldKnown =
                entry.oldFile && ContentDigest::OfFileAt(AT_FDCWD, file.target, entry.old);
        } else {
            const int err = linkError;
            plan.removeBackups(m_files);
            plan.releaseRecords(false);
            CString name = std::move(m_files[i].name);
            Discard();
            CFileException::ThrowOsError(err, name);
        }
    }

    // Each folder's record, on the disk with the names of the temporaries, before any rename:
    // the home's first, then the others'; then the home's says committed.
    int err = 0;
    std::size_t failed = 0;
    bool homeMarked = false; // the home's record may say committed
    for (std::size_t g = 0; err == 0 && g < plan.groups.size(); ++g) {
        Group &group = plan.groups[g];
        group.record.AppendTo(group.bytes);
        err = group.journal->Write(group.bytes);
        failed = group.files.front();
        homeMarked = g == 0 && group.record.committed;
        if (err == 0 && g == 0)
            err = plan.syncFolders(failed, Plan::Home);
        if (err == 0 && g + 1 == plan.groups.size() && g > 0)
            err = plan.syncFolders(failed, Plan::Others);
    }
    if (err == 0 && plan.groups.size() > 1) {
        homeMarked = true;
        err = plan.groups.front().journal->Mark(true);
        failed = plan.groups.front().files.front();
    }
    if (err != 0) {
        // Given up before anything was put in place.
        if (homeMarked && plan.groups.front().journal->Mark(false) == 0)
            homeMarked = false;
        plan.removeBackups(m_files);
        plan.releaseRecords(homeMarked);
        CString name = failed < count ? std::move(m_files[failed].name) : CString();
        Discard();
        CFileException::ThrowOsError(err, name);
    }

    std::size_t at = 0;
    for (; err == 0 && at < count; ++at) {
        err = m_files[at].PutInPlace(true);
        if (err != 0)
            break;
    }

    if (err != 0)
        rollBack(plan, at, err);

    // Every file is in place: the names go to the disk, then the records (the others' first,
    // then the home's) and the backups go, and that goes to the disk too.
    int syncError = plan.syncFolders(failed);
    plan.releaseRecords(false);
    plan.removeBackups(m_files);
    std::size_t later = 0;
    const int removalError = plan.syncFolders(later);
    if (syncError == 0 && removalError != 0) {
        syncError = removalError;
        failed = later;
    }
    CString named;
    if (syncError != 0 && failed < count)
        named = std::move(m_files[failed].name);
    endCommit(syncError, named);
}

void PendingFiles::rollBack(Plan &plan, std::size_t at, int err) {
    const std::size_t count = m_files.size();
    // The set is given up: the home's record says so before anything goes back. Where it
    // cannot, everything stays as it is (records, backups, new files) for the next run, which
    // finishes the set.
    if (plan.groups.front().journal->Mark(false) != 0) {
        for (AsideFile &file : m_files)
            file.lock.reset();
        plan.keepRecords();
        CFileException error(CFileException::OsErrorToException(err), err, m_files[at].name);
        error.m_strDetail =
            "保存は途中で止まりました。次にこのフォルダのファイルを開いたときに、保存"
            "を完了します。";
        m_files.clear();
        m_held.clear();
        m_folders.clear();
        throw error;
    }
    // The files put in place go back, the last first, while each still holds this commit's
    // contents. A backup that cannot go back stays, with the records, for the next run.
    bool undoFailed = false;
    for (std::size_t j = std::min(at, count); j-- > 0;) {
        const AsideFile &file = m_files[j];
        const CommitRecord::Entry &entry =
            plan.groups[plan.groupOf[j]].record.entries[plan.entryOf[j]];
        ContentDigest now;
        struct stat st {};
        const bool there = ::lstat(file.target.c_str(), &st) == 0;
        if (!there || !ContentDigest::OfFileAt(AT_FDCWD, file.target, now) ||
            !(now == entry.fresh)) {
            plan.otherSave[j] = there;
            continue;
        }
        if (plan.backupMade[j]) {
            if (::renameat(file.folder->Descriptor(), plan.backups[j].c_str(), AT_FDCWD,
                           file.target.c_str()) == 0) {
                plan.backupMade[j] = 0;
            } else {
                plan.undoFailed[j] = 1;
                undoFailed = true;
            }
        } else if (!entry.oldFile) {
            ::unlink(file.target.c_str());
        } else {
            plan.keptNew[j] = 1;
        }
    }
    std::size_t ignored = 0;
    plan.syncFolders(ignored);
    if (undoFailed) {
        plan.keepRecords();
    } else {
        plan.removeBackups(m_files);
        plan.releaseRecords(false);
    }
    for (std::size_t j = 0; j < count; ++j)
        plan.names[j] = std::move(m_files[j].name);
    Discard();
    std::size_t unused = 0;
    FileReplacement::SyncFolders(plan.synced, unused);

    CFileException error(CFileException::OsErrorToException(err), err, plan.names[at]);
    for (std::size_t j = 0; j < count; ++j) {
        CString note;
        if (plan.otherSave[j])
            note.Format("%sはこの間に他で保存されたため、元に戻していません。",
                        plan.names[j].GetString());
        else if (plan.keptNew[j])
            note.Format("%sは、このディスクでは元に戻せないため、新しい内容のままです。",
                        plan.names[j].GetString());
        else if (plan.undoFailed[j])
            note.Format(
                "%sは元に戻せなかったため、新しい内容のままです。次にこのフォルダのファイルを"
                "開いたときに、元に戻します。",
                plan.names[j].GetString());
        else
            continue;
        error.m_strDetail += (error.m_strDetail.IsEmpty() ? "" : "\n") + note;
    }
    throw error;
}

void PendingFiles::endCommit(int syncError, const CString &name) {
    m_files.clear();
    m_held.clear();
    m_folders.clear();
    if (syncError != 0) {
        CFileException error(CFileException::OsErrorToException(syncError), syncError, name);
        error.m_bInPlace = true;
        throw error;
    }
}

void PendingFiles::Discard() {
    for (AsideFile &file : m_files)
        file.Remove();
    m_files.clear();
    m_held.clear();
    for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
        ::rmdir(it->c_str());
    m_folders.clear();
}
