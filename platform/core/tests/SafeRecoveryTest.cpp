// A commit cut short is never guessed at: a set is finished only when known committed, undone
// only when known never committed, and otherwise refused with a way out; a newer save is
// kept, a live save is left alone through any mount, and the only copy of a file is never
// removed.
#include "platform/core/tests/InterruptedCommitFixture.h"

#include "platform/core/FolderJournal.h"
#include "platform/core/Prompt.h"
#include "platform/core/WriterIdentity.h"

#include <atomic>
#include <cstdlib>
#include <poll.h>
#include <sys/mount.h>
#include <thread>

namespace {

using namespace commitfixture;

// Runs action as user uid of the shared group 3000.
int asUser(uid_t uid, const std::function<bool()> &action) {
    testsupport::ChildOptions user;
    user.otherUser = true;
    user.uid = uid;
    user.gid = 3000;
    user.groups = {3000};
    return RunInChild(action, user);
}

// A conversion's log in its folder, and its result in another.
void commitPair(const fs::path &home, const fs::path &other, const std::string &prefix = "new ") {
    PendingFiles pending;
    for (const fs::path &file : {home / "log.txt", other / "out.sim"}) {
        CStdioFile out(at(file), CFile::modeCreate | CFile::modeWrite);
        out.WriteString((prefix + file.filename().string()).c_str());
        out.Close(pending);
    }
    pending.Commit();
}

// Whether save went through; where it did not, its error.
bool attempt(const std::function<void()> &save, CFileException *error) {
    try {
        save();
        return true;
    } catch (const CFileException &e) {
        if (error)
            *error = e;
        return false;
    }
}

bool tryWrite(const fs::path &file, const std::string &bytes, CFileException *error = nullptr) {
    return attempt(
        [&] {
            CStdioFile out(at(file), CFile::modeCreate | CFile::modeWrite);
            out.WriteString(bytes.c_str());
            out.Close();
        },
        error);
}

// Two files saved together.
bool tryWritePair(const fs::path &folder, CFileException *error = nullptr) {
    return attempt(
        [&] {
            PendingFiles pending;
            for (const char *name : {"p.txt", "q.txt"}) {
                CStdioFile out(at(folder / name), CFile::modeCreate | CFile::modeWrite);
                out.WriteString(name);
                out.Close(pending);
            }
            pending.Commit();
        },
        error);
}

// Whether the message holds the words (literals are cp932 here; paths are ASCII).
bool says(const CFileException &error, const std::string &words) {
    return error.GetErrorMessage().Find(words.c_str()) >= 0;
}

// The record's way out, as a refusal names it.
std::string wayOut(const fs::path &folder) {
    return (folder / CommitRecord::FILE_NAME).string() + "を削除";
}

class SafeRecoveryTest : public InterruptedCommitTest {
  protected:
    // Whether any record, set record or hidden file is left under root.
    static bool leftovers(const fs::path &root) {
        for (const auto &[name, bytes] : files(root)) {
            const std::string file = fs::path(name).filename().string();
            if (file == kRecord || CommitRecord::IsSetFileName(file) ||
                FileReplacement::HiddenKind(file) != 0)
                return true;
        }
        return false;
    }
    static bool runs(const std::function<bool()> &action) { return RunInChild(action) == 0; }
};

TEST_F(SafeRecoveryTest, ASetOfTwoFoldersIsFinishedWhenBothAreReachedAndNeverSplit) {
    testsupport::FuseVolume stick(m_dir, testsupport::FuseVolume::Fat);
    const fs::path home = m_dir / "home";
    const fs::path plain = m_dir / "out";
    struct Case {
        const char *what;
        bool onStick; // the result's folder is the stick, else a folder beside the log's
        // Between the kill and the end: the runs that look at the folders, with the folders
        // moved, copied or taken out meanwhile; the result's folder at the end.
        std::function<fs::path()> meanwhile;
        // The result read at the end, and the copy's when there is one: "" when refused.
        std::string result;
    };
    // The stick taken out while the log's folder is listed, then put back at that mount point.
    const auto backAt = [&](const char *mountPoint) {
        return [&, mountPoint] {
            EXPECT_TRUE(stick.TakeOut());
            EXPECT_TRUE(runs([&] { return list(home); }));
            EXPECT_TRUE(stick.PutBackAt(mountPoint));
            return stick.root();
        };
    };
    const Case cases[] = {
        {"the stick out while the log's folder is listed", true, backAt("stick"), "new out.sim"},
        {"the stick back at another mount point", true, backAt("LABEL1"), "new out.sim"},
        {"the result's folder renamed while the log's is listed", false,
         [&] {
             fs::rename(plain, m_dir / "renamed");
             EXPECT_TRUE(runs([&] { return list(home); }));
             fs::rename(m_dir / "renamed", plain);
             return plain;
         },
         "new out.sim"},
        // Whoever cannot reach the log's folder refuses the result, and finishes it later.
        {"the log's folder away while the result's is read", false,
         [&] {
             fs::rename(home, m_dir / "away");
             EXPECT_TRUE(runs([&] {
                 CFileException refusal;
                 return readBack(plain / "out.sim", &refusal).empty() &&
                        says(refusal, "最初のフォルダ");
             }));
             EXPECT_TRUE(leftovers(plain)) << "the result's record went";
             fs::rename(m_dir / "away", home);
             return plain;
         },
         "new out.sim"},
        // A copy of the result's folder alone: the first folder no longer knows it.
        {"the result's folder copied alone, the original settled first", false,
         [&] {
             fs::copy(plain, m_dir / "copy", fs::copy_options::recursive);
             EXPECT_TRUE(runs([&] { return list(home) && list(plain); }));
             EXPECT_EQ(ReadFileBytes(plain / "out.sim"), "new out.sim");
             return m_dir / "copy";
         },
         ""},
        {"the result's folder copied alone, the copy settled first", false,
         [&] {
             fs::copy(plain, m_dir / "copy", fs::copy_options::recursive);
             EXPECT_TRUE(runs([&] { return list(m_dir / "copy") && list(home); }));
             EXPECT_EQ(ReadFileBytes(m_dir / "copy/out.sim"), "new out.sim");
             return plain;
         },
         "new out.sim"},
        {"both folders copied, each to its own place", false,
         [&] {
             fs::create_directories(m_dir / "elsewhere");
             fs::copy(home, m_dir / "elsewhere/log", fs::copy_options::recursive);
             fs::copy(plain, m_dir / "result", fs::copy_options::recursive);
             fs::remove_all(home);
             fs::remove_all(plain);
             EXPECT_TRUE(runs([&] { return list(m_dir / "elsewhere/log"); }));
             EXPECT_EQ(ReadFileBytes(m_dir / "elsewhere/log/log.txt"), "new log.txt");
             return m_dir / "result";
         },
         ""},
    };
    // Without FUSE, the cases on a stick are left out.
    const bool sticks = stick.ready;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onStick && (!sticks || (stick.root() != m_dir / "stick" &&
                                      !(stick.TakeOut() && stick.PutBackAt("stick")))))
            continue;
        const fs::path other = c.onStick ? stick.root() : plain;
        for (const fs::path &folder : {home, plain, m_dir / "copy", m_dir / "elsewhere",
                                       m_dir / "result", m_dir / "renamed", m_dir / "away"})
            fs::remove_all(folder);
        if (c.onStick)
            for (const auto &entry : fs::directory_iterator(other))
                fs::remove_all(entry.path());
        fs::create_directories(home);
        fs::create_directories(other);
        WriteFileBytes(home / "log.txt", "old log.txt");
        WriteFileBytes(other / "out.sim", "old out.sim");
        // Killed between the two folders' renames: the log is new, the result not yet.
        ASSERT_TRUE(killedAt(
            2, false, [&] { commitPair(home, other); }, true));
        const fs::path result = c.meanwhile();
        EXPECT_EQ(RunInChild([&] { return readBack(result / "out.sim") == c.result; }), 0)
            << ReadFileBytes(result / "out.sim");
        if (c.result.empty()) {
            // Refused, not undone: the result stays as the crash left it, with the way out.
            EXPECT_TRUE(leftovers(result));
            EXPECT_EQ(RunInChild([&] {
                          CFileException error;
                          return readBack(result / "out.sim", &error).empty() &&
                                 says(error, wayOut(result));
                      }),
                      0);
            continue;
        }
        // Once every folder has settled, nothing of the set is left anywhere.
        if (fs::exists(home)) {
            EXPECT_TRUE(runs([&] { return list(home); }));
        }
        EXPECT_FALSE(leftovers(result));
        if (fs::exists(home)) {
            EXPECT_FALSE(leftovers(home));
            EXPECT_EQ(ReadFileBytes(home / "log.txt"), "new log.txt");
        }
    }
}

