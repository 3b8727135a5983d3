/*
 * Keeps settings in a text file of [section] headers and name=value lines, loading the whole file
 * on every read and rewriting it on every change. Text in the file is UTF-8; section and value
 * names compare without regard to ASCII case, and values are escaped so that backslashes, line
 * breaks and reserved bytes read back unchanged. Each write loads and parses the file, edits the
 * sections in memory, formats them and saves. The file lies under XDG_CONFIG_HOME when that is an
 * absolute path, otherwise under the home folder's .config.
 */
#include "platform/core/SettingsStore.h"

#include "platform/core/CFile.h"
#include "platform/core/NativeText.h"
#include "platform/core/Numbers.h"
#include "platform/core/Path.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The file as sections of values, all text in UTF-8.
struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
};
using Sections = std::vector<Section>;

// Only ASCII letters fold, so bytes of other UTF-8 characters must match exactly.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameName(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

// A value as the file holds it: UTF-8 where "\\", a line break and a reserved character
// (NativeText) that spells no character are escaped ("\\", "\n", "\r", "\x" and two hex
// digits), so that the next run reads the very same text back and a hand-edited value reads as
// its characters.
bool toStored(const CString &value, std::string &stored) {
    std::string out;
    // The first callback gets runs of shown text, the second each reserved byte that spells no
    // character; when conversion fails, stored is left untouched and false is returned.
    const bool converted = NativeText::VisitShown(
        value.Bytes(), NativeText::Kind::Text, true,
        [&out](std::string_view shown) {
            for (const char c : shown) {
                if (c == '\\')
                    out += "\\\\";
                else if (c == '\n')
                    out += "\\n";
                else if (c == '\r')
                    out += "\\r";
                else
                    out += c;
            }
        },
        [&out](unsigned char byte) {
            char escaped[5];
            // Five bytes hold the backslash, x, two uppercase digits and the terminator: byte 0x81
            // becomes "\x81".
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        });
    if (converted)
        stored = std::move(out);
    return converted;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

CString fromStored(const std::string &stored) {
    CString value;
    std::string text;
    const auto flush = [&] {
        value += NativeText::FromNative(text, NativeText::Kind::Text);
        text.clear();
    };
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // A backslash that ends the text is kept as itself.
        if (stored[i] != '\\' || i + 1 == stored.size()) {
            text += stored[i];
            continue;
        }
        const char next = stored[++i];
        // Digits are read only when two characters follow the escape letter, so a trailing "\x8"
        // is no byte escape.
        const int high = i + 2 < stored.size() ? hexDigit(stored[i + 1]) : -1;
        const int low = i + 2 < stored.size() ? hexDigit(stored[i + 2]) : -1;
        // Only a value of 0x80 or more, or exactly 0x5C, is a reserved byte: "\x9F" becomes that
        // byte, while "\x41" falls through and reads as the letter x followed by "41".
        if (next == 'x' && high >= 0 && low >= 0 && (high >= 8 || (high == 5 && low == 12))) {
            // Text gathered so far is converted first so that the reserved byte keeps its place.
            flush();
            value += NativeText::Reserved(static_cast<unsigned char>(high * 16 + low));
            i += 2;
            continue;
        }
        // Any other escaped character stands for itself: "\\" gives one backslash, "\q" gives q.
        text += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    flush();
    return value;
}

Sections parse(const std::string &content) {
    Sections sections;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        // Moving past the last newline ends the loop, so a final line break adds no empty line.
        start = end + 1;
        // Lines ending in CRLF read like those ending in LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.rfind(']');
            // A header needs a name before its last ']'; "[]" or "[a" is skipped, and the lines
            // after it join the previous section.
            if (close != std::string::npos && close > 1)
                sections.push_back({line.substr(1, close - 1), {}});
            continue;
        }
        const std::size_t equals = line.find('=');
        // Lines before any header, lines without '=', lines starting with '=' and blank lines are
        // dropped; values stay escaped and duplicates are kept.
        if (equals == std::string::npos || equals == 0 || sections.empty())
            continue;
        sections.back().values.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return sections;
}

std::string format(const Sections &sections) {
    std::string out;
    for (const Section &section : sections) {
        // Sections after the first are preceded by a blank line, which parse skips; a section with
        // no values still gets its header.
        if (!out.empty())
            out += '\n';
        out += '[' + section.name + "]\n";
        for (const auto &[name, value] : section.values)
            out += name + '=' + value + '\n';
    }
    return out;
}

bool nativePath(const CString &path, fs::path &native) {
    std::string text;
    if (path.IsEmpty() || !Path::ToNative(path, text))
        return false;
    native = text;
    return true;
}

Sections load(const CString &path) {
    fs::path native;
    std::error_code ec;
    // A missing or non-regular file reads as no sections, so reads get their defaults and a write
    // starts a new file.
    if (!nativePath(path, native) || !fs::is_regular_file(native, ec))
        return {};
    std::ifstream in(native, std::ios::binary);
    std::string content;
    try {
        content.assign(std::istreambuf_iterator<char>(in), {});
    } catch (const std::ios_base::failure &) {
        return {};
    }
    return parse(content);
}

