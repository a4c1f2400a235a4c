// The profile service on real files, through the running platform's file
// layer as the program reaches it (platform::current().files()): the INI
// layout rules on text, then what a file keeps across reads and rewrites
// (comments, foreign keys, byte-order marks, UTF-16, line ends) and hostile
// files read safely. Standard C++ only, so it runs on every platform; the
// cases that need processes, other users or mounts are in
// tests/posix/profile_test.cpp.
#include "core/int_parse.h"
#include "core/profile.h"
#include "platform/platform.h"
#include "tests/support/chunked_source.h"
#include "tests/support/file_fixture.h"
#include "tests/support/large_files.h"
#include "tests/support/profile_layout_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;
using core::profile::profileGet;
using core::profile::profileSet;
using test::slurp;
using test::spit;
using test::TempDir;

namespace {

using namespace std::string_literals;
using test::kBom;
using test::le16;
using test::utf16be;
using test::utf16le;

core::profile::file::Layer& files() { return platform::current().files(); }

// ---- Layout rules (the table is shared with the comparison with the system under Wine).

using test::kLayout;
using test::Op;

// A Get case is read twice, from the whole text and through a source that gives it in chunks,
// where a line may be split between two reads. A Set case compares the whole text after the
// change; a refused change gives no text, so there is nothing to read back.
TEST(ProfileLayoutTest, TableOfCases) {
    for (const auto& c : kLayout) {
        SCOPED_TRACE(c.what);
        if (c.op == Op::Get) {
            EXPECT_EQ(profileGet(c.before, c.section, c.key), c.expected);
            test::ChunkedSource chunks(c.before);
            EXPECT_EQ(profileGet(chunks, c.section, c.key), c.expected) << "read in chunks";
            continue;
        }
        auto after = profileSet(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.expected);
        if (after) {
            auto stored = profileGet(*after, c.section, c.key);
            // Reading cuts a value at kMaxValue characters, so a longer one can only be compared
            // by its first part.
            EXPECT_EQ(stored, c.value.substr(0, core::profile::kMaxValue)) << "reads back";
        }
    }
}

// ---- Files.

// Names in a folder other than the settings file: leftover temporaries, or a lock file.
std::vector<std::string> strayFiles(const std::string& folder, const std::string& name) {
    std::vector<std::string> stray = test::namesIn(folder);
    stray.erase(std::remove(stray.begin(), stray.end(), name), stray.end());
    return stray;
}


class ProfileFileTest : public ::testing::Test {
protected:
    // dir must stay declared before ini: members are initialised in that order, and ini's
    // initialiser calls dir.file.
    TempDir dir;
    std::string ini = dir.file("Zamtrel.ini");
};

TEST_F(ProfileFileTest, ReadingAMissingFileGivesTheDefaultAndCreatesNothing) {
    EXPECT_EQ(core::profile::readString(files(), ini, "Position", "X", "10"), "10");
    // A folder cannot be read as a settings file, so a read falls back to the default and a write
    // reports false.
    EXPECT_EQ(core::profile::readString(files(), dir.path(), "Position", "X", "d"), "d") << "a folder as the file";
    EXPECT_FALSE(core::profile::writeString(files(), dir.path(), "Position", "X", "1")) << "a folder as the file";
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(ProfileFileTest, RoundTripKeepsCommentsAndForeignKeysByteForByte) {
    const std::string before =
        "; Velmora settings\r\n"
        "[Other]\r\n"
        "X = kept as is ; not ours\r\n"
        "\r\n"
        "[POSITION]\r\n"
        "  x = 7   \r\n"
        "Theme=\"dark\"\r\n"
        "\r\n"
        "; trailing note\r\n"
        "[Unknown]\r\n"
        "\t odd  line without equals\r\n"
        "bin=\x01\x02\xff";
    spit(ini, before);
    // Each write works on the result of the one before. X matches the line under [POSITION]
    // because names compare without regard to case; Y goes in after the last line of that section,
    // before its blank line; [Options] does not exist, so it is added at the end, once the
    // unfinished last line has a line break.
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "X", "-20"));
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "Y", "300"));
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Options", "laugh", "0"));
    // The changed line keeps the file's spelling of the key but loses the blanks around it: "  x =
    // 7   " becomes "x=-20".
    const std::string after =
        "; Velmora settings\r\n"
        "[Other]\r\n"
        "X = kept as is ; not ours\r\n"
        "\r\n"
        "[POSITION]\r\n"
        "x=-20\r\n"
        "Theme=\"dark\"\r\n"
        "Y=300\r\n"
        "\r\n"
        "; trailing note\r\n"
        "[Unknown]\r\n"
        "\t odd  line without equals\r\n"
        "bin=\x01\x02\xff\r\n"
        "[Options]\r\n"
        "laugh=0\r\n";
    EXPECT_EQ(slurp(ini), after);
    EXPECT_EQ(core::profile::readString(files(), ini, "position", "x", ""), "-20");
    // The quotes stay in the file and are taken off on reading, while a semicolon after a value
    // starts no comment and belongs to the value.
    EXPECT_EQ(core::profile::readString(files(), ini, "Position", "Theme", ""), "dark");
    EXPECT_EQ(core::profile::readString(files(), ini, "Other", "x", ""), "kept as is ; not ours");
    EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());
}

