// The INI layout rules as one table of cases: the text before, the
// operation, and the value read or the text after. The profile code's own
// test runs it (tests/core/profile_test.cpp), and under Windows the reads are
// also made through the system's GetPrivateProfileStringA
// (tests/win32/profile_compare_test.cpp).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/profile.h"

namespace test {

using namespace std::string_literals;

// Holds the expected results of INI reads and writes as plain data: a row gives a file's bytes,
// one operation and the outcome to compare with. The helpers turn UTF-8 text into UTF-16 bytes and
// supply long strings, so that a row can spell its file exactly. Data runs one way, from the
// string constants through units16 and its wrappers into kLayout. The order of definition matters:
// kLayout is built at start-up from constants that must already hold their text, so a new constant
// belongs above the table.
enum class Op { Get, Set };

// An aggregate filled by position: the rows of kLayout list the seven fields in this order, so a
// field added or moved here has to be followed in each row.
struct LayoutCase {
    const char* what;
    // Raw bytes of the whole file, not text in one encoding. A row whose bytes include NUL needs
    // the s suffix on its literal, or the string would end at the first NUL.
    std::string before;
    Op op;
    // Spelled as the caller asks for it, which may differ in letter case from the file: "Position"
    // has to find "[position]".
    const char* section;
    const char* key;
    // Get rows leave it empty and carry their answer in expected.
    std::string value;                    // Set only
    // An empty string and nothing are different answers: "k=" reads as "", while a key that is not
    // there reads as nothing.
    std::optional<std::string> expected;  // Get: value read; Set: text after; nothing: missing / refused
};

// Has to stay longer than kMaxValue, or the rows about capping would no longer cut anything.
inline const std::string kLong(3000, 'a');
// The same letter as kLong, so it equals the part of kLong that is left after the cut.
inline const std::string kCapped(core::profile::kMaxValue, 'a');
// Becomes 400000 bytes in the UTF-16 rows, since each letter takes two.
inline const std::string kLong200k(200000, 'b');  // longer than one read of a file
// U+FEFF in UTF-8. Passed through units16 the same three bytes become the single unit FEFF, which
// is how one row makes a second mark.
inline const std::string kBom = "\xEF\xBB\xBF";

// The UTF-16 units of UTF-8 text, in one byte order, without a mark.
inline std::string units16(std::string_view utf8, bool littleEndian) {
    std::string out;
    // Appends one 16-bit unit as two bytes. The unit must not exceed 0xFFFF, since higher bits
    // would be lost in the cast of the high byte.
    auto put = [&](unsigned u) {
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        // The letter "[" (0x5B) comes out as 5B 00 in little-endian order and as 00 5B in
        // big-endian.
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    };
    // No step in the loop header: the index moves by whole sequences at the end of the body.
    for (std::size_t i = 0; i < utf8.size();) {
        // Where char is signed, 0xC3 would be negative and pass the test for ASCII below, hence
        // the cast.
        auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone decides the length: C3 gives 2, E2 gives 3, F0 gives 4. The text
        // must be complete, well-formed UTF-8, because the following bytes are neither checked nor
        // counted against the end of the view.
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Strips the length bits from the lead byte: the mask is 0x1F for two bytes, 0x0F for
        // three and 0x07 for four.
        unsigned code = n == 1 ? c : c & (0x3F >> (n - 1));
        // Each further byte adds six bits. For E2 82 AC the code goes from 2 to 0x82 and then to
        // 0x20AC, the euro sign.
        for (std::size_t k = 1; k < n; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // Beyond 0xFFFF a character needs two units, a surrogate pair. For U+1F600 the rest is
        // 0xF600: its upper bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
        if (code >= 0x10000) {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            // A surrogate value never needs to come from here in the rows: the lone one is joined
            // on as bytes, because well-formed UTF-8 cannot express it.
            put(code);
        }
        i += n;
    }
    return out;
}
// Adds no mark, so its result can be joined on after utf16le text or kLoneHigh without putting a
// second mark in the middle of the file.
inline std::string le16(std::string_view utf8) { return units16(utf8, true); }
// Files as Notepad saves "Unicode" (FF FE) and "Unicode big endian" (FE FF).
inline std::string utf16le(std::string_view utf8) { return "\xFF\xFE" + le16(utf8); }
inline std::string utf16be(std::string_view utf8) { return "\xFE\xFF" + units16(utf8, false); }
// The unit D800, low byte first. The s suffix is essential: the first byte is NUL, and without it
// the string would be empty.
inline const std::string kLoneHigh = "\x00\xD8"s;  // a unit of UTF-16LE that no low surrogate follows
// One character each of two, three and four bytes, so it takes units16 through its longer
// sequences and the surrogate pair. Nine bytes here become four units, eight bytes, in UTF-16.
inline const std::string kBeyondAscii = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // é, the euro sign, an emoji
// The key laugh stands in the second section, so a read of it has to get past the first one. The
// CRLF line ends are part of what the rows check.
inline const std::string kClockFile = "[Position]\r\nX=110\r\nY=60\r\n[Options]\r\nlaugh=0\r\n";

// Rules that are easy to miss in the rows: a new key goes after the last key of its section, so
// with "a=1", a blank line, "; about B" and "[B]", the line "c=2" lands right after "a=1" and the
// comment stays with B. Replacing "  KEY = old " keeps the file's spelling but drops the blanks,
// giving "KEY=new". Reads cap a value, writes store it whole. New lines copy the file's line ends,
// with LF for an empty file. UTF-16 with an odd last byte can be read, but a write to it is
// refused.
inline const LayoutCase kLayout[] = {
    {"the clock's own file", kClockFile, Op::Get, "Options", "laugh", "", "0"},
    {"names ignore case", "[position]\nx=5\n", Op::Get, "Position", "X", "", "5"},
    {"value case kept", "[S]\nk=MiXeD\n", Op::Get, "s", "K", "", "MiXeD"},
    {"missing key", "[S]\nj=1\n", Op::Get, "S", "k", "", std::nullopt},
    {"missing section", "[T]\nk=1\n", Op::Get, "S", "k", "", std::nullopt},
    {"empty file", "", Op::Get, "S", "k", "", std::nullopt},
    {"blanks around names and value", "  [  Position  ]  \n  X  =  5  \n", Op::Get, "Position", "X", "", "5"},
    {"tabs are blanks", "\t[Position]\t\nX\t=\t5\t\n", Op::Get, "Position", "X", "", "5"},
    {"inner blanks are part of names", "[My Place]\nmy key=1\n", Op::Get, "my place", "MY KEY", "", "1"},
    {"name must match whole", "[Positions]\nX=1\n[Position]\nXY=2\n", Op::Get, "Position", "X", "", std::nullopt},
    {"double quotes removed", "[S]\nk=  \" a b \"  \n", Op::Get, "S", "k", "", " a b "},
    {"single quotes removed", "[S]\nk='a'\n", Op::Get, "S", "k", "", "a"},
    {"one pair only", "[S]\nk=\"\"a\"\"\n", Op::Get, "S", "k", "", "\"a\""},
    {"mismatched quotes kept", "[S]\nk=\"a'\n", Op::Get, "S", "k", "", "\"a'"},
    {"lone quote kept", "[S]\nk=\"\n", Op::Get, "S", "k", "", "\""},
    {"empty value found", "[S]\nk=\n", Op::Get, "S", "k", "", ""},
    {"split at first equals", "[S]\nk = a=b\n", Op::Get, "S", "k", "", "a=b"},
    {"first duplicate key wins", "[S]\nk=1\nK=2\n", Op::Get, "S", "k", "", "1"},
    {"first duplicate section wins", "[S]\nk=1\n[s]\nk=2\n", Op::Get, "S", "k", "", "1"},
    {"later duplicate section unread", "[S]\na=1\n[S]\nk=2\n", Op::Get, "S", "k", "", std::nullopt},
    {"comment line ignored", "[S]\n;k=1\n  ; k=2\nk=3\n", Op::Get, "S", "k", "", "3"},
    {"comment keeps the section open", "[S]\n; note\n\nk=3", Op::Get, "S", "k", "", "3"},
    {"text after bracket ignored", "[S] ; about S\nk=1\n", Op::Get, "S", "k", "", "1"},
    {"unclosed bracket opens nothing", "[T]\n[S\nk=1\n", Op::Get, "T", "k", "", "1"},
    {"line without equals ignored", "[S]\nk\nk=2\n", Op::Get, "S", "k", "", "2"},
    {"CRLF", "[S]\r\nk=1\r\n", Op::Get, "S", "k", "", "1"},
    {"CRLF, last key", "[S]\r\nj=0\r\nk=1\r\n", Op::Get, "S", "k", "", "1"},
    {"lone CR", "[S]\rk=1\rj=2", Op::Get, "S", "j", "", "2"},
    {"no final line break", "[S]\nk=1", Op::Get, "S", "k", "", "1"},
    {"NUL bytes are ordinary bytes", "[S]\n\0\0=x\nk=a\0b\n"s, Op::Get, "S", "k", "", "a\0b"s},
    {"key before any section", "k=1\n[S]\nj=2\n", Op::Get, "S", "k", "", std::nullopt},
    {"key in another section", "[T]\nk=1\n[S]\n", Op::Get, "S", "k", "", std::nullopt},
    {"value capped", "[S]\nk=" + kLong + "\n", Op::Get, "S", "k", "", kCapped},
    {"quoted value capped", "[S]\nk=\"" + kLong + "\"\n", Op::Get, "S", "k", "", kCapped},
    {"quoted 2047 whole", "[S]\nk='" + kCapped + "'\n", Op::Get, "S", "k", "", kCapped},

    {"new file", "", Op::Set, "S", "k", "v", "[S]\nk=v\n"},
    {"replace in place, spelling and CRLF kept", "[s]\r\n  KEY = old \r\nz=1\r\n", Op::Set, "S", "key", "new",
     "[s]\r\nKEY=new\r\nz=1\r\n"},
    {"replace last line without break", "[S]\nk=1", Op::Set, "S", "k", "2", "[S]\nk=2"},
    {"replace first duplicate only", "[S]\nk=1\nk=2\n", Op::Set, "S", "k", "9", "[S]\nk=9\nk=2\n"},
    {"new key after last key of its section", "[A]\na=1\n\n; about B\n[B]\nb=1\n", Op::Set, "a", "c", "2",
     "[A]\na=1\nc=2\n\n; about B\n[B]\nb=1\n"},
    {"new key in empty section", "[A]\n; none yet\n[B]\n", Op::Set, "A", "k", "v", "[A]\nk=v\n; none yet\n[B]\n"},
    {"new key after last line without break", "[A]\na=1", Op::Set, "A", "b", "2", "[A]\na=1\nb=2\n"},
    {"new key into first duplicate section", "[A]\nx=1\n[B]\n[A]\ny=1\n", Op::Set, "A", "z", "9",
     "[A]\nx=1\nz=9\n[B]\n[A]\ny=1\n"},
    {"new section at end", "; top\n[A]\na=1\n", Op::Set, "B", "b", "2", "; top\n[A]\na=1\n[B]\nb=2\n"},
    {"new section after missing line break", "[A]\na=1", Op::Set, "B", "b", "2", "[A]\na=1\n[B]\nb=2\n"},
    {"new lines follow CRLF file", "[A]\r\na=1\r\n", Op::Set, "B", "b", "2", "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
    {"new lines follow lone-CR file", "[A]\ra=1\r", Op::Set, "A", "b", "2", "[A]\ra=1\rb=2\r"},
    {"key before any section left alone", "k=1\n", Op::Set, "A", "k", "2", "k=1\n[A]\nk=2\n"},
    {"commented key left alone", "[A]\n;k=1\n", Op::Set, "A", "k", "2", "[A]\nk=2\n;k=1\n"},
    {"long value stored whole", "", Op::Set, "A", "k", kLong, "[A]\nk=" + kLong + "\n"},
    {"refused: line break in value", "", Op::Set, "A", "k", "1\n[B]", std::nullopt},
    {"refused: equals in key", "", Op::Set, "A", "k=x", "1", std::nullopt},
    {"refused: empty key", "", Op::Set, "A", "", "1", std::nullopt},
    {"refused: bracket in section", "", Op::Set, "A]x", "k", "1", std::nullopt},
    {"refused: blank-padded key", "", Op::Set, "A", " k", "1", std::nullopt},

    // A UTF-8 byte-order mark belongs to no line: read past, kept on writing.
    {"mark before the first section", kBom + "[Position]\r\nX=5\r\n", Op::Get, "Position", "X", "", "5"},
    {"mark before a key of no section", kBom + "X=5\n[Position]\n", Op::Get, "Position", "X", "", std::nullopt},
    {"half a mark is part of the line", "\xEF\xBB[Position]\nX=5\n", Op::Get, "Position", "X", "", std::nullopt},
    {"a mark later is part of its line", "[S]\n" + kBom + "k=1\n", Op::Get, "S", "k", "", std::nullopt},
    {"mark kept, value replaced in place", kBom + "[Position]\r\nX=1\r\n", Op::Set, "position", "x", "2",
     kBom + "[Position]\r\nX=2\r\n"},
    {"mark kept, key added to its section", kBom + "[Position]\nX=1\n", Op::Set, "Position", "Y", "3",
     kBom + "[Position]\nX=1\nY=3\n"},
    {"mark alone: section right after it", kBom, Op::Set, "Position", "X", "1", kBom + "[Position]\nX=1\n"},
    {"half a mark is an open line", "\xEF\xBB", Op::Set, "S", "k", "1", "\xEF\xBB\n[S]\nk=1\n"},

    // Lines longer than a read: the rewrite copies around a change in any chunk.
    {"long line replaced across chunks", "[S]\nk=" + kLong200k + "\nz=1\n", Op::Set, "S", "k", "2", "[S]\nk=2\nz=1\n"},
    {"key added after a long line", "[S]\nk=" + kLong200k + "\n[T]\n", Op::Set, "S", "j", "2",
     "[S]\nk=" + kLong200k + "\nj=2\n[T]\n"},
    {"section added after a long open line", "; " + kLong200k, Op::Set, "S", "k", "1", "; " + kLong200k + "\n[S]\nk=1\n"},

    // UTF-16 with its mark: read as UTF-8, rewritten in its byte order, every other unit kept.
    {"UTF-16LE: the clock's own file", utf16le(kClockFile), Op::Get, "Options", "laugh", "", "0"},
    {"UTF-16LE: a key of the first section", utf16le(kClockFile), Op::Get, "position", "y", "", "60"},
    {"UTF-16BE: the clock's own file", utf16be(kClockFile), Op::Get, "Position", "X", "", "110"},
    {"UTF-16LE: LF and lone CR", utf16le("[S]\nk=1\rj=2"), Op::Get, "S", "j", "", "2"},
    {"UTF-16LE: blanks and quotes", utf16le("  [ S ]\r\n k = ' a ' \r\n"), Op::Get, "S", "k", "", " a "},
    {"UTF-16LE: beyond ASCII reads as UTF-8", utf16le("[S]\r\nk=" + kBeyondAscii + "\r\n"), Op::Get, "S", "k", "",
     kBeyondAscii},
    {"UTF-16LE: a lone surrogate reads as U+FFFD", utf16le("[S]\r\nk=a") + kLoneHigh + le16("b\r\n"), Op::Get, "S", "k",
     "", "a\xEF\xBF\xBD" "b"},
    {"UTF-16LE: an odd last byte on a line of its own", utf16le("[S]\r\nk=1\r\n") + "Z", Op::Get, "S", "k", "", "1"},
    {"UTF-16LE: an odd last byte after a value", utf16le("[S]\r\nk=12") + "3", Op::Get, "S", "k", "", "12"},
    {"UTF-16LE: value capped", utf16le("[S]\nk=" + kLong + "\n"), Op::Get, "S", "k", "", kCapped},
    {"UTF-16LE: a key after a line longer than a read", utf16le("[S]\nk=" + kLong200k + "\nj=2\n"), Op::Get, "S", "j",
     "", "2"},
    {"UTF-16LE: the mark alone", "\xFF\xFE", Op::Get, "S", "k", "", std::nullopt},
    {"UTF-16LE: a second mark is part of the first line", utf16le("\xEF\xBB\xBF[S]\nk=1"), Op::Get, "S", "k", "",
     std::nullopt},
    {"UTF-16 without a mark is 8-bit", le16("[S]\r\nk=1\r\n"), Op::Get, "S", "k", "", std::nullopt},

    {"UTF-16LE: replaced in place, layout kept",
     utf16le("; mine\r\n[Other]\r\nX = 5\r\n\r\n[POSITION]\r\n  x = 100 \r\nY=120\r\n; end"), Op::Set, "Position",
     "X", "140", utf16le("; mine\r\n[Other]\r\nX = 5\r\n\r\n[POSITION]\r\nx=140\r\nY=120\r\n; end")},
    {"UTF-16BE: replaced in place", utf16be("[Position]\r\nX=1\r\n"), Op::Set, "Position", "X", "2",
     utf16be("[Position]\r\nX=2\r\n")},
    {"UTF-16LE: a new key follows the file's LF", utf16le("[Position]\nX=1\n[Options]\n"), Op::Set, "Position", "Y",
     "2", utf16le("[Position]\nX=1\nY=2\n[Options]\n")},
    {"UTF-16LE: a new section after an open line", utf16le("[A]\r\na=1"), Op::Set, "B", "b", "2",
     utf16le("[A]\r\na=1\r\n[B]\r\nb=2\r\n")},
    {"UTF-16BE: a new section at the end", utf16be("[A]\r\n"), Op::Set, "Options", "laugh", "0",
     utf16be("[A]\r\n[Options]\r\nlaugh=0\r\n")},
    {"UTF-16LE: the mark alone, section after it", "\xFF\xFE", Op::Set, "Position", "X", "1",
     utf16le("[Position]\nX=1\n")},
    {"UTF-16LE: a value beyond ASCII stored as UTF-16", utf16le("[S]\r\n"), Op::Set, "S", "k", kBeyondAscii,
     utf16le("[S]\r\nk=" + kBeyondAscii + "\r\n")},
    {"UTF-16LE: a lone surrogate kept unit for unit", utf16le("[S]\r\nj=a") + kLoneHigh + le16("b\r\n[T]\r\n"), Op::Set,
     "S", "k", "1", utf16le("[S]\r\nj=a") + kLoneHigh + le16("b\r\nk=1\r\n[T]\r\n")},
    {"UTF-16LE: a lone surrogate at the very end kept", utf16le("[S]\r\nj=") + kLoneHigh, Op::Set, "T", "k", "1",
     utf16le("[S]\r\nj=") + kLoneHigh + le16("\r\n[T]\r\nk=1\r\n")},
    {"UTF-16LE: a line longer than a read replaced", utf16le("[S]\nk=" + kLong200k + "\nz=1\n"), Op::Set, "S", "k", "2",
     utf16le("[S]\nk=2\nz=1\n")},
    {"refused: UTF-16LE with an odd last byte", utf16le("[S]\r\nk=1\r\n") + "Z", Op::Set, "S", "k", "2", std::nullopt},
    {"refused: a value of no UTF-8 into UTF-16", utf16le("[S]\r\n"), Op::Set, "S", "k", "\xFF", std::nullopt},
    {"refused: a key of no UTF-8 into UTF-16", utf16le("[S]\r\n"), Op::Set, "S", "\xC3", "1", std::nullopt},
    {"an 8-bit file takes any bytes", "[S]\r\n", Op::Set, "S", "k", "\xFF", "[S]\r\nk=\xFF\r\n"},
};

}  // namespace test
