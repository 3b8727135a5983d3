/*
 * Converts between the file system's native UTF-8 names and the program's cp932 text so that
 * native bytes cp932 cannot hold survive the round trip. FromNative writes each such byte, and in
 * a path a literal backslash, as a two-byte reserved character: kReservedLead plus a trail byte.
 * PathToNative turns these back into raw bytes. ToShownUtf8, VisitShown, VisitCharacters and
 * ShownInCp932 decide, for display, whether a run of reserved characters spells a real character.
 * All of them rely on visit, which splits text into plain and reserved runs, and on splitRun,
 * which splits a reserved run into characters.
 */
#include "platform/core/NativeText.h"

#include <algorithm>

namespace NativeText {

namespace {

// Reserved characters in order of their index: trail bytes 40-7E, then 80-C1.
constexpr int kFirstRun = 0x7E - 0x40 + 1;
// Byte 0x80+n takes index n, and the backslash takes the last index, 128. With kFirstRun = 63,
// byte 0x80 gets trail 0x40, byte 0xC0 (index 64) gets trail 0x81, and the backslash gets trail
// 0xC1.
constexpr int kBackslashIndex = 0x80; // bytes 80-FF take the indexes below it

// Trail 0x7F is skipped: indexes 0-62 land on 0x40-0x7E, and the rest start again at 0x80.
unsigned char trailOf(int index) {
    return static_cast<unsigned char>(index < kFirstRun ? 0x40 + index : 0x80 + index - kFirstRun);
}

// The byte the two bytes at text[at] stand for, or -1 when they are no reserved character.
int reservedByte(std::string_view text, std::size_t at) {
    // Inverts trailOf: trail 0x81 gives index 0x81-0x80+63 = 64, that is byte 0xC0. None of these
    // is a reserved character: a trail below 0x40, a trail of 0x7F, a trail above 0xC1 (index past
    // 128), or a lead with no byte after it.
    if (at + 1 >= text.size() || static_cast<unsigned char>(text[at]) != kReservedLead)
        return -1;
    const auto trail = static_cast<unsigned char>(text[at + 1]);
    int index = -1;
    if (trail >= 0x40 && trail <= 0x7E)
        index = trail - 0x40;
    else if (trail >= 0x80)
        index = trail - 0x80 + kFirstRun;
    if (index < 0 || index > kBackslashIndex)
        return -1;
    return index == kBackslashIndex ? '\\' : 0x80 + index;
}

// Only a backslash or a byte 0x80-0xFF arrives here from FromNative. utf8Length accepts every byte
// below 0x80 as a character of its own, and needsBytes rejects only the backslash among them.
void appendReserved(std::string &cp932, unsigned char byte) {
    cp932 += static_cast<char>(kReservedLead);
    cp932 += static_cast<char>(trailOf(byte == '\\' ? kBackslashIndex : byte - 0x80));
}

// The length of the well-formed UTF-8 sequence at text[at]; 0 when none starts there.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
        return 1;
    std::size_t length = 0;
    // The lead narrows the range of the second byte so that overlong forms, surrogates and code
    // points past U+10FFFF are refused. Later bytes need only be 10xxxxxx. E0 80 80 gives 0
    // because 0x80 is below 0xA0.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : low;   // no overlong form
        high = c == 0xED ? 0x9F : high; // no surrogate
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : low;
        high = c == 0xF4 ? 0x8F : high; // nothing beyond U+10FFFF
    } else {
        // C0, C1, F5-FF and a stray continuation byte 80-BF never start a sequence.
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto t = static_cast<unsigned char>(text[at + i]);
        if (i == 1 ? (t < low || t > high) : (t & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Whether the UTF-8 character must be written byte by byte; its cp932 form in cp932 otherwise.
bool needsBytes(std::string_view character, Kind kind, CString *cp932 = nullptr) {
    // A lone byte here is ASCII. It is kept as it is, except a backslash in a path, which
    // PathToNative would otherwise turn into a separator.
    if (character.size() == 1)
        return kind == Kind::Path && character[0] == '\\';
    CString converted;
    std::string back;
    // A character is kept as cp932 only if it converts and converts back to the same bytes, and if
    // its cp932 form does not begin with the reserved lead, which would read back as a reserved
    // character.
    if (!Utf8ToCp932(character, converted) || !Cp932ToUtf8(converted.Bytes(), back) ||
        back != character)
        return true;
    if (static_cast<unsigned char>(converted[0]) == kReservedLead)
        return true;
    if (cp932 != nullptr)
        *cp932 = std::move(converted);
    return false;
}

// Whether a character that a run of reserved characters spells under the kind shows as itself;
// otherwise the run shows as its user-defined characters.
bool spells(std::string_view character, Kind kind) {
    // Under any kind but Name, a run shows as the character it spells only when FromNative itself
    // would have reserved that character. For names, every run keeps showing as its user-defined
    // characters.
    return kind != Kind::Name && needsBytes(character, kind);
}

bool hasReserved(std::string_view cp932) {
    // Steps by whole cp932 characters so that a trail byte equal to the reserved lead is not taken
    // for one. The byte after a lead found here is not checked.
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        if (c == kReservedLead)
            return true;
        if (CString::IsLeadByte(c))
            ++i;
    }
    return false;
}

// Calls plain(piece) for each run of ordinary characters and reserved(bytes, piece) for each run
// of reserved characters (the bytes they stand for, and the cp932 text of the run).
template <typename Plain, typename Reserved>
bool visit(std::string_view cp932, Plain plain, Reserved reserved) {
    std::size_t start = 0;
    std::size_t i = 0;
    // Ordinary characters advance by their cp932 length. At a reserved character the pending plain
    // piece is passed on first, then all reserved characters that follow are gathered into one run
    // of decoded bytes.
    while (i < cp932.size()) {
        if (reservedByte(cp932, i) < 0) {
            i += CString::IsLeadByte(static_cast<unsigned char>(cp932[i])) ? 2 : 1;
            continue;
        }
        if (i > start && !plain(cp932.substr(start, i - start)))
            return false;
        std::string bytes;
        start = i;
        for (int byte; (byte = reservedByte(cp932, i)) >= 0; i += 2)
            bytes += static_cast<char>(byte);
        if (!reserved(std::string_view(bytes), cp932.substr(start, i - start)))
            return false;
        start = i;
    }
    // A lead byte at the very end moves i past the size, so i is clamped before the last plain
    // piece is cut.
    i = std::min(i, cp932.size());
    return start >= i || plain(cp932.substr(start, i - start));
}

// The cp932 text converted to UTF-8; strict answers false on bytes that are no cp932, else
// each such character becomes U+FFFD.
bool plainToUtf8(std::string_view cp932, bool strict, std::string &utf8) {
    std::string out;
    if (Cp932ToUtf8(cp932, out)) {
        utf8 += out;
        return true;
    }
    if (strict)
        return false;
    for (std::size_t i = 0; i < cp932.size();) {
        // A lead byte and a byte of the trail range make one character; anything else is one.
        std::size_t length = 1;
        if (i + 1 < cp932.size() && CString::IsLeadByte(static_cast<unsigned char>(cp932[i]))) {
            const auto trail = static_cast<unsigned char>(cp932[i + 1]);
            if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))
                length = 2;
        }
        // An unconvertible unit, such as a lone lead byte, becomes the UTF-8 bytes of U+FFFD. Both
        // branches append to utf8 rather than replace it.
        utf8 += Cp932ToUtf8(cp932.substr(i, length), out) ? out : "\xEF\xBF\xBD";
        i += length;
    }
    return true;
}

// Splits the bytes of a run of reserved characters (run, two cp932 bytes for each) into the
// characters they spell under the kind, given to spelled(character), and the rest, given to
// other(reserved characters of run).
template <typename Spelled, typename Other>
bool splitRun(std::string_view bytes, std::string_view run, Kind kind, Spelled spelled,
              Other other) {
    // Offsets into run are twice those into bytes, because each decoded byte took two cp932 bytes.
    // A byte that starts no well-formed sequence goes to other alone; a sequence that does not
    // spell goes to other whole.
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = utf8Length(bytes, i);
        if (length > 0 && spells(bytes.substr(i, length), kind)) {
            if (!spelled(bytes.substr(i, length)))
                return false;
        } else {
            length = std::max<std::size_t>(length, 1);
            if (!other(run.substr(2 * i, 2 * length)))
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

CString FromNative(std::string_view native, Kind kind) {
    // A backslash counts only in a path. ASCII text without one is already cp932 and is returned
    // unchanged.
    const bool backslash = kind == Kind::Path && native.find('\\') != std::string_view::npos;
    const bool ascii = std::all_of(native.begin(), native.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && !backslash)
        return CString(native);
    if (!backslash) {
        CString whole;
        std::string back;
        // The one-piece conversion is kept only if it round-trips exactly and holds no reserved
        // lead. Otherwise each character decides on its own, so a name with one invalid byte keeps
        // its other characters as cp932 and only that byte is reserved.
        if (Utf8ToCp932(native, whole) && Cp932ToUtf8(whole.Bytes(), back) && back == native &&
            !hasReserved(whole.Bytes()))
            return whole;
    }
    std::string cp932;
    for (std::size_t i = 0; i < native.size();) {
        const std::size_t length = utf8Length(native, i);
        const std::string_view character = native.substr(i, std::max<std::size_t>(length, 1));
        CString converted;
        // Invalid UTF-8 is written one byte at a time. A rejected character becomes one reserved
        // character per UTF-8 byte, so a three-byte character takes six cp932 bytes.
        if (length == 0 || needsBytes(character, kind, &converted)) {
            for (const char byte : character)
                appendReserved(cp932, static_cast<unsigned char>(byte));
        } else {
            cp932 += length == 1 ? std::string(character) : converted.Bytes();
        }
        i += character.size();
    }
    return CString(std::move(cp932));
}

bool PathToNative(std::string_view cp932, std::string &native) {
    std::string out;
    // Plain pieces must convert strictly, while reserved runs give back the native bytes they
    // stand for. native is changed only on success.
    const bool converted = visit(
        cp932,
        [&out](std::string_view plain) {
            std::string utf8;
            if (!Cp932ToUtf8(plain, utf8))
                return false;
            // Converted first: a trail byte of cp932 may be 0x5C.
            std::replace(utf8.begin(), utf8.end(), '\\', '/');
            out += utf8;
            return true;
        },
        [&out](std::string_view bytes, std::string_view) {
            out += bytes;
            return true;
        });
    if (!converted)
        return false;
    native = std::move(out);
    return true;
}

bool ToShownUtf8(std::string_view cp932, Kind kind, bool strict, std::string &utf8) {
    std::string out;
    // Characters that a run spells go out as their UTF-8 bytes, and the other reserved characters
    // are converted as cp932 like plain text, so strict applies to them as well. utf8 is set only
    // on success.
    if (!hasReserved(cp932)) {
        if (!plainToUtf8(cp932, strict, out))
            return false;
        utf8 = std::move(out);
        return true;
    }
    const auto plain = [&](std::string_view piece) { return plainToUtf8(piece, strict, out); };
    const bool converted = visit(cp932, plain, [&](std::string_view bytes, std::string_view run) {
        return splitRun(
            bytes, run, kind,
            [&out](std::string_view character) {
                out += character;
                return true;
            },
            plain);
    });
    if (!converted)
        return false;
    utf8 = std::move(out);
    return true;
}

bool VisitShown(std::string_view cp932, Kind kind, bool strict,
                const std::function<void(std::string_view)> &shown,
                const std::function<void(unsigned char)> &byte) {
    const auto plain = [&](std::string_view piece) {
        std::string utf8;
        if (!plainToUtf8(piece, strict, utf8))
            return false;
        shown(utf8);
        return true;
    };
    // Unlike ToShownUtf8, reserved characters that spell nothing are reported through byte, one
    // native byte each, instead of being converted for display.
    return visit(cp932, plain, [&](std::string_view bytes, std::string_view run) {
        return splitRun(
            bytes, run, kind,
            [&](std::string_view character) {
                shown(character);
                return true;
            },
            [&](std::string_view reserved) {
                for (std::size_t i = 0; i < reserved.size(); i += 2)
                    byte(static_cast<unsigned char>(reservedByte(reserved, i)));
                return true;
            });
    });
}

void VisitCharacters(std::string_view cp932, Kind kind,
                     const std::function<void(std::string_view, std::string_view)> &each) {
    // Reports each character once, with its UTF-8 form and the cp932 bytes it occupies. Conversion
    // is never strict here, so an unconvertible character arrives as U+FFFD, and the callbacks'
    // results are ignored.
    const auto plain = [&](std::string_view piece) {
        for (std::size_t i = 0; i < piece.size();) {
            const std::size_t length =
                CString::IsLeadByte(static_cast<unsigned char>(piece[i])) && i + 1 < piece.size()
                    ? 2
                    : 1;
            std::string utf8;
            plainToUtf8(piece.substr(i, length), false, utf8);
            each(utf8, piece.substr(i, length));
            i += length;
        }
        return true;
    };
    visit(cp932, plain, [&](std::string_view bytes, std::string_view run) {
        for (std::size_t i = 0; i < bytes.size();) {
            std::size_t length = utf8Length(bytes, i);
            if (length > 0 && spells(bytes.substr(i, length), kind)) {
                each(bytes.substr(i, length), run.substr(2 * i, 2 * length));
            } else {
                // A reserved character that spells nothing is reported alone, as a two-byte cp932
                // character, even when its byte begins a longer sequence.
                length = 1;
                plain(run.substr(2 * i, 2));
            }
            i += length;
        }
        return true;
    });
}

// The byte is taken as one of those FromNative reserves: 0x80-0xFF or the backslash.
CString Reserved(unsigned char byte) {
    std::string cp932;
    appendReserved(cp932, byte);
    return CString(std::move(cp932));
}

// Runs that spell a character under path rules are replaced by the cp932 of FromUtf8 of that
// character. Plain text and the remaining reserved characters are copied byte for byte.
CString ShownInCp932(const CString &text) {
    if (!hasReserved(text.Bytes()))
        return text;
    std::string out;
    visit(
        text.Bytes(),
        [&out](std::string_view plain) {
            out += plain;
            return true;
        },
        [&out](std::string_view bytes, std::string_view run) {
            return splitRun(
                bytes, run, Kind::Path,
                [&out](std::string_view character) {
                    out += FromUtf8(character).Bytes();
                    return true;
                },
                [&out](std::string_view other) {
                    out += other;
                    return true;
                });
        });
    return CString(std::move(out));
}

// A plain character is 2 bytes when it starts with a lead byte that has a byte after it, and 1
// otherwise.
std::size_t CharacterLength(std::string_view cp932, std::size_t at) {
    if (at >= cp932.size())
        return 0;
    if (reservedByte(cp932, at) < 0)
        return CString::IsLeadByte(static_cast<unsigned char>(cp932[at])) && at + 1 < cp932.size()
                   ? 2
                   : 1;
    std::string bytes;
    // Counts the whole UTF-8 sequence that the following reserved characters start, up to four
    // bytes and whatever the kind. Three reserved characters forming a three-byte sequence give 6,
    // and one that starts no sequence gives 2.
    for (std::size_t i = at; i < cp932.size() && bytes.size() < 4; i += 2) {
        const int byte = reservedByte(cp932, i);
        if (byte < 0)
            break;
        bytes += static_cast<char>(byte);
    }
    return 2 * std::max<std::size_t>(utf8Length(bytes, 0), 1);
}

} // namespace NativeText
