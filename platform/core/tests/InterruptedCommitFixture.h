// The fixture of the tests of commits cut short: a set of files in three folders, a child
// process that commits it and is killed at a chosen call, and the next run of the program.
#pragma once

#include "platform/core/CFile.h"
#include "platform/core/CFileFind.h"
#include "platform/core/CStdioFile.h"
#include "platform/core/CommitRecord.h"
#include "platform/core/FileReplacement.h"
#include "platform/core/PendingFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FuseVolume.h"
#include "tests/support/SystemCallFaults.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace commitfixture {

namespace fs = std::filesystem;

using Faults = testsupport::SystemCallFaults;
using Snapshot = std::map<std::string, std::string>;
using testsupport::ReadFileBytes;
using testsupport::RunInChild;
using testsupport::WriteFileBytes;

inline const char *const kRecord = CommitRecord::FILE_NAME;
inline constexpr int kKilled = 128 + SIGKILL;

inline CString at(const fs::path &file) { return FromUtf8(file.string()); }

// Two old files in two folders and two new names, one in a folder the commit makes, all under
// root; the new files hold prefix and their name.
inline void commitSet(const fs::path &root, const std::string &prefix = "new ") {
    PendingFiles pending;
    pending.CreateFolder(at(root / "made"));
    for (const char *name : {"a", "sub/b", "c", "made/d"}) {
        const bool fresh = name[0] == 'c' || name[0] == 'm';
        CStdioFile file(at(root / name), CFile::modeCreate | CFile::modeWrite |
                                             (fresh ? UINT(CFile::modeNoReplace) : 0u));
        file.WriteString((prefix + name).c_str());
        file.Close(pending);
    }
    pending.Commit();
}

inline const Snapshot kOld{{"a", "old a"}, {"sub/b", "old b"}};
inline const Snapshot kNew{
    {"a", "new a"}, {"sub/b", "new sub/b"}, {"c", "new c"}, {"made/d", "new made/d"}};

// What a run does with a folder: writes a file into it, lists it, or reads a file of it.
inline bool writeInto(const fs::path &folder) {
    if (!fs::is_directory(folder))
        return true;
    try {
        CFile next(at(folder / "next"), CFile::modeCreate | CFile::modeWrite);
        next.Close();
    } catch (const CFileException &) {
        // A folder the commit made goes when the commit is undone.
        return !fs::exists(folder);
    }
    return fs::remove(folder / "next");
}

inline bool list(const fs::path &folder) {
    CFileFind find;
    find.FindFile(at(folder / "*.*"));
    return true;
}

// The bytes of a file as the program reads it; "" when it may not.
inline std::string readBack(const fs::path &file, CFileException *refusal = nullptr) {
    CFile in;
    CFileException error;
    if (!in.Open(at(file), CFile::modeRead, &error)) {
        if (refusal)
            *refusal = error;
        return "";
    }
    std::string bytes(static_cast<std::size_t>(in.GetLength()), '\0');
    in.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

class InterruptedCommitTest : public testsupport::TempFolderTest {
  protected:
    fs::path root() const { return m_dir / "set"; }

    // Emptied, not removed: it may be where a volume is mounted.
    static void oldSet(const fs::path &root) {
        fs::create_directories(root);
        for (const auto &entry : fs::directory_iterator(root))
            fs::remove_all(entry.path());
        fs::create_directories(root / "sub");
        WriteFileBytes(root / "a", "old a");
        WriteFileBytes(root / "sub/b", "old b");
    }
    // Runs commit in a child killed at its nth counted call, or at the nth rename; whether it
    // was killed.
    static bool killedAt(long nth, bool likeFuseFat, const std::function<void()> &commit,
                         bool atRename = false) {
        const int end = RunInChild([&] {
            Faults faults;
            if (likeFuseFat)
                faults.LikeFuseFat();
            if (atRename)
                faults.FailAt(Faults::Rename, static_cast<int>(nth), 0,
                              [] { ::kill(::getpid(), SIGKILL); });
            else
                faults.KillAt(nth);
            commit();
            return true;
        });
        EXPECT_TRUE(end == 0 || end == kKilled) << end;
        return end == kKilled;
    }
    // The next run of the program: a process of its own that writes into, or lists, each folder.
    static void nextRun(const fs::path &root, bool listOnly = false) {
        EXPECT_EQ(RunInChild([&] {
                      bool done = true;
                      for (const char *folder : {"", "sub", "made"})
                          done =
                              (listOnly ? list(root / folder) : writeInto(root / folder)) && done;
                      return done;
                  }),
                  0);
    }
    // Every file under root, hidden ones and records included; one too large to read by its
    // size.
    static Snapshot files(const fs::path &root) {
        Snapshot found;
        for (const auto &entry : fs::recursive_directory_iterator(root)) {
            const std::string name = entry.path().lexically_relative(root).string();
            if (entry.is_symlink() || !entry.is_directory())
                found[name] = entry.is_regular_file() && entry.file_size() > (1 << 20)
                                  ? std::to_string(entry.file_size()) + " bytes"
                                  : ReadFileBytes(entry.path());
        }
        return found;
    }
    // The files under root but those of a commit that stay beside it.
    static Snapshot visible(const fs::path &root) {
        Snapshot found = files(root);
        std::erase_if(found, [](const auto &entry) {
            const std::string name = fs::path(entry.first).filename().string();
            return name == kRecord || FileReplacement::HiddenKind(name) != 0;
        });
        return found;
    }
    // The hidden file under folder holding bytes.
    static fs::path hiddenHolding(const fs::path &folder, const std::string &bytes) {
        for (const auto &entry : fs::directory_iterator(folder))
            if (FileReplacement::HiddenKind(entry.path().filename().string()) != 0 &&
                ReadFileBytes(entry.path()) == bytes)
                return entry.path();
        return {};
    }
};

// Runs action as a colleague, user 2002 of the shared group 3000.
inline int asColleague(const std::function<bool()> &action) {
    testsupport::ChildOptions colleague;
    colleague.otherUser = true;
    colleague.uid = 2002;
    colleague.gid = 3000;
    colleague.groups = {3000};
    return RunInChild(action, colleague);
}

// The files of the set on a stick: three files in one folder.
inline void commitOnStick(const fs::path &root, const std::string &prefix) {
    PendingFiles pending;
    for (const char *name : {"x.edx", "y.edx", "z.edx"}) {
        CStdioFile file(at(root / name), CFile::modeCreate | CFile::modeWrite);
        file.WriteString((prefix + name).c_str());
        file.Close(pending);
    }
    pending.Commit();
}

inline Snapshot stickSet(const std::string &prefix) {
    return {{"x.edx", prefix + "x.edx"}, {"y.edx", prefix + "y.edx"}, {"z.edx", prefix + "z.edx"}};
}

} // namespace commitfixture
