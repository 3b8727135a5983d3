#include "platform/core/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace {

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The kinds of characters, by how common they are in Japanese text.
enum Kind : int {
    kStart,       // nothing read yet
    kAlnum,       // ASCII letter or digit
    kAscii,       // other ASCII
    kKana,        // full-width kana, the iteration marks, ー, the combining voicing marks
    kFullAlnum,   // full-width digits and letters
    kKanji1,      // JIS X 0208 level 1
    kKanji2,      // JIS X 0208 level 2
    kPunct,       // JIS X 0208's first two rows: punctuation, brackets, common symbols
    kSymbol,      // the rest of JIS X 0208 (Greek, Cyrillic, box drawing), cp932's NEC row 13
    kExtension,   // cp932's IBM rows
    kJis0213,     // JIS X 0213 characters cp932 lacks (and JIS X 0212 ones in EUC-JP)
    kHalfKana,    // half-width katakana
    kUserDefined, // cp932's user-defined characters, Unicode's private use
    kOther,       // characters of no Japanese set that text holds: CJK, Hangul, symbols, emoji
    kForeign,     // other scripts, unassigned planes
};

constexpr int kCost[] = {0, 4, 4, 4, 4, 4, 5, 5, 6, 8, 6, 2, 14, 12, 24};

// Costs are in half steps (a kanji of level 2 is between one of level 1 and the rest). Extra
// costs: half-width katakana beside a full-width character (a kanji and katakana are ordinary
// Windows names, 境界ｸｲ1; UTF-8 read as cp932 holds them at every character), a half-width
// punctuation mark there (old data writes ｡ so), half-width katakana in an order Japanese never
// takes, a half-width punctuation mark at all, half-width katakana right after an ASCII letter
// or digit (UTF-8 Latin-1 read as cp932: Josﾃｩ, 35ﾂｰ), an ASCII letter or rare symbol right
// after a full-width character.
constexpr int kHalfBeside = 2;
constexpr int kPunctBeside = 4;
constexpr int kHalfOdd = 8;
constexpr int kHalfPunct = 2;
constexpr int kHalfAfterLatin = 4;
constexpr int kLetterAfter = 2;
constexpr int kSymbolAfter = 4;

bool fullWidth(int kind) { return kind >= kKana && kind != kHalfKana; }

bool within(unsigned char c, std::string_view set) {
    return set.find(static_cast<char>(c)) != std::string_view::npos;
}

// Half-width katakana by their cp932 bytes.
constexpr std::string_view kIColumn = "\xB7\xBC\xC1\xC6\xCB\xD0\xD8"; // ｷｼﾁﾆﾋﾐﾘ
constexpr std::string_view kUColumn = "\xB3\xB8\xBD\xC2\xC7\xCC\xD1\xD5\xD9"; // ｳｸｽﾂﾇﾌﾑﾕﾙ
constexpr std::string_view kEColumn = "\xB4\xB9\xBE\xC3\xC8\xCD\xD2\xDA"; // ｴｹｾﾃﾈﾍﾒﾚ
constexpr unsigned char kSmallA = 0xA7, kSmallO = 0xAB, kSmallYa = 0xAC, kSmallYo = 0xAE;
constexpr unsigned char kSmallTsu = 0xAF, kLong = 0xB0, kI = 0xB2, kTe = 0xC3, kTo = 0xC4;
constexpr unsigned char kFu = 0xCC, kN = 0xDD, kVoiced = 0xDE, kSemiVoiced = 0xDF, kWo = 0xA6;

bool halfPunct(unsigned char c) { return c >= 0xA1 && c <= 0xA5; } // ｡｢｣､･

bool voiceable(unsigned char c) { // ｳ, ｶ-ｺ, ｻ-ｿ, ﾀ-ﾄ, ﾊ-ﾎ, ﾜ, ｦ
    return c == 0xB3 || (c >= 0xB6 && c <= kTo) || (c >= 0xCA && c <= 0xCE) || c == 0xDC ||
           c == kWo;
}

