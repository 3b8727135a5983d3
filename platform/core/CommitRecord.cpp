/*
 * Serializes and parses a commit record as NUL-ended text fields: a title, a version and a writer
 * heading with its own digest, then a fixed-width total length, the body (set id, folder count and
 * index, home paths, other folders, entries and "end") and a checksum over everything before it,
 * optionally followed by mark bytes. AppendTo and Bytes write this layout, with Room sizing the
 * reservation, and Heading writes only the writer part. Parse walks the same layout with the
 * Fields cursor and classifies the bytes as Cut, Damaged, OtherVersion or Whole. Fields remembers
 * whether a failure came only from the bytes running out, which is what separates a cut record
 * from a damaged one.
 */
#include "platform/core/CommitRecord.h"

#include "platform/core/FileReplacement.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace {

constexpr char kTitle[] = "zentrova commit ";
constexpr char kVersion[] = "3";
constexpr char kEnd[] = "end";
constexpr std::size_t kChecksumField = 33; // 32 hex digits and the NUL
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestPath = 4096;
constexpr char kSetPrefix[] = ".~zentrova.set.";
constexpr std::uint32_t kMostFolders = 1000000;

// Width of the zero-padded total-length field, which lets AppendTo fill in the length after the
// rest is written without moving any bytes.
constexpr std::size_t kLengthDigits = 10;
// The two mark bytes a record may carry after its checksum once it was committed and then given
// up; Parse accepts no marks, COMMITTED alone, or exactly this pair.
constexpr char kGivenUp[] = {CommitRecord::COMMITTED, CommitRecord::GIVEN_UP};

// Appending, which allocates nothing where the string has room.
void addField(std::string &bytes, std::string_view field) {
    bytes.append(field);
    bytes += '\0';
}

