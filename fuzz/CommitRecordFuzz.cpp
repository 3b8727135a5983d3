// The record of a commit: CommitRecord::Parse.
//
// Input: a record. It is read as it is and, when long enough, once more with
// its length and checksum made right, so that the checks behind the checksum
// are reached. A record read whole is what its writer writes: it writes back
// to the same bytes, which read into the same record; a start of those bytes
// reads as cut short.
#include "fuzz/FuzzSupport.h"
#include "platform/core/CommitRecord.h"

#include <string>

namespace {

using Reading = CommitRecord::Reading;

constexpr std::size_t kLengthAt = sizeof "zentrova commit 2"; // past the heading's NUL
constexpr std::size_t kLengthDigits = 10;
constexpr std::size_t kChecksumField = 33;

void expectSame(const CommitRecord &a, const CommitRecord &b) {
    FUZZ_CHECK(a.setId == b.setId);
    FUZZ_CHECK(a.folderCount == b.folderCount);
    FUZZ_CHECK(a.machine == b.machine);
    FUZZ_CHECK(a.host == b.host);
    FUZZ_CHECK(a.written == b.written);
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
    const std::string written = first.Bytes();
    FUZZ_CHECK(written == bytes);
    CommitRecord second;
    FUZZ_CHECK(CommitRecord::Parse(written, second) == Reading::Whole);
    expectSame(first, second);
    FUZZ_CHECK(second.Bytes() == written);
    // Where a writer may stop: at once, inside the length, before the checksum, half way and a
    // byte short.
    const std::size_t size = written.size();
    for (const std::size_t length :
         {std::size_t{0}, kLengthAt + 3, size - kChecksumField, size / 2, size - 1}) {
        CommitRecord cut;
        FUZZ_CHECK(CommitRecord::Parse(std::string_view(written).substr(0, length), cut) ==
                   Reading::Cut);
    }
}

// The bytes with the length and the checksum their writer would have given them.
std::string resealed(std::string_view raw) {
    std::string bytes(raw);
    std::size_t total = bytes.size();
    for (std::size_t i = kLengthDigits; i-- > 0; total /= 10)
        bytes[kLengthAt + i] = static_cast<char>('0' + total % 10);
    bytes[kLengthAt + kLengthDigits] = '\0';
    const std::size_t checked = bytes.size() - kChecksumField;
    bytes.replace(checked, kChecksumField - 1,
                  ContentDigest::OfBytes(std::string_view(bytes).substr(0, checked)).Hex());
    bytes.back() = '\0';
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    check(bytes);
    if (size >= kLengthAt + kLengthDigits + 1 + kChecksumField)
        check(resealed(bytes));
    return 0;
}