// A half-width katakana that Japanese never writes after the one before it (0 after anything but
// half-width katakana).
bool oddHalfKana(unsigned char before, unsigned char c) {
    const bool marked = before == kVoiced || before == kSemiVoiced;
    if (halfPunct(before) && (halfPunct(c) || (c >= kWo && c <= kLong) || c >= kVoiced))
        return true;
    // ｧ and ｫ after the u column (ファ, ウォ), ｨ after the i, u and e columns (ミクシィ, フィ,
    // ティ), ｩ after ﾄ (トゥ), ｪ after the i and u columns and ｲ (シェ, ウェ, イェ); any after a
    // voicing mark.
    const bool uColumn = within(before, kUColumn);
    switch (c) {
    case kSmallA:
    case kSmallO:
        return !(uColumn || marked);
    case kSmallA + 1:
        return !(within(before, kIColumn) || uColumn || within(before, kEColumn) || marked);
    case kSmallA + 2:
        return !(before == kTo || marked);
    case kSmallA + 3:
        return !(within(before, kIColumn) || uColumn || before == kI || marked);
    default:
        break;
    }
    if (c >= kSmallYa && c <= kSmallYo)
        return !(within(before, kIColumn) || before == kTe || before == kFu || marked);
    if (c == kVoiced)
        return !voiceable(before);
    if (c == kSemiVoiced)
        return !(before >= 0xCA && before <= 0xCE);
    if (c == kSmallTsu || c == kLong)
        return before < kWo;
    return c == kN && before == 0;
}

int cp932Kind(unsigned code) {
    const unsigned lead = code >> 8;
    if (lead >= 0xF0 && lead <= 0xF9)
        return kUserDefined;
    if (lead >= 0xED)
        return kExtension;
    if (lead >= 0xE0 || code >= 0x989F)
        return kKanji2;
    if (code >= 0x889F)
        return kKanji1;
    // Hiragana, katakana; ヽヾゝゞ〃仝々〆〇ー.
    if ((code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396) ||
        (code >= 0x8152 && code <= 0x815B))
        return kKana;
    if (code >= 0x824F && code <= 0x829A)
        return kFullAlnum;
    return lead == 0x81 ? kPunct : kSymbol;
}

// The kinds of the characters of cp932 and of JIS X 0213, from iconv's tables.
struct CharTables {
    std::vector<std::uint8_t> cp932; // by double-byte code less 0x8100; kStart for no character
    std::vector<std::pair<char32_t, std::uint8_t>> unicode; // sorted

    CharTables() : cp932(0x7C00, kStart) {
        for (const bool own : {true, false}) {
            const iconv_t cd = iconv_open("UTF-32LE", own ? "CP932" : "SHIFT_JISX0213");
            if (cd == reinterpret_cast<iconv_t>(-1))
                continue;
            for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
                if (lead == 0xA0)
                    lead = 0xE0;
                for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                    char32_t c = 0;
                    if (trail == 0x7F || !decode(cd, lead, trail, c))
                        continue;
                    const unsigned code = lead << 8 | trail;
                    if (own)
                        cp932[code - 0x8100] = static_cast<std::uint8_t>(cp932Kind(code));
                    unicode.emplace_back(c, own ? cp932Kind(code) : kJis0213);
                }
            }
            iconv_close(cd);
        }
        // A character cp932 holds is of its kind there, the least costly of its codes.
        std::sort(unicode.begin(), unicode.end(), [](const auto &a, const auto &b) {
            const auto rank = [](const auto &e) {
                return std::pair(e.second == kJis0213, kCost[e.second]);
            };
            return a.first != b.first ? a.first < b.first : rank(a) < rank(b);
        });
        unicode.erase(std::unique(unicode.begin(), unicode.end(),
                                  [](const auto &a, const auto &b) { return a.first == b.first; }),
                      unicode.end());
    }

    // One double-byte character that converts to one character alone.
    static bool decode(iconv_t cd, unsigned lead, unsigned trail, char32_t &c) {
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        unsigned char out[16];
        char *inPtr = in;
        char *outPtr = reinterpret_cast<char *>(out);
        std::size_t inLeft = sizeof in, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            sizeof out - outLeft != 4)
            return false;
        c = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        return true;
    }

    int unicodeKind(char32_t c) const {
        if (c >= 0xE000 && c <= 0xF8FF)
            return kUserDefined;
        if (c == 0x3099 || c == 0x309A)
            return kKana;
        const auto it = std::lower_bound(unicode.begin(), unicode.end(), c,
                                         [](const auto &e, char32_t v) { return e.first < v; });
        if (it != unicode.end() && it->first == c)
            return it->second;
        // Symbols and punctuation, CJK radicals, symbols and ideographs, Hangul, compatibility
        // ideographs and forms, emoji. The ideographs beyond U+FFFF that Japanese writes are
        // JIS X 0213's; the others read as a user-defined character before a kana or kanji.
        const bool text = (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x2E80 && c <= 0x9FFF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
                          (c >= 0x1F300 && c <= 0x1FAFF);
        return text ? kOther : kForeign;
    }
};

