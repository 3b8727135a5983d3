#include "platform/core/CommitRecord.h"

#include "platform/core/FileReplacement.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace {

constexpr char kHeading[] = "zentrova commit 2";
constexpr char kEnd[] = "end";
constexpr std::size_t kChecksumField = 33; // 32 hex digits and the NUL
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestPath = 4096;
constexpr char kSetPrefix[] = ".~zentrova.set.";
constexpr std::uint32_t kMostFolders = 1000000;

constexpr std::size_t kLengthDigits = 10;

// Appending, which allocates nothing where the string has room.
void addField(std::string &bytes, std::string_view field) {
    bytes.append(field);
    bytes += '\0';
}

template <typename T> void addNumber(std::string &bytes, T value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    addField(bytes, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void addFlag(std::string &bytes, bool flag) { addField(bytes, flag ? "1" : "0"); }

void addHex(std::string &bytes, const ContentDigest &digest) {
    char hex[32];
    digest.WriteHex(hex);
    addField(bytes, std::string_view(hex, sizeof hex));
}

// The fields of a record, each ended by a NUL.
class Fields {
  public:
    explicit Fields(std::string_view bytes) : m_bytes(bytes) {}
    bool text(std::string_view &out, std::size_t longest) {
        const std::size_t end = m_bytes.find('\0', m_at);
        if (end == std::string_view::npos || end - m_at > longest)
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
        return number(out.size) && text(hash, 32) && out.ParseHex(hash);
    }
    bool atEnd() const { return m_at == m_bytes.size(); }

  private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

// A name of a file of the folder itself, as a record may hold it.
bool plainName(std::string_view name) {
    return !name.empty() && name.size() <= kLongestName && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name != CommitRecord::FILE_NAME;
}

bool allZero(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

} // namespace

void CommitRecord::AppendTo(std::string &bytes) const {
    const std::size_t start = bytes.size();
    addField(bytes, kHeading);
    // The length, of fixed width, is known at the end.
    const std::size_t length = bytes.size();
    bytes.append(kLengthDigits, '0');
    bytes += '\0';
    addField(bytes, setId);
    addNumber(bytes, folderCount);
    addField(bytes, machine);
    addField(bytes, host);
    addNumber(bytes, written);
    addFlag(bytes, madeFolder);
    addField(bytes, home);
    addField(bytes, homePath);
    addNumber(bytes, others.size());
    for (const auto &[relative, absolute] : others) {
        addField(bytes, relative);
        addField(bytes, absolute);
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
        addNumber(bytes, entry.oldKnown ? entry.old.size : std::uint64_t{0});
        if (entry.oldKnown)
            addHex(bytes, entry.old);
        else
            addField(bytes, "");
    }
    addField(bytes, kEnd);
    std::size_t total = bytes.size() - start + kChecksumField;
    for (std::size_t i = kLengthDigits; i-- > 0; total /= 10)
        bytes[length + i] = static_cast<char>('0' + total % 10);
    addHex(bytes, ContentDigest::OfBytes(std::string_view(bytes).substr(start)));
}

std::size_t CommitRecord::Room() const {
    std::size_t room = sizeof kHeading + kLengthDigits + 1 + setId.size() + machine.size() +
                       host.size() + home.size() + homePath.size() + sizeof kEnd + kChecksumField +
                       10 * 24;
    for (const auto &[relative, absolute] : others)
        room += relative.size() + absolute.size() + 2;
    for (const Entry &entry : entries)
        room += entry.target.size() + entry.temporary.size() + 2 * 64 + 4 * 24;
    return room;
}

std::string CommitRecord::SetFileName(const std::string &setId) { return kSetPrefix + setId; }

bool CommitRecord::IsSetFileName(const std::string &name) {
    ContentDigest id;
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

CommitRecord::Reading CommitRecord::Parse(std::string_view bytes, CommitRecord &out) {
    // Nothing, zeros, or the start of a heading: a record whose writer stopped at once.
    const std::string_view heading(kHeading, sizeof kHeading); // with its NUL
    if (allZero(bytes) ||
        (bytes.size() < heading.size() && heading.substr(0, bytes.size()) == bytes))
        return Reading::Cut;
    if (bytes.substr(0, heading.size()) != heading)
        return Reading::Damaged;
    // The length: its digits cut short, or more of them to come, is a record cut short.
    const std::string_view rest = bytes.substr(heading.size());
    const std::size_t lengthEnd = rest.find('\0');
    const std::string_view digits = rest.substr(0, std::min(lengthEnd, rest.size()));
    if (digits.size() > kLengthDigits ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return Reading::Damaged;
    if (lengthEnd == std::string_view::npos)
        return Reading::Cut;
    if (digits.size() != kLengthDigits)
        return Reading::Damaged;
    std::uint64_t total = 0;
    if (digits.empty() ||
        std::from_chars(digits.data(), digits.data() + digits.size(), total).ec != std::errc() ||
        total > LARGEST)
        return Reading::Damaged;
    if (bytes.size() < total)
        return Reading::Cut;
    if (bytes.size() > total || total < heading.size() + digits.size() + 1 + kChecksumField)
        return Reading::Damaged;
    const std::string_view checked = bytes.substr(0, total - kChecksumField);
    const std::string_view checksum = bytes.substr(total - kChecksumField);
    if (checksum.back() != '\0' ||
        ContentDigest::OfBytes(checked).Hex() != checksum.substr(0, kChecksumField - 1))
        return Reading::Damaged;

    CommitRecord record;
    Fields fields(checked.substr(heading.size() + digits.size() + 1));
    std::size_t count = 0;
    ContentDigest id;
    if (!fields.text(record.setId, 32) || !id.ParseHex(record.setId) ||
        !fields.number(record.folderCount) || record.folderCount == 0 ||
        record.folderCount > kMostFolders || !fields.text(record.machine, 64) ||
        !fields.text(record.host, kLongestName) || !fields.number(record.written) ||
        !fields.flag(record.madeFolder) || !fields.text(record.home, kLongestPath) ||
        !fields.text(record.homePath, kLongestPath) || !fields.number(count) ||
        (record.IsHome() ? count + 1 != record.folderCount : count != 0))
        return Reading::Damaged;
    for (std::size_t i = 0; i < count; ++i) {
        std::string relative, absolute;
        if (!fields.text(relative, kLongestPath) || !fields.text(absolute, kLongestPath))
            return Reading::Damaged;
        record.others.emplace_back(std::move(relative), std::move(absolute));
    }
    if (!fields.number(count))
        return Reading::Damaged;
    std::set<std::string_view> targets;
    for (std::size_t i = 0; i < count; ++i) {
        // Every entry takes bytes of the record: the count cannot outrun them.
        Entry entry;
        std::string_view target;
        if (!fields.text(target, kLongestName) || !plainName(target) ||
            !targets.insert(target).second || !fields.text(entry.temporary, kLongestName) ||
            FileReplacement::HiddenKind(entry.temporary) != 't' ||
            !fields.text(entry.backup, kLongestName) ||
            (!entry.backup.empty() && FileReplacement::HiddenKind(entry.backup) != 'b') ||
            !fields.flag(entry.noReplace) || !fields.flag(entry.oldFile) ||
            !fields.digest(entry.fresh))
            return Reading::Damaged;
        std::string_view oldHash;
        if (!fields.number(entry.old.size) || !fields.text(oldHash, 32))
            return Reading::Damaged;
        // Without the old contents' digest, no size of them either.
        entry.oldKnown = !oldHash.empty();
        if (entry.oldKnown ? !entry.old.ParseHex(oldHash) : entry.old.size != 0)
            return Reading::Damaged;
        entry.target.assign(target);
        record.entries.push_back(std::move(entry));
    }
    std::string_view end;
    if (!fields.text(end, sizeof kEnd) || end != kEnd || !fields.atEnd() || count == 0)
        return Reading::Damaged;
    out = std::move(record);
    return Reading::Whole;
}
