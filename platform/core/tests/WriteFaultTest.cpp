// Replacing files when the file system, the disk or the memory fails at one step, made so by
// taking the place of the C library's calls.
#include "platform/core/CFile.h"
#include "platform/core/CStdioFile.h"
#include "platform/core/PendingFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FailingAllocation.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/SystemCallFaults.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Faults = testsupport::SystemCallFaults;
using Snapshot = std::map<std::string, std::string>;

// The fixture's helpers build on TempFolderTest: put takes the contents first and the name second,
// and path and m_dir address the fresh folder each test works in.
class WriteFaultTest : public testsupport::TempFolderTest {
  protected:
    // The file is closed into pending, so its name gets the new contents only at pending.Commit().
    // The first test shows that a name that already exists is still replaced this way despite
    // modeNoReplace.
    void write(PendingFiles &pending, const std::string &name, const std::string &text) const {
        CStdioFile file(path(name.c_str()),
                        CFile::modeCreate | CFile::modeWrite | CFile::modeNoReplace);
        file.WriteString(text.c_str());
        file.Close(pending);
    }
    // The snapshot of files n1..nN holding prefix and their number.
    Snapshot numbered(int count, const std::string &prefix) const {
        Snapshot files;
        // Keys are "f" plus the number, so numbered(3, "old ") gives {f1: "old 1", f2: "old 2",
        // f3: "old 3"}. They sort as strings (f10 before f2), as the snapshot's map does.
        for (int i = 1; i <= count; ++i)
            files[std::string("f").append(std::to_string(i))] = prefix + std::to_string(i);
        return files;
    }
};

TEST_F(WriteFaultTest, ANewNameIsTakenWhereTheFileSystemHasNeitherNoReplaceRenameNorLinks) {
    put("old", "old.txt");
    {
        Faults faults;
        // The fault set lasts only for this block; the last snapshot is taken after it is gone.
        faults.LikeFuseFat();
        // One file alone, and a set of a new name and an existing one.
        CFile one(path("one.txt"), CFile::modeCreate | CFile::modeWrite | CFile::modeNoReplace);
        one.Write("one", 3);
        one.Close();
        PendingFiles pending;
        write(pending, "new.txt", "new");
        write(pending, "old.txt", "replaced");
        pending.Commit();

        // A file that takes the free name meanwhile is still never replaced.
        CFile late(path("late.txt"), CFile::modeCreate | CFile::modeWrite | CFile::modeNoReplace);
        late.Write("converted", 9);
        // The name is taken after the write but before Close, so the claim Close makes must find
        // it taken, throw, and leave "appeared" in place.
        put("appeared", "late.txt");
        try {
            late.Close();
            FAIL() << "no exception";
        } catch (const CFileException &e) {
            EXPECT_EQ(e.GetErrorMessage(), path("late.txt") + "は既にあるため書き込めません。");
        }
        // Links are refused under LikeFuseFat, yet they were still tried at least once.
        EXPECT_GT(faults.Count(Faults::Link), 0);

        // A rename over the claim that fails gives the name back.
        CFile failing(path("failing.txt"),
                      CFile::modeCreate | CFile::modeWrite | CFile::modeNoReplace);
        failing.Write("lost", 4);
        // Count+1 makes the very next rename fail. The last snapshot then has no failing.txt, so
        // the name taken for it was given up again.
        faults.FailAt(Faults::Rename, faults.Count(Faults::Rename) + 1, EIO);
        EXPECT_THROW(failing.Close(), CFileException);
    }
    EXPECT_EQ(testsupport::FolderSnapshot(m_dir), (Snapshot{{"one.txt", "one"},
                                                            {"new.txt", "new"},
                                                            {"old.txt", "replaced"},
                                                            {"late.txt", "appeared"}}));
}