const CharTables &charTables() {
    static const CharTables tables;
    return tables;
}

int asciiKind(unsigned char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? kAlnum : kAscii;
}

// How much less a reading must cost than another to read clearly better: a file decided to be
// UTF-8 gives up a line only for a large lead (a user-defined character before a kana is a
// character of no Japanese set as UTF-8), any other a small one.
int lead(TextEncoding worse) { return worse == TextEncoding::Utf8 ? 6 : 2; }

enum class Utf8Step { Pending, Done, Bad, BadBefore };

// One byte of UTF-8 into the reading: a character is pending, done (in r.code), or the bytes are
// no UTF-8, the byte a part of the bad sequence or one that breaks it off.
Utf8Step utf8Step(LineReadings::Reading &r, unsigned char c) {
    if (r.pending > 0) {
        if ((c & 0xC0) != 0x80)
            return Utf8Step::BadBefore;
        r.code = (r.code << 6) | (c & 0x3F);
        if (--r.pending > 0)
            return Utf8Step::Pending;
        // No overlong form, no surrogate, nothing beyond U+10FFFF.
        const unsigned least = r.lead >= 0xF0 ? 0x10000 : r.lead >= 0xE0 ? 0x800 : 0x80;
        return r.code < least || (r.code >= 0xD800 && r.code <= 0xDFFF) || r.code > 0x10FFFF
                   ? Utf8Step::Bad
                   : Utf8Step::Done;
    }
    r.lead = c;
    r.code = c;
    if (c < 0x80)
        return Utf8Step::Done;
    r.pending = c >= 0xC2 && c <= 0xDF   ? 1
                : c >= 0xE0 && c <= 0xEF ? 2
                : c >= 0xF0 && c <= 0xF4 ? 3
                                         : 0;
    r.code = c & (0x7F >> (r.pending + 1));
    return r.pending > 0 ? Utf8Step::Pending : Utf8Step::Bad;
}

constexpr TextEncoding kJudged[] = {TextEncoding::Cp932, TextEncoding::Utf8, TextEncoding::EucJp};

} // namespace

void LineReadings::Reading::Take(int k, unsigned char byte) {
    cost += kCost[k];
    if (k == kHalfKana) {
        if (halfPunct(byte))
            cost += kHalfPunct;
        if (fullWidth(kind))
            cost += halfPunct(byte) ? kPunctBeside : kHalfBeside;
        if (kind == kAlnum)
            cost += kHalfAfterLatin;
        if (oddHalfKana(half, byte))
            cost += kHalfOdd;
    } else if (kind == kHalfKana && fullWidth(k)) {
        cost += halfPunct(half) ? kPunctBeside : kHalfBeside;
    } else if (fullWidth(kind) && k == kAlnum && byte > '9') {
        cost += kLetterAfter;
    } else if (fullWidth(kind) && k == kAscii && within(byte, "@[\\]^_`{|}~")) {
        cost += kSymbolAfter;
    }
    kind = k;
    half = k == kHalfKana ? byte : 0;
    twoByte = false;
}