TEST_F(SafeRecoveryTest, AFileSavedAgainAfterTheCrashIsKept) {
    struct Case {
        const char *what;
        std::function<void()> save; // another program's save after the crash
        const char *file;
        const char *kept;
    };
    const Case cases[] = {
        {"rewritten in place, as an editor that keeps the file does",
         [this] {
             const int fd = ::open((root() / "a").c_str(), O_WRONLY | O_TRUNC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "newer a", 7), 7);
             ::close(fd);
         },
         "a", "newer a"},
        {"restored from a copy with cp",
         [this] {
             WriteFileBytes(m_dir / "backup b", "backup b");
             ASSERT_EQ(std::system(("cp '" + (m_dir / "backup b").string() + "' '" +
                                    (root() / "sub/b").string() + "'")
                                       .c_str()),
                       0);
         },
         "sub/b", "backup b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        oldSet(root());
        // Committed, and killed before its first rename.
        ASSERT_TRUE(killedAt(
            1, false, [this] { commitSet(root()); }, true));
        c.save();
        nextRun(root());
        EXPECT_EQ(ReadFileBytes(root() / c.file), c.kept);
        const fs::path folder = (root() / c.file).parent_path();
        EXPECT_TRUE(fs::exists(folder / kRecord));
        CFileException refusal;
        EXPECT_EQ(readBack(root() / c.file, &refusal), "");
        EXPECT_TRUE(says(refusal, fs::path(c.file).filename().string() + "がその後で他で保存"))
            << refusal.GetErrorMessage().Bytes();
    }
}

