#pragma once

#include "platform/core/CString.h"

#include <cstddef>
#include <string_view>

// The encodings in which text files of other software come. Inside the system every text stays
// cp932: a UTF-8 file is turned into cp932 as it is read; a UTF-16 or EUC-JP file is not read.
enum class TextEncoding { Cp932, Utf8, Utf16, EucJp };

// How well the bytes of one line read as Japanese text in each encoding. Every character read
// costs by its kind: ASCII, kana, full-width digits and letters and JIS X 0208 kanji of level 1
// least; level 2 kanji and the punctuation of JIS X 0208's first two rows a little more; other
// JIS X 0208 characters, cp932's NEC row and JIS X 0213 kanji more; cp932's IBM rows more;
// user-defined characters and characters of no Japanese set (other scripts, rare CJK) most.
// Half-width katakana cost little where they spell kana as Japanese does, a little more beside
// a kanji or kana (境界ｸｲ1 is an ordinary Windows name; UTF-8 read as cp932, 貂ｬ轤ｹ, holds many),
// much in an order Japanese never takes (EUC-JP read as cp932: ｱｬﾅﾀ, ･｢) and more right after
// an ASCII letter or digit (UTF-8 Latin-1 read as cp932: Josﾃｩ); so does an ASCII letter or rare
// symbol right after a kanji (cp932 read as UTF-8: 聖[). A reading of bytes that are not of its
// encoding is impossible. A UTF-8 reading tells something with a character of three or four
// bytes, two characters of two bytes in a row (Водка) or one of Latin-1 right after an ASCII
// letter or digit (José, 35°); an EUC-JP one only with two kana or level-1 kanji in a row.
// Fewer bytes (one two-byte UTF-8 character, two half-width katakana, an EUC-JP kanji of level
// 2) are as well the bytes of characters of the other encodings.
class LineReadings {
  public:
    void Feed(std::string_view bytes);
    // The line reads clearly better in one encoding than in the other: the other is impossible,
    // or the reading tells something and the other costs more by a lead (an EUC-JP reading that
    // tells nothing is passed over). A UTF-8 or EUC-JP line in a cp932 file needs a small lead,
    // a cp932 or EUC-JP line in a UTF-8 file a large one.
    bool Beats(TextEncoding better, TextEncoding worse) const;
    // The encoding (cp932, UTF-8 or EUC-JP) the line reads clearly best in; false when none.
    bool Counts(TextEncoding &encoding) const;

    // One encoding's reading of the line, character by character.
    struct Reading {
        int cost = 0;
        bool valid = true;
        int pending = 0;        // bytes the current character still needs
        unsigned code = 0;      // the current character so far
        unsigned char lead = 0; // its first byte
        int kind = 0;           // the kind of the character read last (0 at the start)
        unsigned char half = 0; // the half-width katakana read last, 0 after anything else
        int run = 0;            // kana and common kanji in a row (EUC-JP)
        bool twoByte = false;   // the character read last took two bytes (UTF-8)
        bool tells = false;     // the reading tells something (see above)
        void Take(int kind, unsigned char byte);
        void Fail() {
            valid = false;
            pending = 0;
        }
    };

  private:
    const Reading &reading(TextEncoding encoding) const;
    void feedCp932(unsigned char c);
    void feedUtf8(unsigned char c);
    void feedEucJp(unsigned char c);

    Reading m_cp932;
    Reading m_utf8;
    Reading m_eucJp;
};

// Decides a text file's encoding from its bytes, fed in order in pieces of any size. A file that
// starts with the UTF-8 mark (EF BB BF) is UTF-8; one that starts with a UTF-16 mark (FF FE or
// FE FF) is UTF-16. Any other file is judged line by line (LineReadings): each line that reads
// clearly best in one encoding counts for it, and the file is UTF-8 when more lines count for
// UTF-8 than for cp932 (and no fewer than for EUC-JP), EUC-JP when more count for EUC-JP than
// for either, and cp932 otherwise, as the Windows programs write it: also a file with no line
// that counts, of ASCII, of half-width katakana pairs or of names whose bytes read as well
// either way.
class TextEncodingDetector {
  public:
    static constexpr std::string_view MARK = "\xEF\xBB\xBF";

    void Feed(std::string_view bytes);
    // The bytes fed so far decide the encoding whatever follows (a mark was seen): the rest of
    // the file need not be fed.
    bool IsDecided() const { return m_mark || m_utf16; }
    // The encoding of a file of the bytes fed so far.
    TextEncoding GetEncoding() const;
    // The file starts with the UTF-8 mark.
    bool HasMark() const { return m_mark; }

    // Whether the bytes are valid UTF-8 throughout.
    static bool IsValidUtf8(std::string_view bytes);
    // Where the first sequence that is not UTF-8 starts and how many bytes of it were taken
    // before it failed (at least one); the offset is npos when all of the bytes are UTF-8.
    static std::size_t FirstInvalidUtf8(std::string_view bytes, std::size_t &length);

  private:
    void feedLines(std::string_view bytes);

    int m_head = 0;            // bytes of the UTF-8 mark matched at the start; -1 once it cannot be
    bool m_mark = false;       // the UTF-8 mark was matched whole
    int m_fed = 0;             // bytes fed, counted up to two (for the UTF-16 marks)
    unsigned char m_first = 0; // the first byte fed
    bool m_utf16 = false;      // the file starts with a UTF-16 mark
    LineReadings m_line;       // the line being fed
    int m_votes[4] = {};       // lines that read clearly best in each encoding
};

// Why a line of a text file cannot be read into cp932.
enum class TextLineFault {
    None,
    NotUtf8,  // a file decided to be UTF-8 (by its mark) has a line that is not UTF-8
    NotCp932, // a character that cp932 cannot hold (in a UTF-8 file)
    BadCp932, // bytes that are no cp932 character (in a cp932 file)
    Utf16,    // the file is UTF-16
    // A line of a cp932 file that reads clearly better as UTF-8 or EUC-JP (LineReadings): a line
    // of another file joined to a cp932 one, which read as cp932 would be other characters. A
    // line that is no cp932 and valid UTF-8 is one whatever its characters.
    MixedUtf8,
    // A line of a UTF-8 file judged by its lines that reads clearly better as cp932 or EUC-JP.
    MixedCp932,
    EucJp, // the file is EUC-JP
};

// Where the first bytes that are no cp932 character (by iconv's "CP932", as every conversion at
// the edges) start; npos when all of them are cp932.
std::size_t FirstInvalidCp932(std::string_view cp932);

// Turns one line of a file of the encoding into cp932 (iconv's "CP932"); a cp932 line stays as
// it is once it is found to be cp932 and to read no better as UTF-8 or EUC-JP (LineReadings). A
// line of a UTF-8 file must be UTF-8; where the file was judged by its lines (judged: no mark),
// it must also read no better as cp932 or EUC-JP. No line of an EUC-JP file but ASCII is read.
// On a fault the line is left as it was.
TextLineFault DecodeTextLine(TextEncoding encoding, CString &line, bool judged = false);

// The reason for the user, in cp932 Japanese, naming what of the line (as it stands in the
// file) is at fault: the codes of the characters cp932 lacks, or the bytes, in hexadecimal, that
// are not UTF-8 or not cp932. Empty for None.
CString TextLineFaultReason(TextLineFault fault, const CString &line);