void LineReadings::Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80 && m_cp932.pending == 0 && m_utf8.pending == 0 && m_eucJp.pending == 0) {
            // An ASCII character is one in every reading. Inside a run of them only the first
            // (after what came before) and the last (before what follows) tell the readings
            // apart: the others cost every reading alike and are passed over.
            std::size_t last = i;
            while (last + 1 < bytes.size() && static_cast<unsigned char>(bytes[last + 1]) < 0x80)
                ++last;
            for (Reading *r : {&m_cp932, &m_utf8, &m_eucJp}) {
                r->Take(asciiKind(c), c);
                if (last > i)
                    r->Take(asciiKind(static_cast<unsigned char>(bytes[last])),
                            static_cast<unsigned char>(bytes[last]));
                r->run = 0;
            }
            i = last;
            continue;
        }
        if (m_cp932.valid)
            feedCp932(c);
        if (m_utf8.valid)
            feedUtf8(c);
        if (m_eucJp.valid)
            feedEucJp(c);
    }
}

void LineReadings::feedCp932(unsigned char c) {
    Reading &r = m_cp932;
    if (r.pending > 0) {
        const unsigned code = static_cast<unsigned>(r.lead) << 8 | c;
        const int k = c >= 0x40 ? charTables().cp932[code - 0x8100] : int{kStart};
        r.pending = 0;
        if (k == kStart)
            r.Fail();
        else
            r.Take(k, 0);
    } else if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) {
        r.Take(c < 0x80 ? asciiKind(c) : kHalfKana, c);
    } else if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
        r.lead = c;
        r.pending = 1;
    } else {
        r.Fail();
    }
}

void LineReadings::feedUtf8(unsigned char c) {
    Reading &r = m_utf8;
    switch (utf8Step(r, c)) {
    case Utf8Step::Pending:
        return;
    case Utf8Step::Bad:
    case Utf8Step::BadBefore:
        r.Fail();
        return;
    case Utf8Step::Done:
        break;
    }
    // A character of two bytes tells after another (Водка, ΔΣ) and, of Latin-1, right after an
    // ASCII letter or digit (José, 35°); alone it is as well a pair of half-width katakana.
    const bool two = r.code >= 0x80 && r.code < 0x800;
    r.tells =
        r.tells || r.code >= 0x800 || (two && (r.twoByte || (r.kind == kAlnum && r.code <= 0xFF)));
    // A letter of Latin, Greek or Cyrillic is one of a word: inside it as an ASCII letter.
    const bool letter = r.code >= 0xC0 && r.code < 0x530;
    if (r.code < 0x80)
        r.Take(asciiKind(c), c);
    else if (r.code >= 0xFF61 && r.code <= 0xFF9F)
        r.Take(kHalfKana, static_cast<unsigned char>(r.code - 0xFF61 + 0xA1));
    else if (letter && (r.twoByte || r.kind == kAlnum))
        r.Take(kAlnum, 0);
    else
        r.Take(charTables().unicodeKind(r.code), 0);
    if (letter)
        r.kind = kAlnum;
    r.twoByte = two;
}