TEST_F(SafeRecoveryTest, ALiveSaveIsLeftAloneThroughASecondMountOfItsFolder) {
    testsupport::FuseVolume share(m_dir, testsupport::FuseVolume::Share);
    if (!share.ready)
        GTEST_SKIP() << share.reason;
    const fs::path second = share.MountSecond("second");
    ASSERT_FALSE(second.empty());
    const fs::path first = share.root();
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    // The writer says when it is half way, and lingers there.
    const auto halfWay = [&] {
        (void)!::write(pipes[1], "x", 1);
        ::usleep(300000);
    };
    const auto whenHalfWay = [&](const std::function<bool()> &action) {
        pollfd ready{pipes[0], POLLIN, 0};
        char c = 0;
        return ::poll(&ready, 1, 30000) == 1 && ::read(pipes[0], &c, 1) == 1 && action();
    };
    struct Case {
        const char *what;
        std::function<void()> save; // through the first mount
        Snapshot after;
        const char *read; // a file read through the second mount meanwhile, which waits
    };
    Snapshot tenNew;
    for (int i = 0; i < 10; ++i)
        tenNew["f" + std::to_string(i)] = "new " + std::to_string(i);
    const Case cases[] = {
        {"a commit of ten files",
         [&] {
             Faults faults;
             faults.FailAt(Faults::Rename, 3, 0, halfWay);
             PendingFiles pending;
             for (int i = 0; i < 10; ++i) {
                 const std::string number = std::to_string(i);
                 CStdioFile out(at(first / ('f' + number)), CFile::modeCreate | CFile::modeWrite);
                 out.WriteString(("new " + number).c_str());
                 out.Close(pending);
             }
             pending.Commit();
         },
         tenNew, "f0"},
        {"a slow save of one file",
         [&] {
             CStdioFile out(at(first / "slow"), CFile::modeCreate | CFile::modeWrite);
             out.WriteString("slow");
             halfWay();
             out.Close();
         },
         {{"slow", "slow"}},
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &entry : fs::directory_iterator(first))
            fs::remove_all(entry.path());
        testsupport::Child writer([&] { return attempt(c.save, nullptr); });
        // Listed and read through the other mount meanwhile: the read waits for the end.
        testsupport::Child reader([&] {
            return whenHalfWay([&] {
                list(second);
                return c.read == nullptr || readBack(second / c.read) == c.after.at(c.read);
            });
        });
        EXPECT_EQ(writer.Wait(), 0) << "the writer's save was broken";
        EXPECT_EQ(reader.Wait(), 0);
        EXPECT_EQ(files(first), c.after);
    }

    // Another computer's set, whose writer's clock is two days behind: the share stamped its
    // record now, so it is left alone.
    oldSet(first);
    ASSERT_TRUE(killedAt(
        2, false, [&] { commitSet(first); }, true));
    CommitRecord record;
    ASSERT_EQ(CommitRecord::Parse(ReadFileBytes(first / kRecord), record),
              CommitRecord::Reading::Whole);
    record.writer.boot = "0123456789abcdef0123456789abcdef";
    record.writer.host = "field-laptop";
    record.written -= 2 * FileReplacement::ABANDONED_AFTER;
    WriteFileBytes(first / kRecord, record.Bytes());
    const Snapshot left = files(first);
    EXPECT_EQ(RunInChild([&] {
                  CFileException refusal;
                  list(second);
                  return readBack(second / "c", &refusal).empty() && says(refusal, "field-laptop");
              }),
              0);
    EXPECT_EQ(files(first), left);
    ::close(pipes[0]);
    ::close(pipes[1]);
}