template <typename T> void addNumber(std::string &bytes, T value) {
    // 24 bytes hold any 64-bit integer in decimal with its sign, so to_chars cannot run out of
    // room here.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    addField(bytes, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void addFlag(std::string &bytes, bool flag) { addField(bytes, flag ? "1" : "0"); }

void addHex(std::string &bytes, const ContentDigest &digest) {
    // The 32 hex digits plus the NUL added by addField make up the kChecksumField bytes that Parse
    // expects.
    char hex[32];
    digest.WriteHex(hex);
    addField(bytes, std::string_view(hex, sizeof hex));
}

// The fields of a record, each ended by a NUL.
class Fields {
  public:
    explicit Fields(std::string_view bytes) : m_bytes(bytes) {}
    // Reads up to the next NUL and moves past it; on failure m_at stays where it was.
    bool text(std::string_view &out, std::size_t longest) {
        const std::size_t end = m_bytes.find('\0', m_at);
        if (end == std::string_view::npos) {
            // Cut short where no longer field could have stood.
            m_exhausted = m_bytes.size() - m_at <= longest;
            return false;
        }
        if (end - m_at > longest)
            return false;
        out = m_bytes.substr(m_at, end - m_at);
        m_at = end + 1;
        return true;
    }
    bool text(std::string &out, std::size_t longest) {
        std::string_view field;
        if (!text(field, longest))
            return false;
        out.assign(field);
        return true;
    }
    // A number as the writer writes it: no sign but a minus, no leading zero.
    template <typename T> bool number(T &out) {
        std::string_view field;
        if (!text(field, 20) || field.empty() || field == "-0")
            return false;
        const std::size_t digits = field[0] == '-' ? 1 : 0;
        // For example "0" and "-5" pass, but "007" and "-05" fail; from_chars must then consume
        // the whole field, so "12a" or a value too large for T fails.
        if (field.size() > digits + 1 && field[digits] == '0')
            return false;
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
        return ec == std::errc() && end == field.data() + field.size();
    }
    bool flag(bool &out) {
        std::string_view field;
        if (!text(field, 1) || (field != "0" && field != "1"))
            return false;
        out = field == "1";
        return true;
    }
    bool digest(ContentDigest &out) {
        std::string_view hash;
        // A digest is read as its size field followed by its 32-digit hex field.
        return number(out.size) && text(hash, 32) && out.ParseHex(hash);
    }
    bool atEnd() const { return m_at == m_bytes.size(); }
    std::size_t at() const { return m_at; }
    // Whether a field failed only because the bytes ended within it.
    bool exhausted() const { return m_exhausted; }

  private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
    bool m_exhausted = false;
};

bool hexDigits(std::string_view text) {
    // Only lowercase digits are accepted, and an empty string passes.
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void addHeading(std::string &bytes, const WriterIdentity &writer, std::int64_t written) {
    const std::size_t start = bytes.size();
    bytes.append(kTitle);
    addField(bytes, kVersion);
    addField(bytes, writer.machine);
    addField(bytes, writer.boot);
    addNumber(bytes, writer.pidNamespace);
    addNumber(bytes, writer.pid);
    addNumber(bytes, writer.start);
    addNumber(bytes, writer.uid);
    addField(bytes, writer.user);
    addField(bytes, writer.host);
    addNumber(bytes, written);
    // The heading digest covers the bytes from the title through the written time, so Parse can
    // verify the writer on its own even when the body is damaged.
    addHex(bytes, ContentDigest::OfBytes(std::string_view(bytes).substr(start)));
}

// A name of a file of the folder itself, as a record may hold it.
bool plainName(std::string_view name) {
    return !name.empty() && name.size() <= kLongestName && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name != CommitRecord::FILE_NAME;
}

bool allZero(std::string_view bytes) {
    // An empty string also counts as all zero, which Parse treats as Cut.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

} // namespace

std::string CommitRecord::Heading() const {
    std::string bytes;
    addHeading(bytes, writer, written);
    return bytes;
}

void CommitRecord::AppendTo(std::string &bytes) const {
    const std::size_t start = bytes.size();
    addHeading(bytes, writer, written);
    // The length of the whole, of fixed width, is known at the end.
    const std::size_t length = bytes.size();
    bytes.append(kLengthDigits, '0');
    bytes += '\0';
    addField(bytes, setId);
    addNumber(bytes, folderCount);
    addNumber(bytes, index);
    addFlag(bytes, madeFolder);
    addField(bytes, home);
    addField(bytes, homePath);
    addNumber(bytes, others.size());
    for (const Other &other : others) {
        addField(bytes, other.relative);
        addField(bytes, other.absolute);
        addNumber(bytes, other.device);
        addNumber(bytes, other.inode);
    }
    addNumber(bytes, entries.size());
    for (const Entry &entry : entries) {
        addField(bytes, entry.target);
        addField(bytes, entry.temporary);
        addField(bytes, entry.backup);
        addFlag(bytes, entry.noReplace);
        addFlag(bytes, entry.oldFile);
        addNumber(bytes, entry.fresh.size);
        addHex(bytes, entry.fresh);
        // When the old contents are unknown, the size is written as 0 and the hash as an empty
        // field; Parse requires exactly this pairing.
        addNumber(bytes, entry.oldKnown ? entry.old.size : std::uint64_t{0});
        if (entry.oldKnown)
            addHex(bytes, entry.old);
        else
            addField(bytes, "");
    }
    addField(bytes, kEnd);
    // The total counts from the title through the checksum field but excludes marks. For example,
    // 500 bytes before the checksum gives 533, written as "0000000533".
    std::size_t total = bytes.size() - start + kChecksumField;
    // Writes the digits into the placeholder from the rightmost digit leftward.
    for (std::size_t i = kLengthDigits; i-- > 0; total /= 10)
        bytes[length + i] = static_cast<char>('0' + total % 10);
    addHex(bytes, ContentDigest::OfBytes(std::string_view(bytes).substr(start)));
    // The mark lies past the recorded total, which is where Parse looks for marks.
    if (committed)
        bytes += COMMITTED;
}

std::size_t CommitRecord::Room() const {
    // Reservation size, allowing 24 bytes for each number field and 64 for each entry's digests.
    std::size_t room = sizeof kTitle + sizeof kVersion + writer.machine.size() +
                       writer.boot.size() + writer.user.size() + writer.host.size() +
                       2 * kChecksumField + 2 + kLengthDigits + 1 + setId.size() + home.size() +
                       homePath.size() + sizeof kEnd + 16 * 24;
    for (const Other &other : others)
        room += other.relative.size() + other.absolute.size() + 2 + 2 * 24;
    for (const Entry &entry : entries)
        room += entry.target.size() + entry.temporary.size() + 2 * 64 + 4 * 24;
    return room;
}

std::string CommitRecord::SetFileName(const std::string &setId) { return kSetPrefix + setId; }

bool CommitRecord::IsSetFileName(const std::string &name) {
    ContentDigest id;
    // The name must be the prefix followed by exactly 32 characters that ParseHex accepts.
    return name.size() == sizeof kSetPrefix - 1 + 32 &&
           name.compare(0, sizeof kSetPrefix - 1, kSetPrefix) == 0 &&
           id.ParseHex(std::string_view(name).substr(sizeof kSetPrefix - 1));
}

std::string CommitRecord::Bytes() const {
    std::string bytes;
    bytes.reserve(Room());
    AppendTo(bytes);
    return bytes;
}

CommitRecord::Reading CommitRecord::Parse(std::string_view bytes, CommitRecord &out,
                                          bool *writerKnown) {
    if (writerKnown)
        *writerKnown = false;
    // Nothing, zeros, or the start of a heading: a record whose writer stopped at once.
    const std::string_view title(kTitle, sizeof kTitle - 1);
    // For example, empty input or "zentr" is Cut, while "zentrx" is Damaged.
    if (allZero(bytes) || (bytes.size() < title.size() && title.substr(0, bytes.size()) == bytes))
        return Reading::Cut;
    if (bytes.substr(0, title.size()) != title)
        return Reading::Damaged;
    Fields fields(bytes.substr(title.size()));
    std::string_view version;
    if (!fields.text(version, 8))
        return fields.exhausted() ? Reading::Cut : Reading::Damaged;
    // A different all-digit version is OtherVersion; anything else is Damaged.
    if (version != kVersion)
        return !version.empty() && version.find_first_not_of("0123456789") == std::string::npos
                   ? Reading::OtherVersion
                   : Reading::Damaged;

    // The writer's part, checked on its own.
    CommitRecord record;
    WriterIdentity &writer = record.writer;
    std::string_view hash;
    const bool heading = fields.text(writer.machine, 64) && fields.text(writer.boot, 32) &&
                         fields.number(writer.pidNamespace) && fields.number(writer.pid) &&
                         fields.number(writer.start) && fields.number(writer.uid) &&
                         fields.text(writer.user, kLongestName) &&
                         fields.text(writer.host, kLongestName) && fields.number(record.written);
    // The heading digest covers bytes [0, headingEnd), the title through the written field.
    const std::size_t headingEnd = title.size() + fields.at();
    if (!heading || !fields.text(hash, 32))
        return fields.exhausted() ? Reading::Cut : Reading::Damaged;
    // The boot field may be empty; otherwise it must be 32 lowercase hex digits.
    if (hash != ContentDigest::OfBytes(bytes.substr(0, headingEnd)).Hex() ||
        (!writer.boot.empty() && (writer.boot.size() != 32 || !hexDigits(writer.boot))))
        return Reading::Damaged;
    out.writer = writer;
    out.written = record.written;
    if (writerKnown)
        *writerKnown = true;

    // The length: its digits cut short, or more of them to come, is a record cut short.
    std::string_view digits;
    if (!fields.text(digits, kLengthDigits))
        return fields.exhausted() ? Reading::Cut : Reading::Damaged;
    std::uint64_t total = 0;
    // The length must be exactly ten digits and no more than LARGEST.
    if (digits.size() != kLengthDigits ||
        std::from_chars(digits.data(), digits.data() + digits.size(), total).ec != std::errc() ||
        digits.find_first_not_of("0123456789") != std::string_view::npos || total > LARGEST)
        return Reading::Damaged;
    const std::size_t bodyAt = title.size() + fields.at();
    // The total includes the checksum field, so a shorter buffer is a record that was cut short.
    if (bytes.size() < total)
        return Reading::Cut;
    // After the checksum, the marks the writer appended: none, committed, or committed and
    // then given up.
    const std::string_view marks = bytes.substr(total);
    // The total must leave room for a checksum after the start of the body.
    if (total < bodyAt + kChecksumField ||
        (!marks.empty() && marks != std::string_view(&COMMITTED, 1) &&
         marks != std::string_view(kGivenUp, 2)))
        return Reading::Damaged;
    const std::string_view checked = bytes.substr(0, total - kChecksumField);
    const std::string_view checksum = bytes.substr(checked.size(), kChecksumField);
    // The checksum field must end in NUL and match the digest of every byte before it.
    if (checksum.back() != '\0' ||
        ContentDigest::OfBytes(checked).Hex() != checksum.substr(0, kChecksumField - 1))
        return Reading::Damaged;
    // A record that was committed and then given up, with two marks, reads back as not committed.
    record.committed = marks.size() == 1;

    Fields body(checked.substr(bodyAt));
    std::size_t count = 0;
    ContentDigest id;
    // The body rules: a 32-hex set id, a folder count from 1 to kMostFolders, an index below it,
    // IsHome() true exactly when both home fields are empty, marks only on a home record, and a
    // home record listing folderCount − 1 others while any other record lists none.
    if (!body.text(record.setId, 32) || !id.ParseHex(record.setId) ||
        !body.number(record.folderCount) || record.folderCount == 0 ||
        record.folderCount > kMostFolders || !body.number(record.index) ||
        record.index >= record.folderCount || !body.flag(record.madeFolder) ||
        !body.text(record.home, kLongestPath) || !body.text(record.homePath, kLongestPath) ||
        record.IsHome() != (record.home.empty() && record.homePath.empty()) ||
        (!record.IsHome() && !marks.empty()) || !body.number(count) ||
        (record.IsHome() ? count + 1 != record.folderCount : count != 0))
        return Reading::Damaged;
    for (std::size_t i = 0; i < count; ++i) {
        Other other;
        if (!body.text(other.relative, kLongestPath) || !body.text(other.absolute, kLongestPath) ||
            !body.number(other.device) || !body.number(other.inode))
            return Reading::Damaged;
        record.others.push_back(std::move(other));
    }
    if (!body.number(count))
        return Reading::Damaged;
    // These views point into bytes, which outlives the loop, and a repeated target makes the
    // record Damaged.
    std::set<std::string_view> targets;
    for (std::size_t i = 0; i < count; ++i) {
        // Every entry takes bytes of the record: the count cannot outrun them.
        Entry entry;
        std::string_view target;
        // The temporary name must have hidden kind 't', and a backup name must be empty or of kind
        // 'b'.
        if (!body.text(target, kLongestName) || !plainName(target) ||
            !targets.insert(target).second || !body.text(entry.temporary, kLongestName) ||
            FileReplacement::HiddenKind(entry.temporary) != 't' ||
            !body.text(entry.backup, kLongestName) ||
            (!entry.backup.empty() && FileReplacement::HiddenKind(entry.backup) != 'b') ||
            !body.flag(entry.noReplace) || !body.flag(entry.oldFile) || !body.digest(entry.fresh))
            return Reading::Damaged;
        std::string_view oldHash;
        if (!body.number(entry.old.size) || !body.text(oldHash, 32))
            return Reading::Damaged;
        // Without the old contents' digest, no size of them either.
        entry.oldKnown = !oldHash.empty();
        if (entry.oldKnown ? !entry.old.ParseHex(oldHash) : entry.old.size != 0)
            return Reading::Damaged;
        entry.target.assign(target);
        record.entries.push_back(std::move(entry));
    }
    std::string_view end;
    // The end field must be "end", the body must be fully consumed, and there must be at least one
    // entry.
    if (!body.text(end, sizeof kEnd) || end != kEnd || !body.atEnd() || count == 0)
        return Reading::Damaged;
    out = std::move(record);
    return Reading::Whole;
}
