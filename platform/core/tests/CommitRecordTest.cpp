// The record of a commit is read back whole, told cut short where its writer stopped, and
// refused for anything a writer of ours never writes.
#include "platform/core/CommitRecord.h"

#include "platform/core/FileReplacement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Reading = CommitRecord::Reading;

// Builds an entry that replaces an existing target. Its temporary and backup take the hidden names
// of kinds 't' and 'b', and fresh is the digest of "new " plus the target, so no two targets share
// a digest.
CommitRecord::Entry entry(const std::string &target) {
    CommitRecord::Entry e;
    e.target = target;
    e.temporary = FileReplacement::HiddenName('t', target);
    e.backup = FileReplacement::HiddenName('b', target);
    e.oldFile = true;
    e.fresh = ContentDigest::OfBytes("new " + target);
    return e;
}

// A home's record of a set of three folders, two files in it.
CommitRecord homeRecord() {
    CommitRecord record;
    record.setId = std::string(32, '5');
    record.folderCount = 3;
    record.writer.machine = "3d1219c7c4c5404aaa1f6d2a48adfda4";
    record.writer.boot = "0f3c2a9e5b7d41c8a6e2d4f1b3c5a7e9";
    record.writer.pidNamespace = 4026531836;
    record.writer.pid = 48213;
    record.writer.start = 912837;
    record.writer.uid = 1000;
    record.writer.user = "sato";
    record.writer.host = "field-laptop";
    record.written = 1797136451027377790;
    record.committed = true;
    // Two other folders of the set. folderCount of 3 covers the home and these two; the damaged
    // case that lowers it to 2 shows the count must take them in.
    record.others = {{"5339", "/media/stick/edx/5339", 2065, 131},
                     {"../logs", "/media/stick/logs", 2065, 12}};
    record.entries = {entry("5339.edx"), entry("5340.edx")};
    // The second entry is a new file: it keeps nothing, so it has no backup, is flagged noReplace
    // and has no old file.
    record.entries[1].backup.clear();
    record.entries[1].noReplace = true;
    record.entries[1].oldFile = false;
    // Only the first entry records the digest of the bytes it replaces.
    record.entries[0].oldKnown = true;
    record.entries[0].old = ContentDigest::OfBytes("old 5339.edx");
    return record;
}

// Bytes with the length and checksum made right again, as a forger would: the length's digits
// follow the writer's part (the heading's 11 fields, its checksum the last); the mark stays.
std::string resealed(std::string bytes) {
    // The tail is the 32 hex digits of the checksum, a NUL and the mark byte, 34 bytes in all; it
    // is cut off here and rebuilt below.
    const char mark = bytes.back();
    bytes.resize(bytes.size() - 34);
    std::size_t at = 0;
    // Steps past the NUL ending each of the 11 heading fields, leaving at on the first byte of the
    // length field.
    for (int field = 0; field < 11; ++field)
        at = bytes.find('\0', at) + 1;
    // The length counts the whole record, tail included.
    const std::string length = std::to_string(bytes.size() + 34);
    // The length field is 10 characters wide, and the digits are written over its right end. For a
    // 412-byte record, "412" lands on at+7 to at+9 and the leading digits stay as they were.
    bytes.replace(at + 10 - length.size(), length.size(), length);
    // The checksum is taken over every byte before it, length included, which is why the length is
    // set first.
    return bytes + ContentDigest::OfBytes(bytes).Hex() + '\0' + mark;
}

// Replaces only the first occurrence. If from is missing, the test is marked failed with from
// shown, and the bytes come back unchanged rather than throwing.
std::string replaced(const std::string &bytes, const std::string &from, const std::string &to) {
    std::string changed = bytes;
    const std::size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? changed : changed.replace(at, from.size(), to);
}

TEST(CommitRecordTest, ReadsBackWhatIsWrittenAndEveryStartOfItAsCutShort) {
    // A record of a folder that is not the home: it names its home, has no others and is not
    // committed.
    CommitRecord participant;
    participant.setId = std::string(32, 'e');
    participant.folderCount = 3;
    participant.index = 2;
    participant.home = "..";
    participant.homePath = "/media/stick/edx";
    participant.madeFolder = true;
    participant.entries = {entry("5339-00.edx")};
    for (const CommitRecord &written : {homeRecord(), participant}) {
        const std::string bytes = written.Bytes();
        CommitRecord read;
        ASSERT_EQ(CommitRecord::Parse(bytes, read), Reading::Whole);
        // Writing back what was read gives the same bytes, so no field is lost or normalised.
        EXPECT_EQ(read.Bytes(), bytes);
        EXPECT_EQ(read.IsHome(), written.IsHome());
        EXPECT_EQ(read.others, written.others);
        EXPECT_EQ(read.home, written.home);
        EXPECT_EQ(read.entries.size(), written.entries.size());
        EXPECT_EQ(read.entries.back().fresh, written.entries.back().fresh);
        EXPECT_EQ(read.entries.front().oldKnown, written.entries.front().oldKnown);
        EXPECT_EQ(read.committed, written.committed);
        EXPECT_EQ(read.index, written.index);
        // A writer stopped part way leaves a start of it, or zeros where the disk lost it; once
        // its own part is whole, the start says who it is.
        const std::size_t heading = written.Heading().size();
        // A committed record ends in a one-byte mark; unmarked is the record as written before any
        // mark.
        const std::string unmarked = written.committed ? bytes.substr(0, bytes.size() - 1) : bytes;
        // Every proper start of the record must read as Cut and never as Damaged.
        for (std::size_t length = 0; length < unmarked.size(); ++length) {
            SCOPED_TRACE(length);
            CommitRecord cut;
            bool known = false;
            ASSERT_EQ(CommitRecord::Parse(bytes.substr(0, length), cut, &known), Reading::Cut);
            // The writer becomes known exactly when the start reaches the heading's full size, not
            // one byte earlier.
            ASSERT_EQ(known, length >= heading);
            if (known) {
                ASSERT_EQ(cut.writer.pid, written.writer.pid);
                ASSERT_EQ(cut.writer.user, written.writer.user);
            }
            // A run of zeros of any of these lengths also reads as Cut.
            ASSERT_EQ(CommitRecord::Parse(std::string(length, '\0'), read), Reading::Cut);
        }
        // The marks added after it alone say whether the set is committed: committed, and
        // given up again.
        for (const auto &[marks, committed] :
             {std::pair<const char *, bool>{"", false}, {"1", true}, {"10", false}}) {
            SCOPED_TRACE(marks);
            // A participant never takes a mark, so any mark after it is Damaged.
            if (!written.IsHome() && *marks != '\0') {
                EXPECT_EQ(CommitRecord::Parse(unmarked + marks, read), Reading::Damaged);
                continue;
            }
            // For the home, no mark means not committed, "1" means committed and "10" means given
            // up after committing.
            ASSERT_EQ(CommitRecord::Parse(unmarked + marks, read), Reading::Whole);
            EXPECT_EQ(read.committed, committed);
        }
        // A second "1" after the first is never written, so it reads as Damaged.
        EXPECT_EQ(CommitRecord::Parse(unmarked + "11", read), Reading::Damaged);
    }
}

