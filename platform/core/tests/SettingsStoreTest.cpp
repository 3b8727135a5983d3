/*
 * Tests for SettingsStore, a file of named sections of name=value lines kept as UTF-8 text. The
 * fixture tests share one settings path under a fresh temporary folder: file() gives it to the
 * store and text() reads back its raw bytes. They cover defaults for a missing file, case-blind
 * names, escaping of values, refused writes, lenient reading of hand-edited files, deletion, and
 * failed writes. The last test checks that ConfigPath follows XDG_CONFIG_HOME.
 */
#include "platform/core/SettingsStore.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// The path sits two folders deep, so the first successful write must create both folders.
class SettingsStoreTest : public testsupport::TempFolderTest {
  protected:
    CString file() const { return path("sub/folder/settings.ini"); }
    std::string text() const { return get("sub/folder/settings.ini"); }
};

// Reads alone must not create anything: the folder "sub" is still absent after the two default
// lookups.
TEST_F(SettingsStoreTest, MissingFileGivesDefaultsAndTheFirstWriteCreatesItsFolders) {
    SettingsStore store(file());
    EXPECT_EQ(store.GetString("Window size", "Rect", "none"), "none");
    EXPECT_EQ(store.GetInt("Window size", "max", 7), 7);
    EXPECT_FALSE(exists("sub"));

    ASSERT_TRUE(store.WriteString("Window size", "Rect", "0010 0020 0800 0600"));
    ASSERT_TRUE(store.WriteInt("Window size", "icon", 0));
    ASSERT_TRUE(store.WriteInt("Window size", "max", -1));
    // The expected layout is the header, then one name=value line per name in the order written,
    // each ended by a bare "\n".
    EXPECT_EQ(text(), "[Window size]\nRect=0010 0020 0800 0600\nicon=0\nmax=-1\n");
    EXPECT_EQ(store.GetString("Window size", "Rect"), "0010 0020 0800 0600");
    EXPECT_EQ(store.GetInt("Window size", "max", 0), -1);
}

// The second write uses other capitals and must update the first entry rather than add one. The
// header and the name keep the spelling of the first write.
TEST_F(SettingsStoreTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    SettingsStore store(file());
    ASSERT_TRUE(
        store.WriteInt("Software\\VarniskTechnology\\Karnolit\\1.00.0000", "fFirstExecute", 1));
    ASSERT_TRUE(
        store.WriteInt("SOFTWARE\\varnisktechnology\\karnolit\\1.00.0000", "FFIRSTEXECUTE", 0));
    EXPECT_EQ(store.GetInt("software\\VarniskTechnology\\Karnolit\\1.00.0000", "ffirstexecute", 5),
              0);
    EXPECT_EQ(text(), "[Software\\VarniskTechnology\\Karnolit\\1.00.0000]\nfFirstExecute=0\n");
    // Double-byte names are compared byte for byte.
    ASSERT_TRUE(store.WriteString("表示", "値", "一"));
    EXPECT_EQ(store.GetString("表示", "値"), "一");
    // An unknown name with no default given comes back as the empty string.
    EXPECT_EQ(store.GetString("表示", "他"), "");
}

TEST_F(SettingsStoreTest, ValuesRoundTripWhateverTheyHold) {
    SettingsStore store(file());
    // These values hold blanks at both ends, extra '=', backslashes, line breaks, a bracketed line
    // and double-byte text, which a plain INI line could not hold unescaped.
    const CString values[] = {
        "", " padded ", "a=b=c", "C:\\data\\表\\", "two\nlines\r\n", "[not a section]", "ｷｬﾝｾﾙ～"};
    int i = 0;
    for (const CString &value : values) {
        CString name;
        name.Format("v%d", i++);
        ASSERT_TRUE(store.WriteString("s", name, value)) << ToUtf8(value);
    }
    // Another store on the same file reads what the first wrote.
    const SettingsStore reader(file());
    i = 0;
    for (const CString &value : values) {
        CString name;
        name.Format("v%d", i++);
        EXPECT_EQ(reader.GetString("s", name, "missing"), value) << ToUtf8(value);
    }
    // The file itself is UTF-8 text, one value a line.
    EXPECT_NE(text().find("v3=C:\\\\data\\\\\xe8\xa1\xa8\\\\\n"), std::string::npos);
    // Both "\n" and "\r\n" inside a value are stored as escape letters, so the file line ends only
    // at the real newline.
    EXPECT_NE(text().find("v4=two\\nlines\\r\\n\n"), std::string::npos);
}

