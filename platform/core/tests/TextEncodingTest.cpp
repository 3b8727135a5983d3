// The encoding of text files of other software: the rule, fed in any pieces, the check of each
// line and its reason, and the file that reads by it.
#include "platform/core/TextEncoding.h"
#include "platform/core/EncodedTextFile.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TextForms.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

namespace {

using testsupport::Utf8Bytes;

using namespace std::string_literals;

const char *kind(const std::string &bytes, std::size_t piece = 0) {
    TextEncodingDetector detector;
    if (piece == 0)
        detector.Feed(bytes);
    for (std::size_t i = 0; piece > 0 && i < bytes.size(); i += piece)
        detector.Feed(std::string_view(bytes).substr(i, piece));
    switch (detector.GetEncoding()) {
    case TextEncoding::Utf8:
        return "utf8";
    case TextEncoding::Utf16:
        return "utf16";
    case TextEncoding::EucJp:
        return "eucjp";
    case TextEncoding::Cp932:
        break;
    }
    return "cp932";
}

TEST(TextEncodingTest, Utf8ByTheMarkOrByASequenceOfThreeOrFourBytes) {
    const std::string kanji = Utf8Bytes(u8"測点1,1,2\n");
    const std::pair<std::string, const char *> cases[] = {
        {kanji, "utf8"},
        {"\xEF\xBB\xBFP1,1,2\n", "utf8"},
        {"\xEF\xBB", "cp932"},
        {"P1,1,2\n", "cp932"},
        // cp932 half-width katakana pairs that are valid UTF-8 of two bytes: ﾐｶ, ﾎｼ, ﾂｱ, and
        // the last pair of all, ﾟﾟ (U+07DF).
        {"\xD0\xB6\x31,\xCE\xBC\x32,\xC2\xB1\x31,\xDF\xDF\n", "cp932"},
        // Two-byte characters in a word or right after an ASCII letter or digit (as cp932:
        // Cafﾃｩ, ﾐ漬ｾﾐｴﾐｺﾐｰ, ﾎ釆｣, 35ﾂｰ); a single one alone is as well two half-width katakana.
        {"Caf\xC3\xA9,1,2\n", "utf8"},
        {Utf8Bytes(u8"Водка\nΔΣ\n"), "utf8"},
        {Utf8Bytes(u8"m²,35°,12±3,Müller\n"), "utf8"},
        // Symbols of three bytes with no Japanese: 1−2, Ⅱ2, ①, ㈱, №, —, ‖.
        {Utf8Bytes(u8"1\u22122,1,2\n"), "utf8"},
        {Utf8Bytes(u8"\u21612\n"), "utf8"},
        {Utf8Bytes(u8"\u2460 \u3231 \u2116 \u2014 \u2016\n"), "utf8"},
        // The edges of the sequences: U+07FF is two bytes, U+0800 three, U+10000 four, and
        // U+D7FF, U+E000 and U+10FFFF are characters.
        {"\xDF\xBF", "cp932"},
        {"\xE0\xA0\x80", "utf8"},
        {"\xF0\x90\x80\x80", "utf8"},
        {"\xED\x9F\xBF\xE0\xA0\x80", "utf8"},
        {"\xEE\x80\x80", "utf8"},
        {"\xF4\x8F\xBF\xBF\xE0\xA0\x80", "utf8"},
        // No overlong form (of two, three or four bytes), surrogate or character beyond
        // U+10FFFF, nor a sequence cut at the end.
        {"\xC1\xBF\xE0\xA0\x80", "cp932"},
        {"\xE0\x9F\xBF\xE0\xA0\x80", "cp932"},
        {"\xF0\x8F\xBF\xBF\xE0\xA0\x80", "cp932"},
        {"\xED\xA0\x80\xE0\xA0\x80", "cp932"},
        {"\xED\xBF\xBF\xE0\xA0\x80", "cp932"},
        {"\xF4\x90\x80\x80\xE0\xA0\x80", "cp932"},
        {kanji + "\xE3\x81", "cp932"},
        // cp932 kanji; UTF-8 Japanese spoilt by a byte that is no UTF-8.
        {"\x91\xAA\x93\x5F\x31\n", "cp932"},
        {kanji + "\xB1\n", "cp932"},
        // The UTF-16 marks, only at the start.
        {"\xFF\xFE"
         "P\x00"
         "1\x00"s,
         "utf16"},
        {"\xFE\xFF\x00P\x00"
         "1"s,
         "utf16"},
        {"\xFF\xFE", "utf16"},
        {"\xFF", "cp932"},
        {"\xFE\xFE\x00P"s, "cp932"},
        {"P\xFF\xFE", "cp932"},
    };
    for (const auto &[bytes, expected] : cases) {
        // Pieces cut anywhere decide the same.
        for (std::size_t piece : {0, 1, 2, 3})
            EXPECT_STREQ(kind(bytes, piece), expected) << bytes << " in pieces of " << piece;
    }
    // Every pair of half-width katakana (A1-DF) that starts a cp932 name stays cp932.
    for (int a = 0xA1; a <= 0xDF; ++a) {
        for (int b = 0xA1; b <= 0xDF; ++b) {
            const std::string name{static_cast<char>(a), static_cast<char>(b), '1'};
            ASSERT_STREQ(kind(name + "," + name + "\n"), "cp932") << std::hex << a << " " << b;
        }
    }
    // The ends of the Japanese scripts, inside and just outside, are UTF-8 alike.
    for (const char32_t c :
         {0x2FFF, 0x3000, 0x30FF, 0x3100, 0x33FF, 0x3400, 0x4DBF, 0x4DC0, 0x4DFF, 0x4E00,
          0x9FFF, 0xA000, 0xF8FF, 0xF900, 0xFAFF, 0xFB00, 0xFEFF, 0xFF00, 0xFFEF, 0xFFF0}) {
        const std::string bytes{static_cast<char>(0xE0 | (c >> 12)),
                                static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                                static_cast<char>(0x80 | (c & 0x3F))};
        EXPECT_STREQ(kind("P" + bytes + Utf8Bytes(u8"点")), "utf8")
            << std::hex << static_cast<unsigned>(c);
    }
}

// What a line of a file of the encoding becomes: its cp932 bytes, or the reason it is refused.
std::string decoded(TextEncoding encoding, const std::string &bytes, bool judged = false) {
    CString line(bytes);
    const TextLineFault fault = DecodeTextLine(encoding, line, judged);
    if (fault == TextLineFault::None)
        return line.Bytes();
    EXPECT_EQ(line.Bytes(), bytes) << "a line at fault is left as it was";
    return "!" + TextLineFaultReason(fault, line).Bytes();
}

TEST(TextEncodingTest, ALineIsCheckedAndTheFaultNamedInItsReason) {
    const auto badCp932 = [](const char *bytes) {
        return std::string("!シフトJISとして正しくないバイト列(") + bytes + ")があります。";
    };
    using E = TextEncoding;
    const std::string mixed = "!UTF-8の行とShift_JISの行が混在しています。Shift_JISかUTF-8のど"
                              "ちらかにそろえて保存し直してください。";
    const std::pair<std::string, std::string> cp932[] = {
        // Kanji, half-width katakana, the NEC rows (①, ㈱), the IBM rows and the user-defined
        // characters of lead bytes F0-F9 are cp932.
        {"\x91\xAA\x93\x5F ﾎｼ2 \x87\x40\x87\x8A \xED\x40\xEE\xFC\xFA\x40\xFC\x4B", ""},
        {"\xF0\x40\xF9\xFC", ""},
        // A lone lead byte, at the end or before a byte that cannot follow it.
        {"R\xFC", badCp932("FC")},
        {"Q\x81,1.0,", badCp932("81 2C")},
        {"\x82\x7F", badCp932("82 7F")},
        // Single bytes that are no character, and codes of no character.
        {"a\x80", badCp932("80")},
        {"\xA0", badCp932("A0")},
        {"\xFD\xFE\xFF", badCp932("FD")},
        {"\x85\x40", badCp932("85 40")},
        // A mark inside cp932 text.
        {"v\x82\xA0\xEF\xBB\xBF", badCp932("EF BB")},
        // UTF-8 that is no cp932 (境界1: E5 A2 is a kanji, 83 E7 is none; Москва), whatever
        // the widths of its characters.
        {"\xE5\xA2\x83\xE7\x95\x8C\x31", mixed},
        {Utf8Bytes(u8"Москва"), mixed},
        // UTF-8 whose bytes are cp932 too, all its characters ones cp932 holds: "杭1" (E6 9D AD
        // 31 is "譚ｭ1"), also beside a two-byte "ж". "燿｡" (E0 A0 A1) is U+0821 as UTF-8, which
        // cp932 lacks, and "ﾐｶ" (D0 B6) is two bytes of UTF-8: both stay cp932.
        {"A01,\xE6\x9D\xAD\x31,", mixed},
        {"\xD0\xB6 \xE6\x9D\xAD", mixed},
        {"\xE0\xA0\xA1", ""},
        {"\xD0\xB6", ""},
    };
    for (const auto &[bytes, expected] : cp932)
        EXPECT_EQ(decoded(E::Cp932, bytes), expected.empty() ? bytes : expected) << bytes;

    // In a UTF-8 file: the characters cp932 lacks by their codes, each once, and the bytes
    // that are no UTF-8.
    EXPECT_EQ(decoded(E::Utf8, Utf8Bytes(u8"測点\u301C1 \u2212")), "測点～1 −");
    EXPECT_EQ(decoded(E::Utf8, Utf8Bytes(u8"P\u2013\u00A0\uFEFF\u2013\U00020BB7")),
              "!シフトJISで表せない文字(U+2013、U+00A0、U+FEFF、U+20BB7)があります。");
    EXPECT_EQ(decoded(E::Utf8, "ok\x91\xAA"), "!UTF-8として正しくないバイト列(91)があります。");
    EXPECT_EQ(decoded(E::Utf8, "\xE3\x81\x41"),
              "!UTF-8として正しくないバイト列(E3 81)があります。");
    EXPECT_EQ(decoded(E::Utf16, "P1"),
              "!UTF-16のファイルは読み込めません。Shift_JISかUTF-8で保存し直してください。");
}

const std::string kMixed = "!UTF-8の行とShift_JISの行が混在しています。Shift_JISかUTF-8のどちら"
                           "かにそろえて保存し直してください。";
const std::string kEucJp =
    "!EUC-JPのファイルは読み込めません。Shift_JISかUTF-8で保存し直してください。";

TEST(TextEncodingTest, ALineIsReadInTheEncodingItReadsBestIn) {
    struct Case {
        TextEncoding file;
        std::string bytes;
        std::string expected; // empty: the line as it stands
    };
    using E = TextEncoding;
    const Case cases[] = {
        // UTF-8 joined to a cp932 file, holding characters cp932 lacks: as cp932 they would be
        // 蝪｡1, 蜑晞屬2, 鬆ｰ3, and a user-defined character before ｮｷ.
        {E::Cp932, Utf8Bytes(u8"塡1"), kMixed},
        {E::Cp932, Utf8Bytes(u8"剝離2"), kMixed},
        {E::Cp932, Utf8Bytes(u8"頰3"), kMixed},
        {E::Cp932, Utf8Bytes(u8"𠮷田4"), kMixed},
        // cp932 names whose bytes are UTF-8 too, of characters cp932 holds (莉子 is 栎q).
        {E::Cp932, "莉子", ""},
        {E::Cp932, "莉絵,1.0", ""},
        {E::Cp932, "邨山", ""},
        {E::Cp932, "蜻浦", ""},
        {E::Cp932, "驟雨", ""},
        // EUC-JP (測点1) reads as ﾂｬﾅﾀ1 in cp932: a line of another file.
        {E::Cp932,
         "\xC2\xAC\xC5\xC0"
         "1",
         kMixed},
        // cp932 names with a survey suffix whose bytes are EUC-JP or UTF-8 too (凜ｸｲ1 is a
        // level-2 and a level-1 kanji in EUC-JP; 雉① is 資@ in UTF-8, 莉珠№1 is 从 and a Hangul
        // syllable, 關山No.1 is 萎RNo.1).
        {E::Cp932, "凜ｸｲ1", ""},
        {E::Cp932, "雉①", ""},
        {E::Cp932, "莉珠№1", ""},
        {E::Cp932, "關山No.1", ""},
        // A user-defined character of rows F0-F4 before あ, in a UTF-8 file: as UTF-8 it is
        // one character of no script (U+100A0, U+400A0, ...).
        {E::Utf8, "\xF0\x90\x82\xA0", kMixed},
        {E::Utf8, "\xF1\x80\x82\xA0", kMixed},
        {E::Utf8, "\xF2\xBF\x82\xA0", kMixed},
        {E::Utf8,
         "\xF3\x80\x82\xA0"
         "1",
         kMixed},
        {E::Utf8, "\xF4\x80\x82\xA0", kMixed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decoded(c.file, c.bytes, true), c.expected.empty() ? c.bytes : c.expected)
            << c.bytes;
}

class EncodedTextFileTest : public testsupport::TempFolderTest {
  protected:
    std::vector<std::string> read(const std::string &bytes, TextEncoding expected) {
        EncodedTextFile file;
        EXPECT_TRUE(file.Open(put(bytes, "t.txt"), CFile::modeRead | CFile::typeText));
        EXPECT_EQ(file.GetEncoding(), expected);
        std::vector<std::string> lines;
        CString line;
        TextLineFault fault;
        bool lineEnd = false;
        while (file.ReadLine(line, fault, &lineEnd)) {
            lines.push_back(std::string(line.Bytes()) + (lineEnd ? "|" : "") +
                            (fault == TextLineFault::NotCp932     ? "!cp932"
                             : fault == TextLineFault::NotUtf8    ? "!utf8"
                             : fault == TextLineFault::BadCp932   ? "!bytes"
                             : fault == TextLineFault::Utf16      ? "!utf16"
                             : fault == TextLineFault::MixedUtf8  ? "!mixed"
                             : fault == TextLineFault::MixedCp932 ? "!mixed"
                             : fault == TextLineFault::EucJp      ? "!eucjp"
                                                                  : ""));
        }
        return lines;
    }
};

TEST_F(EncodedTextFileTest, LinesComeInCp932WithoutTheMark) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(read(Utf8Bytes(u8"\uFEFF測点\u301C1,1\r\nﾎｼ2\nlast"), TextEncoding::Utf8),
              (Lines{"測点～1,1|", "ﾎｼ2|", "last"}));
    EXPECT_EQ(read("\x91\xAA\x93\x5F\r\n\xCE\xBC"
                   "2\r\n",
                   TextEncoding::Cp932),
              (Lines{"測点|", "ﾎｼ2|"}));
    // A character cp932 lacks, and a file whose mark promises UTF-8 that it is not.
    EXPECT_EQ(read(Utf8Bytes(u8"点1\n点\U0001F600\n"), TextEncoding::Utf8),
              (Lines{"点1|", "\xE7\x82\xB9\xF0\x9F\x98\x80|!cp932"}));
    EXPECT_EQ(read("\xEF\xBB\xBFok\n\x91\xAA\n", TextEncoding::Utf8),
              (Lines{"ok|", "\x91\xAA|!utf8"}));
    // A file of one UTF-8 line and one cp932 line is cp932, as the Windows programs write: its
    // UTF-8 line is one of another file.
    EXPECT_EQ(read(Utf8Bytes(u8"P0\n境界1\n") + "\x93\x5F" + "2\n", TextEncoding::Cp932),
              (Lines{"P0|", "\xE5\xA2\x83\xE7\x95\x8C\x31|!mixed",
                     "\x93\x5F"
                     "2|"}));
    // A UTF-16 file, either way round: one line at fault, and no more.
    EXPECT_EQ(read("\xFF\xFEP\x00\r\x00\n\x00"s, TextEncoding::Utf16), (Lines{"!utf16"}));
    EXPECT_EQ(read("\xFE\xFF\x00P\x00\r\x00\n"s, TextEncoding::Utf16), (Lines{"!utf16"}));

    EncodedTextFile file;
    EXPECT_FALSE(file.Open(path("t.txt"), CFile::modeWrite | CFile::typeText));
    EXPECT_EQ(get("t.txt"), "\xFE\xFF\x00P\x00\r\x00\n"s);
}

TEST_F(EncodedTextFileTest, AFileIsReadInTheEncodingItsLinesReadInAndRefusedWhereOneDoesNot) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string bytes;
        TextEncoding expected;
        Lines lines;
    };
    using E = TextEncoding;
    const std::string gaiji = "\xF0\x90\x82\xA0"; // a user-defined character before あ
    const Case cases[] = {
        // cp932 names whose bytes are UTF-8 too, alone in a file (as UTF-8: 栎q1, U+A816) and
        // among cp932 names.
        {"莉子1\r\n", E::Cp932, {"莉子1|"}},
        {"槇本1\r\n", E::Cp932, {"槇本1|"}},
        {"A00\r\n莉子1\r\n測点2\r\n", E::Cp932, {"A00|", "莉子1|", "測点2|"}},
        // A UTF-8 line of a character cp932 lacks, joined to a cp932 file.
        {"測点1\r\n" + Utf8Bytes(u8"塡2\r\n") + "測点3\r\n",
         E::Cp932,
         {"測点1|", Utf8Bytes(u8"塡2|!mixed"), "測点3|"}},
        // A UTF-8 file with one cp932 line: that line is refused, not the first of the file.
        {Utf8Bytes(u8"P0\n境界1\n") + "点2\n" + Utf8Bytes(u8"境界3\n"),
         E::Utf8,
         {"P0|", "境界1|", "点2|!mixed", "境界3|"}},
        {Utf8Bytes(u8"測点1\n") + gaiji + "\n" + Utf8Bytes(u8"測点3\n"),
         E::Utf8,
         {"測点1|", gaiji + "|!mixed", "測点3|"}},
        // A UTF-8 file of Latin names: read, or refused by the codes cp932 lacks (é, ²), never
        // stored as half-width katakana (Josﾃｩ).
        {Utf8Bytes(u8"P1,35°\nJosé\nm²\n"),
         E::Utf8,
         {"P1,35°|", Utf8Bytes(u8"José|!cp932"), Utf8Bytes(u8"m²|!cp932")}},
        // EUC-JP files (測点1, 境界点) are read as neither.
        {"\xC2\xAC\xC5\xC0"
         "1,1.0,2.0,3.0\r\n",
         E::EucJp,
         {"\xC2\xAC\xC5\xC0"
          "1,1.0,2.0,3.0|!eucjp"}},
        {"P1,0.0,0.0,0.0\r\n\xB6\xAD\xB3\xA6\xC5\xC0,4.0,5.0,6.0\r\n",
         E::EucJp,
         {"P1,0.0,0.0,0.0|", "\xB6\xAD\xB3\xA6\xC5\xC0,4.0,5.0,6.0|!eucjp"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(c.bytes, c.expected), c.lines) << c.bytes;
}

// The words and names of a dictionary in EUC-JP (SKK's), in UTF-8.
std::vector<std::string> dictionaryNames(const char *path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> names;
    std::set<std::string> seen;
    const iconv_t cd = iconv_open("UTF-8", "EUC-JP");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(" /");
        if (line.empty() || line[0] == ';' || at == std::string::npos)
            continue;
        // Candidates are "/name/name;note/"; "#" stands for a number, "(" starts a formula.
        std::size_t start = at + 2;
        for (std::size_t end; (end = line.find('/', start)) != std::string::npos; start = end + 1) {
            std::string euc = line.substr(start, end - start);
            euc = euc.substr(0, euc.find(';'));
            if (euc.empty() || euc.find_first_of("#([") != std::string::npos ||
                !seen.insert(euc).second)
                continue;
            char out[1024];
            char *inPtr = euc.data(), *outPtr = out;
            std::size_t inLeft = euc.size(), outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
                names.emplace_back(out, outPtr);
        }
    }
    iconv_close(cd);
    return names;
}