TEST(CommitRecordTest, AnythingAWriterOfOursNeverWritesIsDamaged) {
    const std::string good = homeRecord().Bytes();
    // These records are built through Bytes, so their length and checksum are right. Only the rule
    // each one breaks can make it Damaged.
    const auto changed = [](const std::function<void(CommitRecord &)> &change) {
        CommitRecord record = homeRecord();
        change(record);
        return record.Bytes();
    };
    struct Case {
        const char *what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a byte changed", replaced(good, "field-laptop", "field-laptoq")},
        {"a byte more", good + 'x'},
        {"another heading", replaced(good, "zentrova commit", "zentrova Commit")},
        {"a writer's part changed", replaced(good, "sato", "suto")},
        {"a mark neither committed nor not", good.substr(0, good.size() - 1) + 'x'},
        {"another folder's record marked committed", changed([](CommitRecord &r) {
             // The committed flag stays set from homeRecord, so this is a participant carrying a
             // commit mark.
             r.index = 1;
             r.home = "..";
             r.homePath = "/media/stick";
             r.others.clear();
             r.folderCount = 2;
         })},
        {"a folder beyond the set's", changed([](CommitRecord &r) { r.index = 3; })},
        {"a length beyond any record", replaced(good, "00000", "99999")},
        {"a target in another folder",
         changed([](CommitRecord &r) { r.entries[0].target = "../V/thesis.sim"; })},
        {"a target that is a folder", changed([](CommitRecord &r) { r.entries[0].target = ".."; })},
        {"a target with a slash", changed([](CommitRecord &r) { r.entries[0].target = "a/b"; })},
        {"an empty target", changed([](CommitRecord &r) { r.entries[0].target.clear(); })},
        {"a target longer than a name",
         changed([](CommitRecord &r) { r.entries[0].target = std::string(256, 'x'); })},
        {"the record itself as a target",
         changed([](CommitRecord &r) { r.entries[0].target = CommitRecord::FILE_NAME; })},
        {"one target twice",
         changed([](CommitRecord &r) { r.entries[1].target = r.entries[0].target; })},
        {"a temporary not of ours",
         changed([](CommitRecord &r) { r.entries[0].temporary = "thesis.sim"; })},
        {"a backup named as a temporary", changed([](CommitRecord &r) {
             // A backup given the temporary's kind 't', which clashes with the temporary's own
             // name.
             r.entries[0].backup = FileReplacement::HiddenName('t', r.entries[0].target);
         })},
        {"no file", changed([](CommitRecord &r) { r.entries.clear(); })},
        {"no folder", changed([](CommitRecord &r) { r.folderCount = 0; })},
        {"others not counted in the folders", changed([](CommitRecord &r) { r.folderCount = 2; })},
        {"a home of its own with others",
         changed([](CommitRecord &r) { r.homePath = "/media/stick"; })},
        {"more files counted than it holds", resealed(replaced(good,
                                                               std::string("\0"
                                                                           "2\0"
                                                                           "5339.edx",
                                                                           11),
                                                               std::string("\0"
                                                                           "999999999\0"
                                                                           "5339.edx",
                                                                           19)))},
        {"a digest that is no number",
         resealed(
             replaced(good, ContentDigest::OfBytes("new 5339.edx").Hex(), std::string(32, 'g')))},
    };
    // Each case must read as Damaged; none may read as Cut.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CommitRecord read;
        EXPECT_EQ(CommitRecord::Parse(c.bytes, read), Reading::Damaged);
    }
    // Another version's record is told apart: its own user is refused the folder's files.
    for (const char *version : {"2", "4", "10"}) {
        CommitRecord read;
        // Only the version digits after "commit " change. Versions 2, 4 and 10 read as
        // OtherVersion, not Damaged, so version 3 is the only one this reader takes.
        EXPECT_EQ(CommitRecord::Parse(replaced(good, std::string("commit 3\0", 9),
                                               "commit " + std::string(version) + '\0'),
                                      read),
                  Reading::OtherVersion)
            << version;
    }
}

} // namespace