TEST_F(SettingsStoreTest, RandomTextsComeBackExactlyFromTheProgramAndFromTheFile) {
    // Characters of every kind a value meets: ASCII with "\\" and line breaks, kana and kanji,
    // user-defined characters of the reserved row F9 and of F0, look-alikes cp932 lacks, emoji.
    const std::string utf8Pieces[] = {"a",
                                      "\\",
                                      "\n",
                                      "=",
                                      "\xE3\x81\x82",
                                      "\xE8\xA1\xA8",
                                      "\xEE\x9A\x9C",
                                      "\xEE\x9B\xA0\xEE\x9A\x9C",
                                      "\xEE\x9D\x97",
                                      "\xEE\x80\x80",
                                      "\xE3\x80\x9C",
                                      "\xF0\x9F\x98\x80",
                                      "\xEF\xBD\x9E",
                                      "\xC3\xA9"};
    // These are program-side values as cp932 bytes. Those at 75-91 are UTF-8 text as it could
    // appear in a hand-written file.
    const std::string cp932Pieces[] = {"a",        "\\",       "\r\n",     "\x82\xA0",
                                       "\x95\x5C", "\xF9\x40", "\xF9\x85", "\xF9\xC1",
                                       "\xF9\xA4", "\xF0\x40", "\x81\x60", "\xB1"};
    // A fixed seed keeps the 150 texts the same on every run, so a failure can be repeated.
    std::mt19937 random(45);
    const auto pick = [&random](const auto &pieces) {
        std::string text;
        // Each text joins 1 to 6 pieces: random() % 6 gives 0 to 5, and 1 is added.
        for (std::size_t n = 1 + random() % 6; n-- > 0;)
            text += pieces[random() % std::size(pieces)];
        return text;
    };
    constexpr int kTexts = 150;
    // Texts of the program are read back as they were written, by another run.
    std::vector<CString> values;
    for (int i = 0; i < kTexts; ++i) {
        values.emplace_back(pick(cp932Pieces));
        // A new store for every write means each write must first read what the earlier ones left
        // in the file.
        ASSERT_TRUE(SettingsStore(file()).WriteString("s", CString(std::to_string(i).c_str()),
                                                      values.back()));
    }
    const SettingsStore reader(file());
    for (int i = 0; i < kTexts; ++i)
        EXPECT_EQ(reader.GetString("s", CString(std::to_string(i).c_str())), values[i])
            << HexBytes(values[i].Bytes()).Bytes();
    // Texts someone wrote into the file stay as written when the program writes them back.
    std::string written = "[t]\n";
    for (int i = 0; i < kTexts; ++i) {
        std::string text = pick(utf8Pieces);
        // This escapes the text the way the store writes it. The step at += 2 skips the
        // two-character escape just inserted, so its own backslash is not escaped again: "a\"
        // becomes "a\\", not "a\\\\".
        for (std::size_t at = 0; (at = text.find_first_of("\\\n", at)) != std::string::npos;
             at += 2)
            text.replace(at, 1, text[at] == '\n' ? "\\n" : "\\\\");
        written += std::to_string(i) + "=" + text + "\n";
    }
    put(written, "sub/folder/settings.ini");
    SettingsStore store(file());
    for (int i = 0; i < kTexts; ++i) {
        const CString name(std::to_string(i).c_str());
        // Reading each value and writing it back unchanged must reproduce the hand-written file
        // byte for byte, emoji and private-use characters included.
        ASSERT_TRUE(store.WriteString("t", name, store.GetString("t", name)));
    }
    EXPECT_EQ(text(), written);
}

TEST_F(SettingsStoreTest, UnstorableNamesAndValuesAreRefusedAndLeaveTheFileAlone) {
    SettingsStore store(file());
    ASSERT_TRUE(store.WriteString("s", "kept", "1"));
    const std::string before = text();
    // Each refused call must return false and leave the file as it was. This covers empty section
    // or name, '=' in a name, a leading '[', a line break in a section, and a value ending in a
    // lone lead byte.
    EXPECT_FALSE(store.WriteString("", "n", "v"));
    EXPECT_FALSE(store.WriteString("s", "", "v"));
    EXPECT_FALSE(store.WriteString("s", "a=b", "v"));
    EXPECT_FALSE(store.WriteString("s", "[n", "v"));
    EXPECT_FALSE(store.WriteString("a\nb", "n", "v"));
    EXPECT_FALSE(store.WriteString("s", "n", CString("\x81", 1))); // a lead byte alone
    EXPECT_EQ(text(), before);
}