// ---- Hostile files: the reader neither crashes nor hangs, and still finds what is there.

struct HostileCase {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* key;
    // A std::string rather than a char pointer because one expected value is a NUL followed by 7,
    // which a C string would end at once.
    std::string expected;  // "<default>" when nothing is to be found
};

void randomBytes(const std::string& path, std::size_t size, bool withKey) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. The section
    // added below starts with a line break because the garbage may end in the middle of a line.
    std::mt19937 random(20240517);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    spit(path, bytes + (withKey ? "\n[Position]\nX=7\n" : ""));
}

using test::hundredMegabytes;
using test::hundredMegabytesOfUtf16;

// UTF-16LE of random units (lone surrogates, line breaks and all) after the mark, then the section.
void randomUnits(const std::string& path) {
    std::mt19937 random(20261225);
    // An even number of bytes, 524288 units, so the section appended after them still starts on a
    // unit boundary; one byte more would shift each later character.
    std::string units(1 << 20, '\0');
    for (char& b : units) b = static_cast<char>(random());
    spit(path, "\xFF\xFE" + units + le16("\n[Position]\nX=7\n"));
}

const std::string kTenMegabytes(10 << 20, '1');

// In "\0007" the escape ends after three octal digits, so it is a NUL followed by the character 7,
// and the s suffix keeps the full length. A 10 MB value is cut to kMaxValue characters on reading,
// but the reader still has to pass over the rest of its line to find Y.
const HostileCase kHostile[] = {
    {"NUL bytes", [](const std::string& p) { spit(p, std::string(5000, '\0') + "\n[Position]\0\nX=\0007\n"s); },
     "X", "\0007"s},
    {"binary garbage", [](const std::string& p) { randomBytes(p, 1 << 20, false); }, "X", "<default>"},
    {"binary garbage, then the key", [](const std::string& p) { randomBytes(p, 1 << 20, true); }, "X", "7"},
    {"100 MB", hundredMegabytes, "X", "7"},
    {"10 MB value", [](const std::string& p) { spit(p, "[Position]\nX=" + kTenMegabytes + "\nY=3"); }, "X",
     std::string(core::profile::kMaxValue, '1')},
    {"after a 10 MB value", [](const std::string& p) { spit(p, "[Position]\nX=" + kTenMegabytes + "\nY=3"); }, "Y",
     "3"},
    {"10 MB of blanks before a key", [](const std::string& p) { spit(p, "[Position]\n" + std::string(10 << 20, ' ') + "Y=4 "); },
     "Y", "4"},
    {"UTF-16LE garbage, then the key", randomUnits, "X", "7"},
    {"100 MB of UTF-16LE", hundredMegabytesOfUtf16, "X", "7"},
    {"UTF-16LE, 10 MB value", [](const std::string& p) { spit(p, utf16le("[Position]\nX=" + kTenMegabytes + "\nY=3")); },
     "X", std::string(core::profile::kMaxValue, '1')},
};