bool save(const CString &path, const Sections &sections) {
    fs::path native;
    if (!nativePath(path, native))
        return false;
    std::error_code ec;
    // The error from making the parent folders is not checked here.
    if (native.has_parent_path())
        fs::create_directories(native.parent_path(), ec);
    // Replaced whole or not at all (CFile).
    try {
        CFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        const std::string text = format(sections);
        file.Write(text.data(), static_cast<UINT>(text.size()));
        file.Close();
    } catch (const CFileException &) {
        return false;
    }
    return true;
}

// A name as the file holds it: what stands for native characters (a folder spelled "〜") is
// written as those characters.
bool toUtf8(const CString &text, std::string &utf8) {
    return NativeText::ToShownUtf8(text.Bytes(), NativeText::Kind::Text, true, utf8);
}

bool hasLineBreak(const std::string &text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// The names as they stand in the file; false when they cannot be stored.
bool storableNames(const CString &section, const CString &name, std::string &sectionUtf8,
                   std::string &nameUtf8) {
    if (!toUtf8(section, sectionUtf8) || !toUtf8(name, nameUtf8))
        return false;
    if (sectionUtf8.empty() || nameUtf8.empty() || hasLineBreak(sectionUtf8) ||
        hasLineBreak(nameUtf8))
        return false;
    return nameUtf8.front() != '[' && nameUtf8.find('=') == std::string::npos;
}

Section *findSection(Sections &sections, const std::string &name) {
    for (Section &section : sections) {
        if (sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

const std::string *findValue(const Sections &sections, const std::string &section,
                             const std::string &name) {
    for (const Section &candidate : sections) {
        if (!sameName(candidate.name, section))
            continue;
        for (const auto &[valueName, value] : candidate.values) {
            if (sameName(valueName, name))
                return &value;
        }
    }
    return nullptr;
}

CString homeFolder() {
    const char *home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return Path::FromNative(home);
    const passwd *entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? Path::FromNative(entry->pw_dir)
                                                        : CString(".");
}

} // namespace

SettingsStore::SettingsStore(const CString &filePath) : m_path(filePath) {}

CString SettingsStore::ConfigPath(const CString &folder, const CString &fileName) {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME is ignored in favour of the home folder's .config.
    const CString base = (config != nullptr && config[0] == '/')
                             ? Path::FromNative(config)
                             : Path::Join(homeFolder(), ".config");
    return Path::Join(Path::Join(base, folder), fileName);
}

CString SettingsStore::GetString(const CString &section, const CString &name,
                                 const CString &defaultValue) const {
    std::string sectionUtf8, nameUtf8;
    // Reads skip the checks a write makes; a name that could never be written simply matches no
    // stored line.
    if (!toUtf8(section, sectionUtf8) || !toUtf8(name, nameUtf8))
        return defaultValue;
    const Sections sections = load(m_path);
    const std::string *value = findValue(sections, sectionUtf8, nameUtf8);
    if (value == nullptr)
        return defaultValue;
    return fromStored(*value);
}

int SettingsStore::GetInt(const CString &section, const CString &name, int defaultValue) const {
    int value = defaultValue;
    const CString text = GetString(section, name);
    // An empty value, or one ParseInt rejects, gives defaultValue.
    if (text.IsEmpty() || !ParseInt(text.Bytes(), value))
        return defaultValue;
    return value;
}

bool SettingsStore::WriteString(const CString &section, const CString &name, const CString &value) {
    std::string sectionUtf8, nameUtf8, valueUtf8;
    // Names must be non-empty and single-line, and the value name may not start with '[' or hold
    // '=', for parse would read such a line differently.
    if (!storableNames(section, name, sectionUtf8, nameUtf8) || !toStored(value, valueUtf8))
        return false;
    Sections sections = load(m_path);
    // Only the first section whose name matches is edited; a new section goes at the end of the
    // file.
    Section *target = findSection(sections, sectionUtf8);
    if (target == nullptr) {
        sections.push_back({sectionUtf8, {}});
        target = &sections.back();
    }
    for (auto &[valueName, stored] : target->values) {
        // The first matching name is overwritten in place, keeping the spelling already in the
        // file; a new name goes at the end of the section.
        if (sameName(valueName, nameUtf8)) {
            stored = valueUtf8;
            return save(m_path, sections);
        }
    }
    target->values.emplace_back(nameUtf8, valueUtf8);
    return save(m_path, sections);
}

bool SettingsStore::WriteInt(const CString &section, const CString &name, int value) {
    CString text;
    text.Format("%d", value);
    return WriteString(section, name, text);
}

bool SettingsStore::DeleteValue(const CString &section, const CString &name) {
    std::string sectionUtf8, nameUtf8;
    if (!toUtf8(section, sectionUtf8) || !toUtf8(name, nameUtf8))
        return false;
    Sections sections = load(m_path);
    Section *target = findSection(sections, sectionUtf8);
    // Nothing to delete counts as success and leaves the file unwritten.
    if (target == nullptr)
        return true;
    const auto before = target->values.size();
    // Every matching name in the first matching section is removed.
    std::erase_if(target->values,
                  [&nameUtf8](const auto &value) { return sameName(value.first, nameUtf8); });
    if (target->values.size() == before)
        return true;
    if (target->values.empty())
        std::erase_if(sections, [target](const Section &s) { return &s == target; });
    return save(m_path, sections);
}