TEST_F(WriteFaultTest, ARollbackPutsBackOnlyItsOwnContentsAndSaysWhatItLeft) {
    // Each case describes what happens to f1 after its rename succeeds and before f2's fails, what
    // f1 must hold after the rollback, and the text the error detail must give after f1's path.
    struct Case {
        const char *what;
        bool likeFuseFat;
        std::function<void()> meanwhile; // between the two renames
        std::string f1;                  // after the rollback
        const char *told;
    };
    const Case cases[] = {
        // As editors save, by a rename.
        {"another program's save", false,
         [this] {
             put("another program's save", "other.tmp");
             fs::rename(m_dir / "other.tmp", m_dir / "f1");
         },
         "another program's save", "はこの間に他で保存されたため"},
        // Written into the same file, of the same size, as a share may show it.
        {"a save of the same size in place", false,
         [this] { std::ofstream(m_dir / "f1", std::ios::binary | std::ios::in) << "NEW 1"; },
         "NEW 1", "はこの間に他で保存されたため"},
        // No backup could be linked: the new file stays, and no one else is blamed.
        {"a disk without links", true, [] {}, "new 1", "は、このディスクでは元に戻せないため"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same two old files, so no case sees what an earlier one left.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        put("old 1", "f1");
        put("old 2", "f2");
        Faults faults;
        if (c.likeFuseFat)
            faults.LikeFuseFat();
        PendingFiles pending;
        write(pending, "f1", "new 1");
        write(pending, "f2", "new 2");
        // The faults are made after staging, so Count covers only the commit. Count+2 fails the
        // commit's second rename (f2's) after running meanwhile, so f1 already holds "new 1" when
        // another writer touches it.
        faults.FailAt(Faults::Rename, faults.Count(Faults::Rename) + 2, EIO, c.meanwhile);
        try {
            pending.Commit();
            ADD_FAILURE() << "no exception";
        } catch (const CFileException &e) {
            // The failure is reported on f2, whose rename failed. The detail must begin with f1's
            // path, telling what the rollback did not put back.
            EXPECT_EQ(e.m_strFileName, path("f2"));
            EXPECT_EQ(e.m_strDetail.Find(path("f1") + c.told), 0) << e.GetErrorMessage().Bytes();
        }
        EXPECT_EQ(testsupport::FolderSnapshot(m_dir), (Snapshot{{"f1", c.f1}, {"f2", "old 2"}}));
    }
}

TEST_F(WriteFaultTest, ABackupThatCannotBeLinkedStopsTheCommitBeforeAnyRename) {
    for (int i = 1; i <= 10; ++i)
        put("old " + std::to_string(i), std::string("f").append(std::to_string(i)).c_str());
    PendingFiles pending;
    for (int i = 1; i <= 10; ++i)
        write(pending, std::string("f").append(std::to_string(i)), "new " + std::to_string(i));
    // The fault set is created after staging, so its counts start at the commit.
    Faults faults;
    faults.FailAt(Faults::Link, 5, EMLINK);
    // This rename fault would trip only if the commit reached renames. Count 0 below shows the
    // refused fifth link stopped the commit before any rename began.
    faults.FailAt(Faults::Rename, 10, EIO);
    try {
        pending.Commit();
        FAIL() << "no exception";
    } catch (const CFileException &e) {
        EXPECT_EQ(e.m_strFileName, path("f5"));
        EXPECT_EQ(e.m_lOsError, EMLINK);
    }
    EXPECT_EQ(faults.Count(Faults::Rename), 0);
    EXPECT_EQ(testsupport::FolderSnapshot(m_dir), numbered(10, "old "));
}

TEST_F(WriteFaultTest, AFailedRenamePutsTheEarlierFilesBackAndRemovesEveryBackup) {
    for (int i = 1; i <= 4; ++i)
        put("old " + std::to_string(i), ("f" + std::to_string(i)).c_str());
    PendingFiles pending;
    for (int i = 1; i <= 4; ++i)
        write(pending, "f" + std::to_string(i), "new " + std::to_string(i));
    Faults faults;
    // The third rename fails after f1 and f2 were replaced. The snapshot must hold the four old
    // files and nothing else.
    faults.FailAt(Faults::Rename, 3, EIO);
    EXPECT_THROW(pending.Commit(), CFileException);
    EXPECT_EQ(testsupport::FolderSnapshot(m_dir), numbered(4, "old "));
}

TEST_F(WriteFaultTest, TheDiskRefusingTheDataOrTheFolderIsToldTruly) {
    put("old", "t.txt");
    {
        // The data itself: nothing is put in place.
        Faults faults;
        // The first fsync is taken to be the new data's; failing it must leave "old" in place.
        faults.FailAt(Faults::Fsync, 1, EIO);
        CFile file(path("t.txt"), CFile::modeCreate | CFile::modeWrite);
        file.Write("new", 3);
        EXPECT_THROW(file.Close(), CFileException);
    }
    EXPECT_EQ(testsupport::FolderSnapshot(m_dir), (Snapshot{{"t.txt", "old"}}));
    {
        // The folder, once the file is in place: it was written, and the disk did not say so.
        Faults faults;
        // The second fsync fails after the file is in place, so the error carries m_bInPlace and
        // the folder holds "new".
        faults.FailAt(Faults::Fsync, 2, EIO);
        CFile file(path("t.txt"), CFile::modeCreate | CFile::modeWrite);
        file.Write("new", 3);
        try {
            file.Close();
            FAIL() << "no exception";
        } catch (const CFileException &e) {
            EXPECT_TRUE(e.m_bInPlace);
            EXPECT_EQ(e.GetErrorMessage(),
                      path("t.txt") +
                          "は書き込みましたが、ディスクが書き込みを確認しませんでした。");
        }
        // Exactly two fsyncs: none is tried after the failing one.
        EXPECT_EQ(faults.Count(Faults::Fsync), 2);
    }
    EXPECT_EQ(testsupport::FolderSnapshot(m_dir), (Snapshot{{"t.txt", "new"}}));
}

TEST_F(WriteFaultTest, TheNewContentsOfAPrivateFileAreNeverReadableByOthers) {
    put("secret", "private.txt");
    fs::permissions(m_dir / "private.txt", fs::perms::owner_read | fs::perms::owner_write);
    // With umask 022 a file created plainly would get 0644, readable by others. The mask is
    // restored before any ASSERT can return early.
    const mode_t saved = ::umask(022);
    std::vector<mode_t> modes;
    {
        Faults faults;
        // The first step after the temporary is made: giving it the old file's owner.
        faults.FailAt(Faults::Chown, 1, 0, [&] {
            for (const auto &entry : fs::directory_iterator(m_dir)) {
                struct stat st {};
                if (entry.path().filename().string().rfind(".~z", 0) == 0 &&
                    ::stat(entry.path().c_str(), &st) == 0)
                    modes.push_back(st.st_mode & 0777);
            }
        });
        CFile file(path("private.txt"), CFile::modeCreate | CFile::modeWrite);
        file.Write("new secret", 10);
        file.Close();
    }
    ::umask(saved);
    // Exactly one temporary, with no group or other bits, and the saved file back at 0600.
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0] & 077, 0u);
    struct stat st {};
    ASSERT_EQ(::stat((m_dir / "private.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(WriteFaultTest, AColleaguesSaveOnADiskWithoutACLsGivesTheColleagueNoMoreThanItHad) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "saving as other users takes root";
    // 2001's file, which the group may write and only its owner run.
    const fs::path file = m_dir / "f.txt";
    put("old", "f.txt");
    // The folder is setgid (02775) in group 3000, and the file is 2001's with mode 0764: group
    // write, owner execute.
    ASSERT_EQ(::chown(m_dir.c_str(), 0, 3000), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 02775), 0);
    ASSERT_EQ(::chown(file.c_str(), 2001, 3000), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0764), 0);
    testsupport::ChildOptions colleague;
    colleague.otherUser = true;
    colleague.uid = 2002;
    colleague.gid = 3000;
    colleague.groups = {3000};
    EXPECT_EQ(testsupport::RunInChild(
                  [&] {
                      Faults faults;
                      // Every extended attribute set fails as unsupported, so no ACL can carry the
                      // old permissions.
                      faults.FailAlways(Faults::SetXattr, EOPNOTSUPP);
                      CFile save(path("f.txt"), CFile::modeCreate | CFile::modeWrite);
                      save.Write("by 2002", 7);
                      save.Close();
                      return true;
                  },
                  colleague),
              0);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The saved file belongs to 2002, and 0764 becomes 0664: 2002 gets read and write but not
    // 2001's execute, and group and others keep theirs.
    EXPECT_EQ(st.st_uid, 2002u);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST_F(WriteFaultTest, MemoryRunningOutAnywhereLeavesTheFilesOldOrNewAndNoHiddenFile) {
    // a, b and c exist beforehand and d and e are new, so each commit both replaces and creates
    // names.
    const auto writeAll = [this] {
        PendingFiles pending;
        for (const char *name : {"a", "b", "c", "d", "e"}) {
            CStdioFile file(path(name), CFile::modeCreate | CFile::modeWrite);
            file.WriteString((std::string("new ") + name).c_str());
            file.Close(pending);
        }
        pending.Commit();
    };
    const Snapshot old{{"a", "old a"}, {"b", "old b"}, {"c", "old c"}};
    const Snapshot fresh{
        {"a", "new a"}, {"b", "new b"}, {"c", "new c"}, {"d", "new d"}, {"e", "new e"}};
    // Each round hands allowed to FailingAllocation, so every allocation point in turn is made to
    // run out. The rounds stop at the first that completes, and 100000 bounds a writing that never
    // does.
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        ASSERT_LT(allowed, 100000) << "the writing never ends";
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        for (const auto &[name, bytes] : old)
            put(bytes, name.c_str());
        bool ran = false;
        try {
            testsupport::FailingAllocation failing(allowed);
            writeAll();
            ran = true;
        } catch (const std::bad_alloc &) {
        } catch (const CFileException &e) {
            // A shortage can surface as bad_alloc or as a CFileException, and the latter must
            // carry ENOMEM.
            EXPECT_EQ(e.m_lOsError, ENOMEM) << e.GetErrorMessage().Bytes();
        }
        const Snapshot now = testsupport::FolderSnapshot(m_dir);
        if (ran) {
            EXPECT_EQ(now, fresh);
            // A full run needs more than 20 allocations, so the rounds before it made real
            // failures.
            EXPECT_GT(allowed, 20);
            break;
        }
        // Any failed round must leave exactly the three old files: d and e must not appear.
        ASSERT_EQ(now, old);
    }
}

} // namespace