void LineReadings::feedEucJp(unsigned char c) {
    Reading &r = m_eucJp;
    if (r.pending == 0) {
        if (c < 0x80) {
            r.Take(asciiKind(c), c);
            r.run = 0;
        } else if (c == 0x8E || c == 0x8F || (c >= 0xA1 && c <= 0xFE)) {
            r.lead = c;
            r.pending = c == 0x8F ? 2 : 1;
        } else {
            r.Fail();
        }
        return;
    }
    if (c < 0xA1 || c > 0xFE || (r.lead == 0x8E && c > 0xDF)) {
        r.Fail();
        return;
    }
    if (--r.pending > 0)
        return;
    if (r.lead == 0x8E) {
        // A half-width katakana.
        r.Take(kHalfKana, c);
        r.run = 0;
        return;
    }
    int k = kJis0213; // JIS X 0212 after 8F
    if (r.lead != 0x8F) {
        // Row and cell as JIS X 0208 in cp932's double-byte code.
        const unsigned row = r.lead - 0x80, cell = c - 0x80;
        const unsigned first = ((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0);
        const unsigned second = row & 1 ? cell + (cell <= 0x5F ? 0x1F : 0x20) : cell + 0x7E;
        k = charTables().cp932[(first << 8 | second) - 0x8100];
        if (k == kStart) {
            r.Fail();
            return;
        }
    }
    r.Take(k, 0);
    // Only kana and common kanji in a row tell: fewer, or rarer characters, are as likely the
    // bytes of cp932 kanji and half-width katakana.
    r.run = k == kKana || k == kKanji1 ? r.run + 1 : 0;
    r.tells = r.tells || r.run >= 2;
}

const LineReadings::Reading &LineReadings::reading(TextEncoding encoding) const {
    return encoding == TextEncoding::Utf8    ? m_utf8
           : encoding == TextEncoding::EucJp ? m_eucJp
                                             : m_cp932;
}

bool LineReadings::Beats(TextEncoding better, TextEncoding worse) const {
    const Reading &b = reading(better), &w = reading(worse);
    const bool bValid = b.valid && b.pending == 0, wValid = w.valid && w.pending == 0;
    // An EUC-JP reading that tells nothing is no sign of EUC-JP, for it or against another.
    if (!bValid || (better == TextEncoding::EucJp && !b.tells))
        return false;
    if (!wValid || (worse == TextEncoding::EucJp && !w.tells))
        return true;
    // Any cp932 that was read tells: its characters are the Windows programs' own.
    if (!(b.tells || better == TextEncoding::Cp932))
        return false;
    return b.cost + lead(worse) <= w.cost;
}

bool LineReadings::Counts(TextEncoding &encoding) const {
    for (const TextEncoding e : kJudged) {
        if (std::all_of(std::begin(kJudged), std::end(kJudged),
                        [&](TextEncoding other) { return other == e || Beats(e, other); })) {
            encoding = e;
            return true;
        }
    }
    return false;
}

void TextEncodingDetector::Feed(std::string_view bytes) {
    while (!bytes.empty() && !IsDecided()) {
        std::size_t piece = bytes.size();
        if (m_fed < 2 || m_head >= 0) {
            // The marks are matched byte by byte.
            const auto c = static_cast<unsigned char>(bytes.front());
            if (m_fed < 2) {
                if (m_fed == 1)
                    m_utf16 = (m_first == 0xFF && c == 0xFE) || (m_first == 0xFE && c == 0xFF);
                m_first = c;
                ++m_fed;
            }
            if (m_head >= 0) {
                if (c == static_cast<unsigned char>(MARK[static_cast<std::size_t>(m_head)]))
                    m_mark = ++m_head == static_cast<int>(MARK.size());
                else
                    m_head = -1;
            }
            piece = 1;
        }
        feedLines(bytes.substr(0, piece));
        bytes.remove_prefix(piece);
    }
}

void TextEncodingDetector::feedLines(std::string_view bytes) {
    // CR and LF end a line; no character of the encodings holds either byte.
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        m_line.Feed(bytes.substr(0, end));
        if (end == std::string_view::npos)
            return;
        TextEncoding vote;
        if (m_line.Counts(vote))
            ++m_votes[static_cast<int>(vote)];
        m_line = LineReadings();
        bytes.remove_prefix(end + 1);
    }
}

TextEncoding TextEncodingDetector::GetEncoding() const {
    if (m_utf16)
        return TextEncoding::Utf16;
    if (m_mark)
        return TextEncoding::Utf8;
    int votes[4];
    std::copy(std::begin(m_votes), std::end(m_votes), votes);
    TextEncoding vote;
    if (m_line.Counts(vote))
        ++votes[static_cast<int>(vote)];
    const int cp932 = votes[static_cast<int>(TextEncoding::Cp932)];
    const int utf8 = votes[static_cast<int>(TextEncoding::Utf8)];
    const int eucJp = votes[static_cast<int>(TextEncoding::EucJp)];
    if (utf8 > cp932 && utf8 >= eucJp)
        return TextEncoding::Utf8;
    if (eucJp > cp932 && eucJp > utf8)
        return TextEncoding::EucJp;
    return TextEncoding::Cp932;
}

bool TextEncodingDetector::IsValidUtf8(std::string_view bytes) {
    std::size_t length = 0;
    return FirstInvalidUtf8(bytes, length) == std::string_view::npos;
}