TEST_F(SafeRecoveryTest, TheUsersOwnSaveIsRepairedOnAShareThatShowsItAsAnotherUsers) {
    if (!testsupport::MayUseNamespaces())
        GTEST_SKIP() << "acting as another user takes root";
    // As sshfs without ID mapping shows every file: as the server's user.
    testsupport::FuseVolume share(m_dir, testsupport::FuseVolume::Share,
                                  "--force-user=2003 --force-group=3000 --perms=a+rwX");
    if (!share.ready)
        GTEST_SKIP() << share.reason;
    const fs::path folder = share.root();
    ASSERT_EQ(::chmod((m_dir / "shared").c_str(), 0777), 0);
    struct Case {
        const char *what;
        uid_t reader;
        bool repaired;
    };
    const Case cases[] = {
        {"a colleague, whom the share shows alike, leaves it", 2002, false},
        {"its own user repairs it", 2001, true},
    };
    ASSERT_EQ(asUser(2001,
                     [&] {
                         oldSet(folder);
                         return killedAt(
                             2, false, [&] { commitSet(folder); }, true);
                     }),
              0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(asUser(c.reader,
                         [&] {
                             nextRun(folder);
                             CFileException refusal;
                             const std::string read = readBack(folder / "c", &refusal);
                             return c.repaired ? read == "new c"
                                               : read.empty() && says(refusal, "利用者2001");
                         }),
                  0);
    }
    EXPECT_EQ(files(folder), kNew);
}

