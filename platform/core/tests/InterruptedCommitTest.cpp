// A commit of several files cut short by a kill is finished or undone by the next run that uses
// its folders, from what the disk holds; a record that run may not act on stays, and the files
// it names are not read meanwhile.
#include "platform/core/tests/InterruptedCommitFixture.h"

#include <poll.h>
#include <sys/mount.h>

namespace {

using namespace commitfixture;

TEST_F(InterruptedCommitTest, AKillAtAnyCallLeavesEverySetWholeAfterTheNextRun) {
    struct Case {
        const char *what;
        bool likeFuseFat; // no rename without replacing, no links
        bool moved;       // the folders are reached by another path afterwards
        bool listOnly;    // the next run only lists the folders
        bool alone;       // one new name, claimed on a stick
    };
    const Case cases[] = {
        {"three folders", false, false, false, false},
        {"a stick without links", true, false, false, false},
        {"the folders moved before the next run", false, true, false, false},
        {"the next run only lists them", true, false, true, false},
        {"one new name claimed on a stick", true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Snapshot fresh =
            c.alone ? Snapshot{{"a", "old a"}, {"sub/b", "old b"}, {"c", "new c"}} : kNew;
        const auto commit = [&] {
            if (!c.alone)
                return commitSet(root());
            CStdioFile file(at(root() / "c"),
                            CFile::modeCreate | CFile::modeWrite | CFile::modeNoReplace);
            file.WriteString("new c");
            file.Close();
        };
        long nth = 1;
        for (;; ++nth) {
            SCOPED_TRACE(nth);
            ASSERT_LT(nth, 1000) << "the commit never ends";
            oldSet(root());
            const bool killed = killedAt(nth, c.likeFuseFat, commit);
            fs::path now = root();
            if (c.moved) {
                now = m_dir / "moved";
                fs::remove_all(now);
                fs::rename(root(), now);
            }
            nextRun(now, c.listOnly);
            const Snapshot after = files(now);
            if (!killed) {
                EXPECT_EQ(after, fresh);
                break;
            }
            ASSERT_TRUE(after == kOld || after == fresh) << ::testing::PrintToString(after);
        }
        // Every step was tried: the writing, the backups, the records, the renames.
        EXPECT_GT(nth, c.alone ? 10 : 40);
    }
}

TEST_F(InterruptedCommitTest, ASetIsFinishedOrRefusedByWhatTheDiskHolds) {
    struct Case {
        const char *what;
        std::function<void(const fs::path &)> meanwhile; // done between the kill and the next run
        Snapshot after; // what the next run leaves, commits' own files aside
        // Where the record stays: the words of the refusal to read c, and what the files are
        // once the user removes the record, as the refusal says.
        const char *refusal = nullptr;
        Snapshot asTheyStand = {};
        bool likeFuseFat = false;
        int killedAtRename = 2;
    };
    const fs::path outside = m_dir / "outside";
    const auto lose = [](const fs::path &root) { fs::remove(hiddenHolding(root, "new c")); };
    const Snapshot restNew{{"a", "new a"}, {"sub/b", "new sub/b"}, {"made/d", "new made/d"}};
    const Case cases[] = {
        {"nothing", [](const fs::path &) {}, kNew},
        // The set is committed and cannot be finished: nothing goes back.
        {"a new file lost", lose, restNew, "cの新しい内容", restNew},
        // Cut short where a power cut left it on a disk that keeps no order: never put in place.
        {"a new file damaged",
         [](const fs::path &root) {
             ASSERT_EQ(::truncate(hiddenHolding(root, "new c").c_str(), 2), 0);
         },
         restNew, "cの新しい内容", restNew},
        // Its name claimed on a stick without links: the claim goes.
        {"a new file lost after its name was claimed", lose, restNew, "cの新しい内容", restNew,
         true, 3},
        {"a file saved by another program since",
         [](const fs::path &root) { WriteFileBytes(root / "a", "other"); },
         {{"a", "other"}, {"sub/b", "new sub/b"}, {"made/d", "new made/d"}},
         "aがその後で他で保存された",
         {{"a", "other"}, {"sub/b", "new sub/b"}, {"made/d", "new made/d"}}},
        {"a file made a link to another folder",
         [&](const fs::path &root) {
             fs::remove(root / "a");
             fs::create_symlink(outside, root / "a");
         },
         {{"a", "kept"}, {"sub/b", "new sub/b"}, {"made/d", "new made/d"}},
         "aがその後で他で保存された",
         {{"a", "kept"}, {"sub/b", "new sub/b"}, {"made/d", "new made/d"}}},
        {"a record of another machine on a local disk",
         [](const fs::path &root) {
             CommitRecord record;
             ASSERT_EQ(CommitRecord::Parse(ReadFileBytes(root / kRecord), record),
                       CommitRecord::Reading::Whole);
             record.writer.machine = "0123456789abcdef0123456789abcdef";
             record.writer.boot = "0123456789abcdef0123456789abcdef";
             WriteFileBytes(root / kRecord, record.Bytes());
         },
         kNew},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        oldSet(root());
        WriteFileBytes(outside, "kept");
        ASSERT_TRUE(killedAt(
            c.killedAtRename, c.likeFuseFat, [this] { commitSet(root()); }, true));
        ASSERT_EQ(ReadFileBytes(root() / "a"), "new a");
        c.meanwhile(root());
        nextRun(root());
        EXPECT_EQ(visible(root()), c.after);
        EXPECT_EQ(ReadFileBytes(outside), "kept");
        EXPECT_EQ(fs::exists(fs::symlink_status(root() / kRecord)), c.refusal != nullptr);
        if (c.refusal == nullptr) {
            EXPECT_EQ(files(root()), visible(root())) << "hidden files left";
            continue;
        }
        // The file not yet in place is refused, with what stands in the way and the way out.
        CFileException refusal;
        EXPECT_EQ(readBack(root() / "c", &refusal), "");
        EXPECT_EQ(refusal.m_nInterruptedSave, CFileException::interruptedMember);
        const CString message = refusal.GetErrorMessage();
        EXPECT_GE(message.Find(CString(c.refusal)), 0) << message.Bytes();
        EXPECT_GE(message.Find(at(root() / kRecord) + "を削除"), 0) << message.Bytes();
        fs::remove(root() / kRecord);
        nextRun(root());
        EXPECT_EQ(files(root()), c.asTheyStand);
    }
}

TEST_F(InterruptedCommitTest, AFileWrittenTwiceInASetIsFinishedAsLastWritten) {
    oldSet(root());
    ASSERT_TRUE(killedAt(
        2, false,
        [this] {
            PendingFiles pending;
            for (const char *text : {"first a", "second a"}) {
                CStdioFile file(at(root() / "a"), CFile::modeCreate | CFile::modeWrite);
                file.WriteString(text);
                file.Close(pending);
            }
            CStdioFile file(at(root() / "sub/b"), CFile::modeCreate | CFile::modeWrite);
            file.WriteString("new b");
            file.Close(pending);
            pending.Commit();
        },
        true));
    nextRun(root());
    EXPECT_EQ(files(root()), (Snapshot{{"a", "second a"}, {"sub/b", "new b"}}));
}

TEST_F(InterruptedCommitTest, ALiveWriterIsKnownByItsLockAlsoFromAnotherPidNamespace) {
    if (!testsupport::MayUseNamespaces())
        GTEST_SKIP() << "PID namespaces take root";
    testsupport::ChildOptions elsewhere;
    elsewhere.ownPidNamespace = true;
    const auto listing = [&] { EXPECT_EQ(RunInChild([&] { return list(root()); }, elsewhere), 0); };
    // A save still being written, listed and written beside from there.
    oldSet(root());
    {
        CStdioFile slow(at(root() / "a"), CFile::modeCreate | CFile::modeWrite);
        slow.WriteString("slow a");
        listing();
        EXPECT_EQ(RunInChild([&] { return writeInto(root()); }, elsewhere), 0);
        EXPECT_NO_THROW(slow.Close());
    }
    EXPECT_EQ(ReadFileBytes(root() / "a"), "slow a");

    // A commit half way, listed from there; and read from there, which waits for its end.
    oldSet(root());
    std::unique_ptr<testsupport::Child> reader;
    {
        Faults faults;
        faults.FailAt(Faults::Rename, 2, 0, [&] {
            listing();
            reader = std::make_unique<testsupport::Child>(
                [&] {
                    return readBack(root() / "a") == "new a" &&
                           readBack(root() / "sub/b") == "new sub/b";
                },
                elsewhere);
        });
        EXPECT_NO_THROW(commitSet(root()));
    }
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Wait(), 0) << "the reader saw the set half way";
    EXPECT_EQ(files(root()), kNew);
}

TEST_F(InterruptedCommitTest, AnotherUsersRecordIsNeitherObeyedNorRemoved) {
    if (!testsupport::MayUseNamespaces())
        GTEST_SKIP() << "acting as another user takes root";
    // A folder the group shares; the thesis in it, and another outside it, are this user's.
    const fs::path shared = m_dir / "shared";
    const fs::path own = m_dir / "own";
    // A record of the colleague's that would put planted contents over the file named.
    const auto plant = [&](const std::string &target, const std::string &bytes) {
        return asColleague([&] {
            const std::string temporary = FileReplacement::HiddenName('t', target);
            WriteFileBytes(shared / temporary, "planted");
            CommitRecord record;
            record.setId = std::string(32, 'a');
            record.written = FileReplacement::Now() - 2 * FileReplacement::ABANDONED_AFTER;
            CommitRecord::Entry entry;
            entry.target = target;
            entry.temporary = temporary;
            entry.fresh = ContentDigest::OfBytes("planted");
            record.entries.push_back(entry);
            WriteFileBytes(shared / kRecord, bytes.empty() ? record.Bytes() : bytes);
            return true;
        });
    };
    struct Case {
        const char *what;
        std::function<int()> leave; // what the colleague leaves in the shared folder
        bool thesisRefused;         // its record names the thesis
    };
    const Case cases[] = {
        {"a record naming the thesis", [&] { return plant("thesis.sim", ""); }, true},
        {"a record naming a file of another folder", [&] { return plant("../own/thesis.sim", ""); },
         false},
        {"a record naming a link to another folder",
         [&] {
             fs::create_symlink(own / "thesis.sim", shared / "link.sim");
             return plant("link.sim", "");
         },
         false},
        // Its files cannot be known: the one its hidden file belongs to is held.
        {"a record larger than memory",
         [&] {
             return plant("thesis.sim", "") == 0 &&
                            ::truncate((shared / kRecord).c_str(), off_t{1} << 40) == 0
                        ? 0
                        : 1;
         },
         true},
        {"a save of the colleague's cut short",
         [&] {
             return asColleague([&] {
                 killedAt(
                     2, false, [&] { commitSet(shared); }, true);
                 return true;
             });
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(shared);
        fs::remove_all(own);
        fs::create_directories(own);
        oldSet(shared);
        ASSERT_EQ(::chown(shared.c_str(), 0, 3000), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
        for (const char *name : {"sub", "a", "sub/b"})
            ASSERT_EQ(::chmod((shared / name).c_str(), 0777), 0);
        WriteFileBytes(shared / "thesis.sim", "thesis");
        WriteFileBytes(own / "thesis.sim", "own thesis");
        ASSERT_EQ(c.leave(), 0);
        const Snapshot left = files(shared);

        // This user's listing and save in the shared folder leave every file of the colleague.
        EXPECT_TRUE(list(shared));
        EXPECT_TRUE(writeInto(shared));
        EXPECT_EQ(files(shared), left);
        EXPECT_EQ(ReadFileBytes(own / "thesis.sim"), "own thesis");
        CFileException refusal;
        EXPECT_EQ(readBack(shared / "thesis.sim", &refusal), c.thesisRefused ? "" : "thesis");
        if (c.thesisRefused) {
            EXPECT_GE(refusal.GetErrorMessage().Find(CString("この保存は利用者")), 0);
        }
    }
    // The colleague's own next run finishes the colleague's set.
    EXPECT_EQ(asColleague([&] {
                  nextRun(shared);
                  return true;
              }),
              0);
    EXPECT_EQ(visible(shared), (Snapshot{{"a", "new a"},
                                         {"sub/b", "new sub/b"},
                                         {"c", "new c"},
                                         {"made/d", "new made/d"},
                                         {"thesis.sim", "thesis"}}));
}

TEST_F(InterruptedCommitTest, AReaderWhoCannotFinishASetIsRefusedItsFiles) {
    if (!testsupport::MayUseNamespaces())
        GTEST_SKIP() << "read-only mounts and other users take root";
    const fs::path view = m_dir / "view";
    struct Case {
        const char *what;
        std::function<int(const std::function<bool()> &)> reader;
        fs::path folder; // as the reader reaches the set
    };
    const Case cases[] = {
        {"through a read-only mount", [](const auto &action) { return RunInChild(action); }, view},
        {"as a colleague who may only read", asColleague, root()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        oldSet(root());
        ASSERT_TRUE(killedAt(
            2, false, [this] { commitSet(root()); }, true));
        fs::create_directories(view);
        ASSERT_EQ(::mount(root().c_str(), view.c_str(), nullptr, MS_BIND, nullptr), 0);
        ASSERT_EQ(
            ::mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
        // Half new: a is, c is not yet. Neither is read; the folder is still listed.
        EXPECT_EQ(c.reader([&] {
            CFileException refusal;
            return list(c.folder) && readBack(c.folder / "a", &refusal).empty() &&
                   refusal.m_nInterruptedSave == CFileException::interruptedMember &&
                   refusal.GetErrorMessage().Find(at(c.folder)) >= 0;
        }),
                  0);
        // The next run that may write finishes it, and it reads whole.
        nextRun(root());
        EXPECT_EQ(c.reader([&] {
            return readBack(c.folder / "a") == "new a" && readBack(c.folder / "c") == "new c";
        }),
                  0);
        ASSERT_EQ(::umount2(view.c_str(), MNT_DETACH), 0);
    }
}

TEST_F(InterruptedCommitTest, TwoRecoveriesOrTwoCommitsAtOnceLeaveOneWholeSet) {
    // A run that stops at its first rename until the other has started.
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    const auto slowFirst = [&](const std::function<void()> &work) {
        return [&, work] {
            Faults faults;
            for (int nth = 1; nth <= 4; ++nth)
                faults.FailAt(Faults::Rename, nth, 0, [&, nth] {
                    if (nth == 1)
                        (void)!::write(pipes[1], "x", 1);
                    ::usleep(100000);
                });
            work();
            return true;
        };
    };
    const auto afterIt = [&](const std::function<void()> &work) {
        return [&, work] {
            // At most half a minute, should the first never get there.
            pollfd ready{pipes[0], POLLIN, 0};
            char c = 0;
            if (::poll(&ready, 1, 30000) != 1 || ::read(pipes[0], &c, 1) != 1)
                return false;
            work();
            return true;
        };
    };
    // Two runs that find the same set cut short.
    oldSet(root());
    ASSERT_TRUE(killedAt(
        2, false, [this] { commitSet(root()); }, true));
    {
        testsupport::Child first(slowFirst([this] { writeInto(root()); }));
        testsupport::Child second(afterIt([this] { list(root()); }));
        EXPECT_EQ(first.Wait(), 0);
        EXPECT_EQ(second.Wait(), 0);
    }
    nextRun(root());
    EXPECT_EQ(files(root()), kNew);
    // Two runs that commit the same set: the second waits for the first.
    oldSet(root());
    {
        testsupport::Child first(slowFirst([this] { commitSet(root(), "first "); }));
        testsupport::Child second(afterIt([this] { commitSet(root(), "second "); }));
        EXPECT_EQ(first.Wait(), 0);
        EXPECT_EQ(second.Wait(), 0);
    }
    nextRun(root());
    EXPECT_EQ(files(root()), (Snapshot{{"a", "second a"},
                                       {"sub/b", "second sub/b"},
                                       {"c", "second c"},
                                       {"made/d", "second made/d"}}));
    ::close(pipes[0]);
    ::close(pipes[1]);
}

TEST_F(InterruptedCommitTest, TheRecordsAndTheirRemovalReachTheDiskAroundTheRenames) {
    oldSet(root());
    std::vector<std::string> traced;
    {
        Faults faults;
        faults.Trace();
        commitSet(root());
        traced = faults.Traced();
    }
    const auto isRename = [](const std::string &call) { return call.rfind("rename ", 0) == 0; };
    const long firstRename = std::find_if(traced.begin(), traced.end(), isRename) - traced.begin();
    const long lastRename =
        traced.rend() - std::find_if(traced.rbegin(), traced.rend(), isRename) - 1;
    // Where a call is traced after from and before to; -1 when it is not.
    const auto between = [&](const std::string &call, long from, long to) {
        for (long i = from + 1; i < to && i < static_cast<long>(traced.size()); ++i)
            if (traced[static_cast<std::size_t>(i)] == call)
                return i;
        return -1L;
    };
    const long end = static_cast<long>(traced.size());
    for (const fs::path &folder : {root(), root() / "sub", root() / "made"}) {
        SCOPED_TRACE(folder.string());
        const std::string record = (folder / kRecord).string();
        const std::string sync = "fsync " + folder.string();
        // The record on the disk, then the folder with its name and the temporaries' names,
        // and only then the renames.
        const long recordSynced = between("fsync " + record, -1, firstRename);
        EXPECT_GE(recordSynced, 0);
        EXPECT_GE(between(sync, recordSynced, firstRename), 0);
        // The names put in place reach the disk before the record goes; its removal, and the
        // backups', reach it too.
        const long removed = between("unlink " + record, lastRename, end);
        EXPECT_GE(between(sync, lastRename, removed), 0);
        long lastRemoval = removed;
        for (long i = removed + 1; i < end; ++i)
            if (traced[static_cast<std::size_t>(i)].rfind("unlink " + folder.string() + "/.~zb",
                                                          0) == 0)
                lastRemoval = i;
        EXPECT_GE(between(sync, lastRemoval, end), 0);
    }
    // The first folder's record is on the disk before every other's, and says the set is
    // committed once they are; the others' records go, and that reaches the disk, before it goes.
    const std::string home = "fsync " + (root() / kRecord).string();
    const long homeWritten = between(home, -1, firstRename);
    long homeMarked = homeWritten;
    for (long i = homeWritten + 1; i < firstRename; ++i)
        if (traced[static_cast<std::size_t>(i)] == home)
            homeMarked = i;
    const long homeRemoved = between("unlink " + (root() / kRecord).string(), lastRename, end);
    for (const fs::path &folder : {root() / "sub", root() / "made"}) {
        SCOPED_TRACE(folder.string());
        const long written = between("fsync " + (folder / kRecord).string(), -1, firstRename);
        EXPECT_GT(written, homeWritten);
        EXPECT_LT(written, homeMarked);
        const long removed = between("unlink " + (folder / kRecord).string(), lastRename, end);
        EXPECT_GE(between("fsync " + folder.string(), removed, homeRemoved), 0);
    }
    EXPECT_EQ(files(root()), kNew);
}

class StickCrashTest : public InterruptedCommitTest,
                       public ::testing::WithParamInterface<testsupport::FuseVolume::Kind> {};

TEST_P(StickCrashTest, NewFilesAreKnownByTheirContentsWhereverTheStickComesBack) {
    testsupport::FuseVolume stick(m_dir, GetParam());
    if (!stick.ready)
        GTEST_SKIP() << stick.reason;
    struct Case {
        const char *what;
        bool slowRenames; // more than two seconds after the files were written
        bool sameSize;    // over a run of the same sizes a moment before
        bool elsewhere;   // the stick comes back at another mount point
    };
    const Case cases[] = {
        {"renames that come late", true, false, false},
        {"a rerun of the same sizes", false, true, false},
        {"a stick mounted elsewhere", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &entry : fs::directory_iterator(stick.root()))
            fs::remove_all(entry.path());
        commitOnStick(stick.root(), c.sameSize ? "RUNA " : "OLD! ");
        const int end = RunInChild([&] {
            Faults faults;
            faults.FailAt(Faults::Rename, 1, 0, [&] {
                if (c.slowRenames)
                    ::sleep(3);
            });
            faults.FailAt(Faults::Rename, 2, 0, [] { ::kill(::getpid(), SIGKILL); });
            commitOnStick(stick.root(), "RUNB ");
            return true;
        });
        ASSERT_EQ(end, kKilled);
        if (c.elsewhere) {
            ASSERT_TRUE(stick.MountAgainAt("LABEL1"));
        }
        EXPECT_EQ(RunInChild([&] { return writeInto(stick.root()); }), 0);
        EXPECT_EQ(files(stick.root()), stickSet("RUNB "));
    }
}

TEST_P(StickCrashTest, ARecordCutShortByAPowerCutRefusesTheSticksFilesUntilCleared) {
    testsupport::FuseVolume stick(m_dir, GetParam());
    if (!stick.ready)
        GTEST_SKIP() << stick.reason;
    commitOnStick(stick.root(), "OLD! ");
    ASSERT_EQ(RunInChild([&] {
                  Faults faults;
                  faults.FailAt(Faults::Rename, 2, 0, [] { ::kill(::getpid(), SIGKILL); });
                  commitOnStick(stick.root(), "RUNB ");
                  return true;
              }),
              kKilled);
    // As a power cut leaves it on a disk that did not keep the order of its writes: the
    // record's end lost, of a boot that is gone, while a rename reached the disk.
    CommitRecord record;
    ASSERT_EQ(CommitRecord::Parse(ReadFileBytes(stick.root() / kRecord), record),
              CommitRecord::Reading::Whole);
    record.writer.boot = "0123456789abcdef0123456789abcdef";
    const std::string bytes = record.Bytes();
    WriteFileBytes(stick.root() / kRecord, bytes.substr(0, bytes.size() * 2 / 3));
    const Snapshot mixed = files(stick.root());
    EXPECT_EQ(RunInChild([&] {
                  CFileException refusal;
                  list(stick.root());
                  return readBack(stick.root() / "z.edx", &refusal).empty() &&
                         refusal.GetErrorMessage().Find(
                             ((stick.root() / kRecord).string() + "を削除").c_str()) >= 0;
              }),
              0);
    EXPECT_EQ(files(stick.root()), mixed);
    // Cleared as the message says: the files as they stand.
    fs::remove(stick.root() / kRecord);
    EXPECT_EQ(RunInChild([&] { return writeInto(stick.root()); }), 0);
    EXPECT_EQ(
        files(stick.root()),
        (Snapshot{{"x.edx", "RUNB x.edx"}, {"y.edx", "OLD! y.edx"}, {"z.edx", "OLD! z.edx"}}));
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickCrashTest,
                         ::testing::Values(testsupport::FuseVolume::Fat,
                                           testsupport::FuseVolume::ExFat),
                         [](const auto &info) {
                             return info.param == testsupport::FuseVolume::Fat ? "Fat" : "ExFat";
                         });

TEST_F(InterruptedCommitTest, AnotherMachinesSetOnAShareWaitsUntilItIsADayOld) {
    testsupport::FuseVolume share(m_dir, testsupport::FuseVolume::Share);
    if (!share.ready)
        GTEST_SKIP() << share.reason;
    struct Case {
        const char *what;
        fs::path folder;
        bool dayOld;
        bool left; // the record and the other machine's hidden file stay
    };
    const Case cases[] = {
        {"on a share", share.root(), false, true},
        {"on a share, a day old", share.root(), true, false},
        {"on a local disk", root(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        oldSet(c.folder);
        ASSERT_TRUE(killedAt(
            2, false, [&] { commitSet(c.folder); }, true));
        // As another machine left them: its record, and a file it was still writing.
        CommitRecord record;
        ASSERT_EQ(CommitRecord::Parse(ReadFileBytes(c.folder / kRecord), record),
                  CommitRecord::Reading::Whole);
        record.writer.machine = "another machine";
        record.writer.boot = "0123456789abcdef0123456789abcdef";
        record.writer.host = "field-laptop";
        WriteFileBytes(c.folder / kRecord, record.Bytes());
        const fs::path unfinished = c.folder / ".~zt00000000writingit0";
        WriteFileBytes(unfinished, "being written");
        // As the share stamped them when they were last written.
        if (c.dayOld) {
            const struct timespec times[2] = {{::time(nullptr) - 2 * 86400, 0},
                                              {::time(nullptr) - 2 * 86400, 0}};
            for (const fs::path &file : {c.folder / kRecord, unfinished})
                ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        }
        CFileException refusal;
        const std::string read = readBack(c.folder / "a", &refusal);
        list(c.folder);
        EXPECT_EQ(fs::exists(c.folder / kRecord), c.left);
        EXPECT_EQ(fs::exists(unfinished), c.left);
        if (c.left) {
            EXPECT_EQ(read, "");
            EXPECT_GE(refusal.GetErrorMessage().Find(CString("field-laptop")), 0);
            continue;
        }
        EXPECT_EQ(read, "new a");
        nextRun(c.folder);
        EXPECT_EQ(files(c.folder), kNew);
    }
}

} // namespace