TEST_F(ProfileFileTest, HostileFilesAreReadSafely) {
    for (const auto& c : kHostile) {
        SCOPED_TRACE(c.what);
        c.make(ini);
        EXPECT_EQ(core::profile::readString(files(), ini, "Position", c.key, "<default>"), c.expected);
    }
}

TEST_F(ProfileFileTest, WriterKeepsAHugeLineWhole) {
    std::string before = "[Position]\nX=" + kTenMegabytes + "\r\n; end\r\n";
    spit(ini, before);
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "Y", "5"));
    // The cut at kMaxValue applies to reading: the rewrite copies the long line in full. The file
    // mixes line ends, and the new line takes \n, as the file's first line has, not the \r\n of
    // the line just above it.
    EXPECT_EQ(slurp(ini), "[Position]\nX=" + kTenMegabytes + "\r\nY=5\n; end\r\n");
    // What reading gives is a run of ones cut at kMaxValue, too large for a 32-bit integer, so
    // readInteger falls back to its default of 10.
    EXPECT_EQ(core::readInteger(core::profile::readString(files(), ini, "Position", "X", ""), 10), 10);
}

// ---- A byte-order mark an editor wrote: the first section is found, and
// writes keep the mark and the one section.

TEST_F(ProfileFileTest, ByteOrderMarkIsReadPastAndKept) {
    // Were the mark taken as part of the first line, "[Position]" would not be seen as a header:
    // both reads would give 10, and the first write would add a second section.
    spit(ini, kBom + "[Position]\r\nX=100\r\nY=120\r\n");
    EXPECT_EQ(core::profile::readString(files(), ini, "Position", "X", "10"), "100");
    EXPECT_EQ(core::profile::readString(files(), ini, "Position", "Y", "10"), "120");
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "X", "140"));
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "Y", "150"));
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Options", "laugh", "0"));
    EXPECT_EQ(slurp(ini), kBom + "[Position]\r\nX=140\r\nY=150\r\n[Options]\r\nlaugh=0\r\n");
}

// ---- UTF-16 files, as the system's profile service reads and writes them.

struct Utf16Case {
    const char* what;
    std::string (*encode)(std::string_view);
};

const Utf16Case kUtf16[] = {{"UTF-16LE", utf16le}, {"UTF-16BE", utf16be}};

TEST_F(ProfileFileTest, Utf16FileIsReadAndRewrittenInItsByteOrderKeepingEveryOtherUnit) {
    for (const auto& c : kUtf16) {
        SCOPED_TRACE(c.what);
        spit(ini, c.encode("; Velmora\r\n[Other]\r\nX = 5\r\n\r\n[POSITION]\r\n  x = 100 \r\nY=120\r\n; end\r\n"));
        EXPECT_EQ(core::profile::readString(files(), ini, "Position", "X", "10"), "100");
        EXPECT_EQ(core::profile::readString(files(), ini, "Position", "Y", "10"), "120");
        EXPECT_EQ(core::profile::readString(files(), ini, "Options", "laugh", "1"), "1");
        ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "X", "140"));
        ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "Y", "150"));
        ASSERT_TRUE(core::profile::writeString(files(), ini, "Options", "laugh", "0"));
        EXPECT_EQ(slurp(ini), c.encode("; Velmora\r\n[Other]\r\nX = 5\r\n\r\n[POSITION]\r\nx=140\r\nY=150\r\n; end\r\n"
                                       "[Options]\r\nlaugh=0\r\n"));
        EXPECT_EQ(core::profile::readString(files(), ini, "Other", "X", ""), "5");
        EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());
    }
}