TEST_F(SafeRecoveryTest, AStuckRecordHoldsOnlyWhatItMustAndSaysHowToClearIt) {
    if (!testsupport::MayUseNamespaces())
        GTEST_SKIP() << "acting as other users takes root";
    const fs::path shared = m_dir / "group";
    struct Case {
        const char *what;
        std::function<int()> leave; // what the colleague leaves at the record's name
        bool setHeld;               // a, half saved, is refused
    };
    const Case cases[] = {
        {"a save killed under umask 077",
         [&] {
             return asColleague([&] {
                 ::umask(077);
                 return killedAt(
                     2, false, [&] { commitSet(shared); }, true);
             });
         },
         true},
        {"an empty file no one may read",
         [&] {
             WriteFileBytes(shared / kRecord, "");
             return ::chmod((shared / kRecord).c_str(), 0) == 0 ? 0 : 1;
         },
         false},
        {"a pipe", [&] { return ::mkfifo((shared / kRecord).c_str(), 0666) == 0 ? 0 : 1; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(shared);
        oldSet(shared);
        WriteFileBytes(shared / "thesis.sim", "thesis");
        ASSERT_EQ(::chown(shared.c_str(), 0, 3000), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 02777), 0);
        ASSERT_EQ(::chmod((shared / "sub").c_str(), 0777), 0);
        for (const char *name : {"a", "sub/b", "thesis.sim"})
            ASSERT_EQ(::chmod((shared / name).c_str(), 0666), 0);
        ASSERT_EQ(c.leave(), 0);
        // Another member of the group: the folder's other files are read and saved, alone;
        // the set's files and every save of several files are refused, with the way out.
        EXPECT_EQ(
            asUser(2003,
                   [&] {
                       CFileException read, single, pair;
                       const bool others = readBack(shared / "thesis.sim") == "thesis" &&
                                           tryWrite(shared / "notes.txt", "notes") &&
                                           tryWrite(shared / "thesis.sim", "thesis 2");
                       const bool held = readBack(shared / "a", &read).empty() &&
                                         !tryWrite(shared / "a", "mine", &single);
                       const bool pairRefused = !tryWritePair(shared, &pair) &&
                                                pair.m_nInterruptedSave ==
                                                    (c.setHeld ? CFileException::interruptedBeside
                                                               : CFileException::interruptedName) &&
                                                says(pair, wayOut(shared));
                       return others && pairRefused && held == c.setHeld &&
                              (!held || (says(read, "利用者2002") && says(single, wayOut(shared))));
                   }),
            0);
        EXPECT_EQ(ReadFileBytes(shared / "thesis.sim"), "thesis 2");
        // Removed as the message says, the files are used as they stand.
        fs::remove(shared / kRecord);
        EXPECT_EQ(asUser(2003, [&] { return tryWritePair(shared); }), 0);
    }
}

TEST_F(SafeRecoveryTest, ASaveOfAFileAStuckSetHoldsIsRefused) {
    if (!testsupport::MayUseNamespaces())
        GTEST_SKIP() << "acting as another user takes root";
    const fs::path shared = m_dir / "group";
    // A colleague's set, killed half way; a is new, c is not yet.
    const auto colleaguesSet = [&] {
        return asColleague([&] {
            return killedAt(
                2, false, [&] { commitSet(shared); }, true);
        });
    };
    struct Case {
        const char *what;
        bool stuckFirst; // the set stuck before the save starts, else while it is written
    };
    const Case cases[] = {{"when the save starts", true}, {"while the file is written", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(shared);
        oldSet(shared);
        for (const char *name : {"", "sub"})
            ASSERT_EQ(::chmod((shared / name).c_str(), 0777), 0);
        for (const char *name : {"a", "sub/b"})
            ASSERT_EQ(::chmod((shared / name).c_str(), 0666), 0);
        if (c.stuckFirst) {
            ASSERT_EQ(colleaguesSet(), 0);
        }
        CFile file;
        CFileException error;
        const bool opened =
            file.Open(at(shared / "a"), CFile::modeCreate | CFile::modeWrite, &error);
        if (c.stuckFirst) {
            // Refused before anything is written.
            EXPECT_FALSE(opened);
            EXPECT_EQ(error.m_nInterruptedSave, CFileException::interruptedMember);
            continue;
        }
        ASSERT_TRUE(opened);
        file.Write("mine", 4);
        ASSERT_EQ(colleaguesSet(), 0);
        const std::string stuck = ReadFileBytes(shared / "a");
        try {
            file.Close();
            ADD_FAILURE() << "saved into a stuck set";
        } catch (const CFileException &e) {
            EXPECT_EQ(e.m_nInterruptedSave, CFileException::interruptedMember);
        }
        EXPECT_EQ(ReadFileBytes(shared / "a"), stuck);
    }
}

TEST_F(SafeRecoveryTest, NoOldFileIsLostAndNoSplitSetIsRead) {
    struct Case {
        const char *what;
        std::function<bool()> crash;     // the run that stops part way
        std::function<void()> meanwhile; // done to the records afterwards
        bool refusedUntilCleared;        // the owner is refused the folder's files
        Snapshot after;                  // once the next runs are done
    };
    const auto flip = [this] {
        std::string bytes = ReadFileBytes(root() / kRecord);
        bytes[bytes.size() / 2] ^= 1;
        WriteFileBytes(root() / kRecord, bytes);
    };
    const auto newer = [this] {
        std::string bytes = ReadFileBytes(root() / kRecord);
        bytes.replace(bytes.find("commit 3"), 8, "commit 4");
        WriteFileBytes(root() / kRecord, bytes);
    };
    const auto killedAtRename2 = [this] {
        return killedAt(
            2, false, [this] { commitSet(root()); }, true);
    };
    // The commit fails at putting c in place and puts the files back; the call of the kind and
    // count given fails too, or kills it.
    const auto undoFails = [this](int failing, Faults::Call call, int nth, bool kill) {
        return [this, failing, call, nth, kill] {
            return RunInChild([&] {
                       Faults faults;
                       // c and made/d take names that were free.
                       faults.FailAt(Faults::RenameNoReplace, failing, EIO);
                       if (kill)
                           faults.FailAt(call, nth, 0, [] { ::kill(::getpid(), SIGKILL); });
                       else
                           faults.FailAt(call, nth, EIO);
                       try {
                           commitSet(root());
                       } catch (const CFileException &e) {
                           // The file that stayed new is named, and will go back.
                           return says(e, (root() / "sub/b").string() + "は元に戻せなかった");
                       }
                       return false;
                   }) == (kill ? kKilled : 0);
        };
    };
    const Case cases[] = {
        {"the rename back of a backup fails", undoFails(1, Faults::Rename, 3, false), [] {}, false,
         kOld},
        {"killed while putting the files back", undoFails(1, Faults::Rename, 3, true), [] {}, false,
         kOld},
        // A file the set made, put in place, goes again.
        {"killed while removing a file it made", undoFails(2, Faults::Unlink, 1, true), [] {},
         false, kOld},
        {"a record with a byte flipped",
         killedAtRename2,
         flip,
         true,
         {{"a", "new a"}, {"sub/b", "old b"}}},
        {"a record of a newer version",
         killedAtRename2,
         newer,
         true,
         {{"a", "new a"}, {"sub/b", "old b"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        oldSet(root());
        WriteFileBytes(root() / "thesis.sim", "thesis");
        ASSERT_TRUE(c.crash());
        c.meanwhile();
        // A run whose own renames fail first: it keeps everything it cannot put back.
        EXPECT_EQ(RunInChild([&] {
                      Faults faults;
                      faults.FailAlways(Faults::Rename, EIO);
                      return readBack(root() / "thesis.sim").empty() == c.refusedUntilCleared;
                  }),
                  0);
        nextRun(root(), c.refusedUntilCleared);
        if (c.refusedUntilCleared) {
            // Every file of the folder, the set's or not, until the user clears it.
            CFileException refusal;
            EXPECT_EQ(readBack(root() / "thesis.sim", &refusal), "");
            EXPECT_TRUE(says(refusal, wayOut(root()))) << refusal.GetErrorMessage().Bytes();
            for (const char *folder : {"", "sub", "made"})
                fs::remove(root() / folder / kRecord);
            nextRun(root());
        }
        fs::remove(root() / "thesis.sim");
        EXPECT_EQ(files(root()), c.after);
    }
}

TEST_F(SafeRecoveryTest, AWholeSetIsReadFromReadOnlyMedia) {
    if (!testsupport::MayUseNamespaces())
        GTEST_SKIP() << "read-only mounts take root";
    const fs::path view = m_dir / "view";
    struct Case {
        const char *what;
        Faults::Call call; // killed at its nth call
        int nth;
        std::string prefix; // of what is read
    };
    const Case cases[] = {
        {"killed before its first rename", Faults::Rename, 1, "OLD! "},
        {"killed after its last rename", Faults::Unlink, 1, "RUNB "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &entry : fs::directory_iterator(m_dir))
            if (entry.path() != view)
                fs::remove_all(entry.path());
        fs::create_directories(root());
        commitOnStick(root(), "OLD! ");
        EXPECT_EQ(RunInChild([&] {
                      Faults faults;
                      faults.FailAt(c.call, c.nth, 0, [] { ::kill(::getpid(), SIGKILL); });
                      commitOnStick(root(), "RUNB ");
                      return true;
                  }),
                  kKilled);
        ASSERT_TRUE(fs::exists(root() / kRecord));
        fs::create_directories(view);
        ASSERT_EQ(::mount(root().c_str(), view.c_str(), nullptr, MS_BIND, nullptr), 0);
        ASSERT_EQ(
            ::mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
        EXPECT_EQ(RunInChild([&] {
                      for (const char *name : {"x.edx", "y.edx", "z.edx"})
                          if (readBack(view / name) != c.prefix + name)
                              return false;
                      return true;
                  }),
                  0);
        ASSERT_EQ(::umount2(view.c_str(), MNT_DETACH), 0);
    }
}

TEST_F(SafeRecoveryTest, AnotherCommitsEndIsSeenAtOnceThroughAShareThatCaches) {
    // It keeps what it saw for longer than any wait for a live save.
    testsupport::FuseVolume share(m_dir, testsupport::FuseVolume::Share,
                                  "-o entry_timeout=30,attr_timeout=30");
    if (!share.ready)
        GTEST_SKIP() << share.reason;
    // Another computer commits into the folder; this one saw its record while it did.
    const fs::path theirs = m_dir / "shared";
    oldSet(theirs);
    EXPECT_EQ(RunInChild([&] {
                  bool seen = false;
                  Faults faults;
                  faults.FailAt(Faults::Rename, 1, 0, [&] {
                      seen = runs([&] {
                          list(share.root());
                          return fs::exists(share.root() / kRecord);
                      });
                  });
                  commitSet(theirs);
                  return seen;
              }),
              0);
    EXPECT_FALSE(fs::exists(theirs / kRecord));
    ::usleep(100000);
    EXPECT_EQ(RunInChild([&] { return readBack(share.root() / "a") == "new a"; }), 0);
}

TEST_F(SafeRecoveryTest, AWaitForALiveSaveOfMoreThanASecondGoesThroughTheWaitWindow) {
    struct Case {
        const char *what;
        bool cancel; // the user presses キャンセル
    };
    const Case cases[] = {{"waited for", false}, {"cancelled", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        oldSet(root());
        int pipes[2];
        ASSERT_EQ(::pipe(pipes), 0);
        // A save that stays half way for two seconds.
        testsupport::Child writer([&] {
            Faults faults;
            faults.FailAt(Faults::Rename, 1, 0, [&] {
                (void)!::write(pipes[1], "x", 1);
                ::sleep(2);
            });
            commitSet(root());
            return true;
        });
        pollfd ready{pipes[0], POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 30000), 1);
        int shown = 0;
        int polls = 0;
        CString text;
        const WaitHandler before = SetWaitHandler([&](const CString &what, const auto &done) {
            ++shown;
            text = what;
            for (;; ::usleep(20000)) {
                if (c.cancel)
                    return false;
                ++polls;
                if (done())
                    return true;
            }
        });
        CFileException refusal;
        const std::string read = readBack(root() / "a", &refusal);
        SetWaitHandler(before);
        EXPECT_EQ(shown, 1);
        EXPECT_GE(text.Find(root().string().c_str()), 0) << text.Bytes();
        if (c.cancel) {
            // Said to be in use: the save goes on.
            EXPECT_EQ(read, "");
            EXPECT_EQ(refusal.m_lOsError, EBUSY);
        } else {
            EXPECT_EQ(read, "new a");
            EXPECT_GE(polls, 2);
        }
        EXPECT_EQ(writer.Wait(), 0);
        EXPECT_EQ(files(root()), kNew);
        ::close(pipes[0]);
        ::close(pipes[1]);
    }
}

TEST_F(SafeRecoveryTest, AHiddenFileGoesOnlyOnceItsWriterHasEnded) {
    testsupport::FuseVolume share(m_dir, testsupport::FuseVolume::Share);
    // A hidden file named as a writer of another boot, or of this one, leaves it.
    const WriterIdentity self = WriterIdentity::Self();
    const std::string thisBoot = WriterIdentity::Tag(self.boot, self.pidNamespace);
    const std::string otherBoot = WriterIdentity::Tag(std::string(32, 'e'), 1);
    const auto named = [](const std::string &tag, std::uint64_t pid, std::uint64_t start) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%08llx%012llx", static_cast<unsigned long long>(pid),
                      static_cast<unsigned long long>(start));
        return ".~zt0123abcd" + tag + digits + "AbCdEfGh123456";
    };
    struct Case {
        const char *what;
        bool onShare;
        std::string name;
        int daysOld;
        bool kept;
    };
    const Case cases[] = {
        {"another computer's, on a share", true, named(otherBoot, 4242, 99), 0, true},
        {"another computer's, on a share, two days old", true, named(otherBoot, 4242, 99), 2,
         false},
        {"one of an earlier version, on a share", true, ".~zt0123abcdwritingit0", 0, true},
        {"another boot's, on a local disk", false, named(otherBoot, 4242, 99), 0, false},
        {"a process of this boot that runs, on a share", true,
         named(thisBoot, self.pid, self.start), 0, true},
        {"a process of this boot that ended", true, named(thisBoot, self.pid, self.start + 1), 0,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onShare && !share.ready)
            GTEST_SKIP() << share.reason;
        const fs::path folder = c.onShare ? share.root() : root();
        fs::create_directories(folder);
        ASSERT_EQ(FileReplacement::HiddenKind(c.name), 't');
        WriteFileBytes(folder / c.name, "being written");
        if (c.daysOld != 0) {
            const std::time_t then = ::time(nullptr) - c.daysOld * 86400;
            const struct timespec times[2] = {{then, 0}, {then, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (folder / c.name).c_str(), times, 0), 0);
        }
        EXPECT_TRUE(runs([&] { return list(folder); }));
        EXPECT_EQ(fs::exists(folder / c.name), c.kept);
        fs::remove(folder / c.name);
    }
}

TEST_F(SafeRecoveryTest, ThisProcesssUnfinishedFilesOutliveAListingFromAnotherThread) {
    oldSet(root());
    const auto listMeanwhile = [this] { std::thread([this] { list(root()); }).join(); };
    // A file still being written.
    {
        CStdioFile out(at(root() / "a"), CFile::modeCreate | CFile::modeWrite);
        out.WriteString("being written");
        listMeanwhile();
        EXPECT_NO_THROW(out.Close());
    }
    EXPECT_EQ(ReadFileBytes(root() / "a"), "being written");
    // Files closed into a set, not yet committed.
    PendingFiles pending;
    for (const char *name : {"a", "sub/b", "c"}) {
        CStdioFile out(at(root() / name), CFile::modeCreate | CFile::modeWrite);
        out.WriteString(name);
        out.Close(pending);
    }
    listMeanwhile();
    EXPECT_NO_THROW(pending.Commit());
    EXPECT_EQ(files(root()), (Snapshot{{"a", "a"}, {"sub/b", "sub/b"}, {"c", "c"}}));
}

TEST_F(SafeRecoveryTest, ARecoverysRenamesReachTheDiskBeforeItsHiddenFilesGo) {
    oldSet(root());
    ASSERT_TRUE(killedAt(
        1, false, [this] { commitSet(root()); }, true));
    EXPECT_EQ(RunInChild([&] {
                  std::vector<std::string> traced;
                  {
                      Faults faults;
                      faults.Trace();
                      list(root());
                      traced = faults.Traced();
                  }
                  // From the last rename into the folder to the first removal of a hidden
                  // file, the folder is synchronised.
                  const std::string folder = root().string();
                  long lastRename = -1, firstRemoval = -1, sync = -1;
                  for (long i = 0; i < static_cast<long>(traced.size()); ++i) {
                      const std::string &call = traced[static_cast<std::size_t>(i)];
                      if (call.rfind("rename " + folder + "/.~zt", 0) == 0)
                          lastRename = i;
                      else if (call.rfind("unlink " + folder + "/.~z", 0) == 0 && firstRemoval < 0)
                          firstRemoval = i;
                      else if (call == "fsync " + folder && lastRename >= 0 && sync < lastRename)
                          sync = i;
                  }
                  return lastRename >= 0 && firstRemoval > lastRename && sync > lastRename &&
                         sync < firstRemoval;
              }),
              0);
    nextRun(root());
    EXPECT_EQ(files(root()), kNew);
}

} // namespace