TEST_F(SettingsStoreTest, HandEditedFilesAreReadLeniently) {
    std::filesystem::create_directories(m_dir / "sub/folder");
    // Lines end in "\r\n", and the text mixes a line before any section, a comment, a line without
    // '=', an empty header, and a last line with no newline.
    put("stray=before any section\r\n"
        "; a comment\r\n"
        "[Window size]\r\n"
        "Rect=0010 0020 0800 0600\r\n"
        "no equals sign\r\n"
        "icon=x1\r\n"
        "max= 1 \r\n"
        "[]\r\n"
        "[Other]\r\n"
        "v=\xe8\xa1\xa8\\",
        "sub/folder/settings.ini");
    SettingsStore store(file());
    EXPECT_EQ(store.GetString("window SIZE", "rect"), "0010 0020 0800 0600");
    EXPECT_EQ(store.GetInt("Window size", "icon", 9), 9); // not a number
    EXPECT_EQ(store.GetInt("Window size", "max", 9), 1);  // blanks around a number are fine
    EXPECT_EQ(store.GetString("Other", "v"), "表\\");     // a lone trailing backslash stays
    // A line before the first header belongs to no section, not even one named "".
    EXPECT_EQ(store.GetString("", "stray", "none"), "none");
}

TEST_F(SettingsStoreTest, DeletingValuesAndEmptiedSections) {
    SettingsStore store(file());
    // Deleting a value that was never there still reports success.
    EXPECT_TRUE(store.DeleteValue("s", "n")); // nothing there
    ASSERT_TRUE(store.WriteString("a", "x", "1"));
    ASSERT_TRUE(store.WriteString("b", "y", "2"));
    ASSERT_TRUE(store.WriteString("b", "z", "3"));
    EXPECT_TRUE(store.DeleteValue("B", "Y"));
    // Sections are separated by one blank line. Here the remaining "z" keeps section b.
    EXPECT_EQ(text(), "[a]\nx=1\n\n[b]\nz=3\n");
    EXPECT_TRUE(store.DeleteValue("a", "x"));
    // Once its last value is gone, section a goes too, with the blank line that followed it.
    EXPECT_EQ(text(), "[b]\nz=3\n");
    EXPECT_EQ(store.GetString("a", "x", "gone"), "gone");
}

TEST_F(SettingsStoreTest, AFileThatCannotBeWrittenAnswersFalse) {
    // The "file" is a folder: it cannot be written and no temporary file is left.
    std::filesystem::create_directories(m_dir / "sub/folder/settings.ini/inner");
    SettingsStore store(file());
    EXPECT_FALSE(store.WriteString("s", "n", "v"));
    // The folder holds only the settings.ini directory, so the failed write left no temporary file
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "sub/folder"), {}), 1);

    // A full disk keeps the file as it was.
    std::filesystem::remove_all(m_dir / "sub/folder/settings.ini");
    ASSERT_TRUE(store.WriteString("s", "n", "v"));
    {
        // While the limit is in scope, writing stands in for a full disk. The store must answer
        // false and keep the earlier contents whole.
        testsupport::FileSizeLimit limit(5);
        EXPECT_FALSE(store.WriteString("s", "n", "w"));
    }
    EXPECT_EQ(text(), "[s]\nn=v\n");
}

TEST(SettingsStoreConfigPathTest, FollowsXdgConfigHome) {
    // The variable is saved here and restored at the end, so later tests in the same process see
    // it unchanged.
    const char *saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(SettingsStore::ConfigPath("zentrova", "profile.ini"),
              "/tmp/xdg/zentrova/profile.ini");
    // A relative or empty value is not a config folder: the home folder's .config is.
    const CString home = FromUtf8(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "");
    for (const char *value : {"relative/xdg", ""}) {
        ::setenv("XDG_CONFIG_HOME", value, 1);
        const CString path = SettingsStore::ConfigPath("zentrova", "profile.ini");
        const CString tail("/.config/zentrova/profile.ini");
        EXPECT_EQ(path.Right(tail.GetLength()), tail) << ToUtf8(path);
        // The prefix can only be checked when HOME is set.
        if (!home.IsEmpty()) {
            EXPECT_EQ(path.Left(home.GetLength()), home);
        }
    }
    if (saved != nullptr)
        ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
