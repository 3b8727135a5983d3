// The record of a commit: CommitRecord::Parse.
//
// Input: a record. It is read as it is and, when long enough, once more with
// its length and checksum made right, so that the checks behind the checksum
// are reached. A record read whole is what its writer writes: it writes back
// to the same bytes, which read into the same record; a start of those bytes
// reads as cut short. The marks added after the checksum say whether the set is committed.
#include "fuzz/FuzzSupport.h"
#include "platform/core/CommitRecord.h"

#include <string>

namespace {

using Reading = CommitRecord::Reading;

constexpr std::size_t kLengthDigits = 10;
constexpr std::size_t kChecksumField = 33;
// The fields of the writer's part, its checksum the last.
constexpr int kHeadingFields = 11;

void expectSame(const CommitRecord &a, const CommitRecord &b) {
    FUZZ_CHECK(a.setId == b.setId);
    FUZZ_CHECK(a.folderCount == b.folderCount);
    FUZZ_CHECK(a.writer.machine == b.writer.machine);
    FUZZ_CHECK(a.writer.boot == b.writer.boot);
    FUZZ_CHECK(a.writer.pid == b.writer.pid);
    FUZZ_CHECK(a.writer.start == b.writer.start);
    FUZZ_CHECK(a.writer.uid == b.writer.uid);
    FUZZ_CHECK(a.writer.user == b.writer.user);
    FUZZ_CHECK(a.writer.host == b.writer.host);
    FUZZ_CHECK(a.written == b.written);
    FUZZ_CHECK(a.index == b.index);
    FUZZ_CHECK(a.committed == b.committed);
    FUZZ_CHECK(a.madeFolder == b.madeFolder);
    FUZZ_CHECK(a.home == b.home);
    FUZZ_CHECK(a.homePath == b.homePath);
    FUZZ_CHECK(a.others == b.others);
    FUZZ_CHECK(a.entries.size() == b.entries.size());
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const CommitRecord::Entry &x = a.entries[i], &y = b.entries[i];
        FUZZ_CHECK(x.target == y.target);
        FUZZ_CHECK(x.temporary == y.temporary);
        FUZZ_CHECK(x.backup == y.backup);
        FUZZ_CHECK(x.noReplace == y.noReplace);
        FUZZ_CHECK(x.oldFile == y.oldFile);
        FUZZ_CHECK(x.fresh == y.fresh);
        FUZZ_CHECK(x.oldKnown == y.oldKnown);
        FUZZ_CHECK(x.old == y.old);
    }
}

void check(std::string_view bytes) {
    CommitRecord first;
    if (CommitRecord::Parse(bytes, first) != Reading::Whole)
        return;
    // A set given up after it was committed reads as one never committed.
    const std::string written = first.Bytes();
    FUZZ_CHECK(written == bytes || (!first.committed && written + "10" == bytes));
    CommitRecord second;
    FUZZ_CHECK(CommitRecord::Parse(written, second) == Reading::Whole);
    expectSame(first, second);
    FUZZ_CHECK(second.Bytes() == written);
    // Where a writer may stop: at once, inside its own part, inside the length, before the
    // checksum, half way and a byte short; once its own part is whole, the start says who it is.
    // (The mark of a committed set is added alone, after the rest.)
    const std::size_t size = written.size() - (first.committed ? 1 : 0);
    const std::size_t heading = first.Heading().size();
    for (const std::size_t length :
         {std::size_t{0}, heading / 2, heading + 3, size - kChecksumField, size / 2, size - 1}) {
        CommitRecord cut;
        bool known = false;
        FUZZ_CHECK(CommitRecord::Parse(std::string_view(written).substr(0, length), cut, &known) ==
                   Reading::Cut);
        FUZZ_CHECK(known == (length >= heading));
        FUZZ_CHECK(!known ||
                   (cut.writer.user == first.writer.user && cut.written == first.written));
    }
}

// Where the length's digits start: past the writer's part; npos where there is none.
std::size_t lengthAt(std::string_view bytes) {
    std::size_t at = 0;
    for (int field = 0; field < kHeadingFields; ++field) {
        at = bytes.find('\0', at);
        if (at == std::string_view::npos)
            return at;
        ++at;
    }
    return at;
}

// The bytes with the checksums and the length their writer would have given them; the last
// byte is the mark.
std::string resealed(std::string_view raw, std::size_t at) {
    std::string bytes(raw);
    const std::size_t hash = at - kChecksumField;
    bytes.replace(hash, kChecksumField - 1,
                  ContentDigest::OfBytes(std::string_view(bytes).substr(0, hash)).Hex());
    bytes[at - 1] = '\0';
    std::size_t total = bytes.size();
    for (std::size_t i = kLengthDigits; i-- > 0; total /= 10)
        bytes[at + i] = static_cast<char>('0' + total % 10);
    bytes[at + kLengthDigits] = '\0';
    const std::size_t checked = bytes.size() - kChecksumField - 1;
    bytes.replace(checked, kChecksumField - 1,
                  ContentDigest::OfBytes(std::string_view(bytes).substr(0, checked)).Hex());
    bytes[bytes.size() - 2] = '\0';
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    check(bytes);
    const std::size_t at = lengthAt(bytes);
    if (at != std::string_view::npos && at >= kChecksumField &&
        size >= at + kLengthDigits + 1 + kChecksumField + 1)
        check(resealed(bytes, at));
    return 0;
}