// A byte that starts a UTF-8 sequence of three or four bytes.
bool wide(const std::string &bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
}

// The names of a real dictionary (Debian's skkdic), written in cp932 as the Windows program
// writes them, in UTF-8 and in EUC-JP, alone or before a point number, a survey suffix or the
// coordinates of a CSV line, are read in the encoding they were written in, or refused.
TEST(TextEncodingTest, RealNamesAreReadInTheEncodingTheyWereWrittenIn) {
    const char *const dictionary = "/usr/share/skk/SKK-JISYO.L";
    const std::vector<std::string> all = dictionaryNames(dictionary);
    if (all.empty())
        GTEST_SKIP() << dictionary << " cannot be read: scripts/setup.sh installs skkdic";
    // Every name in a cp932 file; alone, with a character cp932 lacks and in EUC-JP files,
    // every name whose cp932 bytes read as UTF-8 of three bytes, and every 50th other one.
    std::vector<std::pair<std::string, std::string>> names; // UTF-8 and cp932
    std::vector<bool> sampled;
    for (std::size_t i = 0; i < all.size(); ++i) {
        CString cp932;
        if (!Utf8ToCp932(all[i], cp932))
            continue;
        names.emplace_back(all[i], cp932.Bytes());
        sampled.push_back(
            (wide(cp932.Bytes()) && TextEncodingDetector::IsValidUtf8(cp932.Bytes())) ||
            i % 50 == 0);
    }
    ASSERT_GT(names.size(), 200000u);

    const auto readAlone = [](const std::string &bytes, CString &line) {
        TextEncodingDetector detector;
        detector.Feed(bytes + "\r\n");
        line = CString(bytes);
        if (DecodeTextLine(detector.GetEncoding(), line, true) != TextLineFault::None)
            line = "!refused";
        return detector.GetEncoding();
    };
    const auto inCp932File = [](const std::string &bytes) {
        CString line(bytes);
        return DecodeTextLine(TextEncoding::Cp932, line, true);
    };
    // Characters cp932 lacks: of JIS X 0213, and 𠮷.
    const char8_t *const lacked[] = {u8"塡", u8"剝", u8"頰", u8"𠮷", u8"鷗", u8"𩸽", u8"俱",
                                     u8"吞", u8"姸", u8"屛", u8"幷", u8"瘦", u8"繫", u8"搔",
                                     u8"摑", u8"噓", u8"蔣", u8"醬", u8"麴", u8"禱", u8"𡈽"};
    // Each suffix with the names in 100,000 at most whose cp932 line is lost, and the UTF-8
    // lines in 100,000 at most a cp932 file keeps (measured: 譚ｱ1 is UTF-8 東1, 我T1 cp932
    // 謌禅1).
    struct Suffix {
        const char8_t *text;
        double lost, kept;
        int cp932Lines = 0, cp932Lost = 0, utf8Lines = 0, utf8Kept = 0;
    };
    Suffix suffixes[] = {{u8"", 0, 0},
                         {u8"1", 0, 0},
                         {u8"点", 0, 0},
                         {u8"杭", 0, 0},
                         {u8",-1234.567,2345.678,12.3", 0, 0},
                         {u8"ｸｲ1", 1, 0},
                         {u8"ｱ1", 80, 0},
                         {u8"No.1", 1, 1150},
                         {u8"№1", 1, 0},
                         {u8"①", 1, 35},
                         {u8"１", 1, 0},
                         {u8"-1", 1, 0},
                         {u8"T1", 1, 1500}};
    int misnamed = 0, lackingLines = 0, lackingKept = 0, eucFiles = 0, eucStored = 0;
    std::vector<std::size_t> triple;
    std::string examples;
    const auto note = [&](const std::string &what) {
        if (examples.size() < 400)
            examples += what + "\n";
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto &[utf8, cp932] = names[i];
        for (Suffix &s : suffixes) {
            // Alone only where no suffix may cost a name.
            const bool alone = sampled[i] && s.lost == 0;
            const std::string suffix = Utf8Bytes(s.text);
            CString suffixCp932;
            ASSERT_TRUE(Utf8ToCp932(suffix, suffixCp932));
            const std::string cp932Line = cp932 + suffixCp932.Bytes();
            CString read;
            ++s.cp932Lines;
            if (inCp932File(cp932Line) != TextLineFault::None ||
                (alone && (readAlone(cp932Line, read) != TextEncoding::Cp932 ||
                           read.Bytes() != cp932Line))) {
                ++s.cp932Lost;
                note("cp932 " + utf8 + suffix);
            }
            // A UTF-8 line is refused in a cp932 file as one of another file.
            const std::string utf8Line = utf8 + suffix;
            if (wide(utf8Line)) {
                ++s.utf8Lines;
                const TextLineFault fault = inCp932File(utf8Line);
                misnamed += fault != TextLineFault::None && fault != TextLineFault::MixedUtf8;
                if (fault == TextLineFault::None ||
                    (alone && (readAlone(utf8Line, read) != TextEncoding::Utf8 ||
                               read.Bytes() != cp932Line))) {
                    ++s.utf8Kept;
                    note("UTF-8 " + utf8Line);
                }
            }
            if (!alone)
                continue;
            // The name with a character cp932 lacks put in it.
            const std::size_t at = utf8.size() * (i % 3) / 2;
            std::size_t cut = std::min(at, utf8.size());
            while (cut < utf8.size() && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
                ++cut;
            const std::string lacking = utf8.substr(0, cut) +
                                        Utf8Bytes(lacked[i % std::size(lacked)]) +
                                        utf8.substr(cut) + suffix;
            ++lackingLines;
            if (inCp932File(lacking) == TextLineFault::None) {
                ++lackingKept;
                note("lacking " + lacking);
            }
        }
        // A CSV file of three sampled names in EUC-JP.
        if (sampled[i])
            triple.push_back(i);
        if (triple.size() == 3) {
            const iconv_t cd = iconv_open("EUC-JP", "UTF-8");
            std::string file;
            for (const std::size_t k : triple) {
                std::string text = names[k].first + ",-1234.567,2345.678,12.3";
                std::string euc(text.size() * 2, '\0');
                char *inPtr = text.data(), *outPtr = euc.data();
                std::size_t inLeft = text.size(), outLeft = euc.size();
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
                euc.resize(euc.size() - outLeft);
                file += euc + "\r\n";
            }
            iconv_close(cd);
            TextEncodingDetector detector;
            detector.Feed(file);
            bool stored = detector.GetEncoding() != TextEncoding::EucJp;
            for (std::size_t from = 0, end;
                 stored && (end = file.find("\r\n", from)) != std::string::npos; from = end + 2) {
                CString line(file.substr(from, end - from));
                stored = DecodeTextLine(detector.GetEncoding(), line, true) == TextLineFault::None;
            }
            ++eucFiles;
            if (stored) {
                ++eucStored;
                note("EUC-JP " + names[triple[0]].first);
            }
            triple.clear();
        }
    }
    // The suffixes' limits; every UTF-8 line refused with the mixed-lines reason; 99 % of those
    // holding a character cp932 lacks refused; 98 % of the EUC-JP files (the rest spell
    // half-width katakana as Japanese does: ﾅﾂﾇﾏ).
    for (const Suffix &s : suffixes) {
        EXPECT_LE(s.cp932Lost * 100000.0, s.lost * s.cp932Lines) << Utf8Bytes(s.text);
        EXPECT_LE(s.utf8Kept * 100000.0, s.kept * s.utf8Lines) << Utf8Bytes(s.text);
    }
    EXPECT_EQ(misnamed, 0) << examples;
    EXPECT_LE(lackingKept * 100, lackingLines) << examples;
    EXPECT_LE(eucStored * 50, eucFiles) << examples;
}

} // namespace