TEST_F(ProfileFileTest, Utf16FileThatDoesNotDecodeWholeIsReadButNeverRewritten) {
    // The extra byte is half a UTF-16 unit. Reading can still give X from the units before it, but
    // a change is refused, so the bytes that do not decode stay as they are.
    const std::string odd = utf16le("[Position]\r\nX=100\r\n") + "Z";
    spit(ini, odd);
    EXPECT_EQ(core::profile::readString(files(), ini, "Position", "X", "10"), "100");
    EXPECT_FALSE(core::profile::writeString(files(), ini, "Position", "X", "5")) << "an odd last byte";
    EXPECT_FALSE(core::profile::writeString(files(), ini, "Options", "laugh", "0"));
    // Storing the value already there needs no change to the file, so it succeeds even where a
    // rewrite is refused.
    EXPECT_TRUE(core::profile::writeString(files(), ini, "Position", "X", "100")) << "the value is there already";
    EXPECT_EQ(slurp(ini), odd);
    EXPECT_TRUE(strayFiles(dir.path(), "Zamtrel.ini").empty());

    spit(ini, utf16le("[Position]\r\n"));
    EXPECT_FALSE(core::profile::writeString(files(), ini, "Position", "X", "\xFF")) << "a value of no UTF-8";
    EXPECT_EQ(slurp(ini), utf16le("[Position]\r\n"));
}

// ---- Line ends of a new file, and of a file without any: the layer's.

TEST_F(ProfileFileTest, ANewFileOrOneWithoutALineBreakEndsLinesAsThePlatformDoes) {
    const std::string br = files().newFileLineEnd();
#ifdef _WIN32
    ASSERT_EQ(br, "\r\n") << "Windows";
#else
    ASSERT_EQ(br, "\n") << "POSIX";
#endif
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "X", "1"));
    EXPECT_EQ(slurp(ini), "[Position]" + br + "X=1" + br);
    // The last line is unfinished and shows no line end to follow, so the layer's is used both to
    // finish it and for the new lines.
    spit(ini, "; mine");
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Position", "X", "1"));
    EXPECT_EQ(slurp(ini), "; mine" + br + "[Position]" + br + "X=1" + br);
    // Both kinds of existing line end are tried, so on each platform one of them differs from the
    // layer's own.
    spit(ini, "[Position]\r\n");
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Options", "laugh", "0"));
    EXPECT_EQ(slurp(ini), "[Position]\r\n[Options]\r\nlaugh=0\r\n") << "an existing file keeps its own";
    spit(ini, "[Position]\n");
    ASSERT_TRUE(core::profile::writeString(files(), ini, "Options", "laugh", "0"));
    EXPECT_EQ(slurp(ini), "[Position]\n[Options]\nlaugh=0\n") << "an existing file keeps its own";
}

struct LineEndCase {
    std::string before;
    std::string after;  // with key k=1 in [S], "\r\n" for a text without line breaks
};

// The first four texts hold no line break and so take the caller's \r\n; the other three keep
// their own, even a lone \r. Two rows hold only a mark, which stays in front, and the UTF-16 one
// also decides how the new lines are encoded.
const LineEndCase kLineEnds[] = {
    {"", "[S]\r\nk=1\r\n"},
    {"; mine", "; mine\r\n[S]\r\nk=1\r\n"},
    {kBom, kBom + "[S]\r\nk=1\r\n"},
    {"\xFF\xFE", utf16le("[S]\r\nk=1\r\n")},
    {"[S]\nj=1\n", "[S]\nj=1\nk=1\n"},
    {"[S]\rj=1", "[S]\rj=1\rk=1\r"},
    {utf16le("[S]\n"), utf16le("[S]\nk=1\n")},
};

TEST(ProfileLayoutTest, TheLineEndForATextWithoutAnyIsTheCallersOnly) {
    for (const auto& c : kLineEnds) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(profileSet(c.before, "S", "k", "1", "\r\n"), c.after);
    }
}

}  // namespace