std::size_t TextEncodingDetector::FirstInvalidUtf8(std::string_view bytes, std::size_t &length) {
    LineReadings::Reading r;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (r.pending == 0)
            start = i;
        switch (utf8Step(r, static_cast<unsigned char>(bytes[i]))) {
        case Utf8Step::Pending:
        case Utf8Step::Done:
            break;
        case Utf8Step::Bad:
            length = i - start + 1;
            return start;
        case Utf8Step::BadBefore:
            // A byte that breaks off a sequence is no part of it.
            length = i - start;
            return start;
        }
    }
    length = r.pending > 0 ? bytes.size() - start : 0;
    return r.pending > 0 ? start : std::string_view::npos;
}

TextLineFault DecodeTextLine(TextEncoding encoding, CString &line, bool judged) {
    using E = TextEncoding;
    if (encoding == E::Utf16)
        return TextLineFault::Utf16;
    if (isAscii(line.Bytes()))
        return TextLineFault::None;
    if (encoding == E::EucJp)
        return TextLineFault::EucJp;
    LineReadings readings;
    if (encoding == E::Cp932 || judged)
        readings.Feed(line.Bytes());
    // A line that reads clearly better in another encoding than its file's is one of another
    // file joined on, whose characters the file's encoding would misread.
    const auto foreign = [&](E file) {
        return std::any_of(std::begin(kJudged), std::end(kJudged),
                           [&](E other) { return other != file && readings.Beats(other, file); });
    };
    if (encoding == E::Cp932) {
        if (foreign(E::Cp932))
            return TextLineFault::MixedUtf8;
        return FirstInvalidCp932(line.Bytes()) != std::string_view::npos ? TextLineFault::BadCp932
                                                                         : TextLineFault::None;
    }
    if (judged && foreign(E::Utf8))
        return TextLineFault::MixedCp932;
    const bool utf8 = TextEncodingDetector::IsValidUtf8(line.Bytes());
    CString cp932;
    if (utf8 && Utf8ToCp932(line.Bytes(), cp932)) {
        line = std::move(cp932);
        return TextLineFault::None;
    }
    return utf8 ? TextLineFault::NotCp932 : TextLineFault::NotUtf8;
}

CString TextLineFaultReason(TextLineFault fault, const CString &line) {
    const std::string &bytes = line.Bytes();
    CString reason;
    switch (fault) {
    case TextLineFault::None:
        break;
    case TextLineFault::NotUtf8: {
        std::size_t length = 0;
        std::size_t at = TextEncodingDetector::FirstInvalidUtf8(bytes, length);
        if (at == std::string_view::npos)
            at = bytes.size();
        reason.Format("UTF-8として正しくないバイト列(%s)があります。",
                      HexBytes(std::string_view(bytes).substr(at, length)).GetString());
        break;
    }
    case TextLineFault::NotCp932: {
        CString codes;
        for (const char32_t c : Cp932LackedCharacters(bytes))
            codes.AppendFormat(codes.IsEmpty() ? "U+%04X" : "、U+%04X", static_cast<unsigned>(c));
        reason.Format("シフトJISで表せない文字(%s)があります。", codes.GetString());
        break;
    }
    case TextLineFault::BadCp932: {
        // A lead byte is named with the byte after it, which cannot follow it.
        std::size_t at = FirstInvalidCp932(bytes);
        if (at == std::string_view::npos)
            at = bytes.size();
        const bool lead =
            at < bytes.size() && CString::IsLeadByte(static_cast<unsigned char>(bytes[at]));
        reason.Format("シフトJISとして正しくないバイト列(%s)があります。",
                      HexBytes(std::string_view(bytes).substr(at, lead ? 2 : 1)).GetString());
        break;
    }
    case TextLineFault::Utf16:
        reason = "UTF-16のファイルは読み込めません。Shift_JISかUTF-8で保存し直してください。";
        break;
    case TextLineFault::MixedUtf8:
    case TextLineFault::MixedCp932:
        reason = "UTF-8の行とShift_JISの行が混在しています。Shift_JISかUTF-8のどちらかにそろえて"
                 "保存し直してください。";
        break;
    case TextLineFault::EucJp:
        reason = "EUC-JPのファイルは読み込めません。Shift_JISかUTF-8で保存し直してください。";
        break;
    }
    return reason;
}
