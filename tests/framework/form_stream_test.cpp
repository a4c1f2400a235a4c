// The binary form stream: the writer's encoding of each kind of value, the
// reader's of every value type it takes, a text and its stream read as the
// same parts, the program's embedded streams the same as the texts in the
// tree, and each kind of broken stream failing with an EFormError naming the
// form, the byte and the fault, never reading outside the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/form_binary.h"
#include "framework/form_stream_writer.h"
#include "framework/form_text.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/form_events.h"
#include "tests/support/program_resources.h"

namespace {

using namespace vcl;
using Bytes = std::vector<std::uint8_t>;

// A short string: its length byte and characters.
std::string sh(std::string_view s) { return std::string(1, char(s.size())) + std::string(s); }
// Takes ints so that zeros and values above 127 can be written without a cast each. The result
// keeps zero bytes, which a plain C string literal would end at.
std::string raw(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += char(b);
    return s;
}
// The lowest byte comes first, so 256 gives 00 01 00 00.
std::string le32(std::uint32_t n) { return raw({int(n & 255), int(n >> 8 & 255), int(n >> 16 & 255), int(n >> 24)}); }
// The conversion to an unsigned byte gives the same value whether char is signed or not.
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
// In the stream the class name comes before the object name, the reverse of the text. The length
// is 4 + 10 + 9 = 23 bytes, and the byte positions in the broken cases are counted from that.
const std::string kHead = "TPF0" + sh("TTestForm") + sh("TestForm");
// A root with one property `P` of the given encoded value and nothing else.
std::string withValue(const std::string& value) { return kHead + sh("P") + value + raw({0, 0}); }
// The same cut after the value: what follows a length is only the value's.
std::string endingIn(const std::string& value) { return kHead + sh("P") + value; }

// Records what the parser reports as a list of strings. Since text and stream feed the same kind
// of sink, their results can be compared directly.
std::vector<std::string> textParts(const std::string& text) {
    test::RecordingSink r;
    parseFormText(text, "T", r);
    return r.parts;
}
std::vector<std::string> streamParts(const Bytes& stream) {
    test::RecordingSink r;
    formstream::parseFormStream(stream, "T", r);
    return r.parts;
}
// The parser calls the writer as its sink, and the bytes are taken once the parse has finished.
Bytes toStream(const std::string& text) {
    formstream::StreamWriter w;
    parseFormText(text, "T", w);
    return w.bytes();
}

std::string form(const std::string& body) { return "object TestForm: TTestForm\n" + body + "end\n"; }

TEST(FormStream, EachValueIsWrittenInTheShortestTypeThatHoldsIt) {
    struct Case {
        // The value as it is written in a description, after the equals sign.
        std::string value;
        // The type byte and what follows it. The test adds the bytes around it.
        std::string encoded;
    };
    // The cases sit on both sides of each limit. 127 fits type 2 and 128 moves to type 3; 32768
    // moves to type 4; 4294967295 is beyond a signed 32-bit number and takes the eight bytes of
    // type 19. A string of 256 characters no longer fits a length byte and takes type 12. The
    // length in type 20 counts bytes, so #1053'x' has 3. A set ends with an empty name.
    const std::vector<Case> cases = {
        {"0", raw({2, 0})},
        {"-128", raw({2, 0x80})},
        {"127", raw({2, 0x7F})},
        {"128", raw({3, 0x80, 0})},
        {"-129", raw({3, 0x7F, 0xFF})},
        {"32768", raw({4, 0, 0x80, 0, 0})},
        {"$7FFFFFFF", raw({4, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"4294967295", raw({19, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
        {"-4294967295", raw({19, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"'it''s'", raw({6}) + sh("it's")},
        {"''", raw({6, 0})},
        {"'" + std::string(256, 'x') + "'", raw({12}) + le32(256) + std::string(256, 'x')},
        {"#1053'x'", raw({20}) + le32(3) + "\xD0\x9Dx"},
        {"clRed", raw({7}) + sh("clRed")},
        {"True", raw({9})},
        {"false", raw({8})},
        {"nil", raw({13})},
        {"[]", raw({11, 0})},
        {"[fsBold, fsItalic]", raw({11}) + sh("fsBold") + sh("fsItalic") + raw({0})},
        {"{}", raw({10}) + le32(0)},
        {"{0A ff\n 00}", raw({10}) + le32(3) + raw({0x0A, 0xFF, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The whole stream is compared, so stray bytes show as well. The last two zeros from
        // withValue end the root's properties and its children.
        EXPECT_EQ(toStream(form("  P = " + c.value + "\n")), bytesOf(withValue(c.encoded)));
    }
}

// What the writer never writes but the format has: the reader takes it as
// the text reader would give it.
TEST(FormStream, EveryValueTypeOfTheFormatThatHasATextFormIsRead) {
    struct Case {
        const char* what;
        std::string encoded;
        // The line the recording sink should hold for the property.
        std::string part;
    };
    // The single byte E9 is taken as character 233 and becomes C3 A9. The wide string's length
    // counts 16-bit units: 041D stands alone, while D83D and DE00 combine into U+1F600. The 64-bit
    // -2 would fit one byte, but the reader must accept the wider type. One literal is split
    // before its A, which would otherwise be read as another digit of the escape.
    const std::vector<Case> cases = {
        {"a long string", raw({12}) + le32(2) + "ab", "P = string 'ab'"},
        {"single bytes beyond ASCII", raw({6, 2, 0xE9, 0x41}), "P = string '\xC3\xA9" "A'"},
        {"a wide string with a pair", raw({18}) + le32(3) + raw({0x1D, 0x04, 0x3D, 0xD8, 0x00, 0xDE}),
         "P = string '\xD0\x9D\xF0\x9F\x98\x80'"},
        {"a 64-bit integer", raw({19, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "P = integer -2"},
        {"a 16-bit integer", raw({3, 0x00, 0x80}), "P = integer -32768"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(streamParts(bytesOf(withValue(c.encoded))),
                  (std::vector<std::string>{"object TestForm: TTestForm", c.part, "end"}));
    }
    // A child's place among its siblings (flag 2 and an integer) is taken as given by the stored order.
    std::string placed = kHead + raw({0}) + raw({0xF2, 2, 1}) + sh("TLabel") + sh("L") + raw({0, 0}) + raw({0});
    // The place number 1 leaves no trace in the parts: the child is reported just like one without
    // it.
    EXPECT_EQ(streamParts(bytesOf(placed)),
              (std::vector<std::string>{"object TestForm: TTestForm", "object L: TLabel", "end", "end"}));
}

// Brings together 16-bit, 32-bit and 64-bit integers (-300, 70000, 4294967295), a string too long
// for a length byte, non-ASCII text, a set, menu items nested in each other and binary data. The
// blanks between the hexadecimal digits are not part of the data.
const std::string kMixed =
    "object TestForm: TTestForm\n"
    "  Left = -300\n  Top = 70000\n  Caption = 'Form'#10'x' + 'y'\n  Visible = True\n"
    "  Font.Style = [fsBold]\n  Hint = #1053#1072\n"
    "  object Label1: TLabel\n    Caption = '" + std::string(300, 'z') + "'\n    Transparent = False\n  end\n"
    "  object Menu: TPopupMenu\n"
    "    object N1: TMenuItem\n      Caption = '-'\n      object N2: TMenuItem\n        Tag = 4294967295\n      end\n    end\n"
    "  end\n"
    "  object I: TImage\n    Picture.Data = {07544269746D6170 03000000 414243}\n  end\n"
    "end\n";

TEST(FormStream, ATextAndItsStreamAreReadAsTheSameParts) {
    // Besides the mixed form, this covers a root with nothing in it and a panel inside a panel.
    for (const std::string& text : {kMixed, form(""), form("  object A: TPanel\n    object B: TPanel\n    end\n  end\n")}) {
        SCOPED_TRACE(text);
        const Bytes stream = toStream(text);
        // Checks that the bytes are recognized as a stream before they are parsed as one.
        EXPECT_TRUE(formstream::isFormStream({reinterpret_cast<const char*>(stream.data()), stream.size()}));
        EXPECT_EQ(streamParts(stream), textParts(text));
        EXPECT_EQ(toStream(text), stream) << "the same bytes each time";
    }
}

// A picture read from a stream is a view of the stream's own bytes, not a copy.
TEST(FormStream, BinaryDataIsReadInPlace) {
    // The vector must outlive the sink's view, because the checks below look at its memory after
    // the parse.
    const Bytes stream = toStream(form("  object I: TImage\n    Picture.Data = {414243}\n  end\n"));
    struct Sink : FormSink {
        std::span<const std::uint8_t> seen;
        void object(const std::string&, const std::string&, int) override {}
        // The value itself ends with this call, but the view points at the bytes behind it and so
        // stays usable. A later property would overwrite it; this form has one.
        void property(const std::string&, PropValue v, int) override { seen = v.view; }
        void end() override {}
    } sink;
    formstream::parseFormStream(stream, "T", sink);
    // Stops here on a wrong size, because the checks below step three bytes from the start.
    ASSERT_EQ(sink.seen.size(), 3u);
    // A copy would lie in memory of its own, so both ends of the view are checked against the
    // stream's limits.
    EXPECT_GE(sink.seen.data(), stream.data());
    EXPECT_LE(sink.seen.data() + 3, stream.data() + stream.size());
    EXPECT_EQ(std::string(sink.seen.begin(), sink.seen.end()), "ABC");
}

// The path starts from this source file's own folder, so the source tree must be present when the
// test runs. A file that cannot be opened gives an empty string, which the caller has to check.
// Binary mode keeps the picture's bytes unchanged.
std::string sourceFile(const char* relative) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "../.." / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build converts each description of the tree, its picture put into the
// empty Picture.Data: the embedded stream reads as the text with that picture.
TEST(FormStream, TheProgramsStreamsAreItsTexts) {
    platform::headless::instance().reset();
    struct Case {
        const char* resource;
        const char* text;
        const char* cls;
        const char* picture;
    };
    // The first two resources share one description and differ only in the picture put into it.
    for (const Case& c : {Case{"TFORM1", "app/Unit1.dfm", "TBitmap", "resources/watch.bmp"},
                          Case{"TFORM1@3", "app/Unit1.dfm", "TBitmap", "resources/watch-3x.bmp"},
                          Case{"TFORM2", "app/Unit2.dfm", "TJPEGImage", "resources/greeting.jpg"}}) {
        SCOPED_TRACE(c.resource);
        std::string text = sourceFile(c.text), picture = sourceFile(c.picture);
        ASSERT_FALSE(text.empty());
        ASSERT_FALSE(picture.empty());
        std::vector<std::string> expected = textParts(text);
        // An empty binary value is formatted by the sink itself, so the search below does not
        // depend on how the sink writes one.
        PropValue none;
        none.kind = PropValue::Binary;
        const std::string empty = "Picture.Data = " + test::RecordingSink::show(none);
        auto at = std::find(expected.begin(), expected.end(), empty);
        // The entry is overwritten below, so the test must stop here if none was found.
        ASSERT_NE(at, expected.end()) << "the text has an empty Picture.Data";
        // The same layout as in a Picture.Data value: class name, size in four bytes, picture.
        std::string value = sh(c.cls) + le32(std::uint32_t(picture.size())) + picture;
        *at = "Picture.Data = binary " + std::to_string(value.size()) + " " + value;
        auto embedded = test::programResource("RCDATA", c.resource);
        EXPECT_EQ(streamParts(Bytes(embedded.begin(), embedded.end())), expected);
    }
}

// The position counts from 0 at the first byte of the signature. A position of 0 means that the
// test does not check which byte is named.
struct BrokenStream {
    const char* what;
    std::string bytes;
    std::size_t at;
    const char* fault;
};

TEST(FormStream, BrokenStreamsNameFormByteAndFault) {
    // This stream is complete at 25 bytes, so one extra byte is reported at position 25.
    const std::string good = kHead + raw({0, 0});
    // After the 23 bytes of the head, the name P takes two, which puts the value type at 25 and
    // its content at 26; with Left they are at 28 and 29. An unknown type is reported at the type
    // byte, a length that is too large at the length. The cases one byte short use endingIn,
    // because the two closing zeros of withValue would supply the missing bytes and let the value
    // be read.
    const std::vector<BrokenStream> cases = {
        {"the signature only", "TPF0", 4, "ends early"},
        {"a class name cut short", "TPF0" + raw({9}) + "TTest", 5, "ends early"},
        {"no class name", "TPF0" + raw({0}) + sh("X") + raw({0, 0}), 4, "a class name expected"},
        {"no object name", "TPF0" + sh("TTestForm") + raw({0, 0, 0}), 14, "a name expected"},
        {"no end of the properties", kHead, 23, "ends early"},
        {"no end of the children", kHead + raw({0}), 24, "ends early"},
        {"a property name cut short", kHead + raw({5}) + "Le", 24, "ends early"},
        {"a value missing", kHead + sh("Left"), 28, "ends early"},
        {"an integer cut short", kHead + sh("Left") + raw({4, 1, 2}), 29, "ends early"},
        {"a 64-bit integer cut short", kHead + sh("Left") + raw({19, 1, 2, 3, 4, 5, 6, 7}), 29, "ends early"},
        {"an unknown value type", withValue(raw({99})), 25, "value type 99 is not read"},
        {"a floating-point value", withValue(raw({5}) + std::string(10, '\0')), 25, "value type 5 is not read"},
        {"a list", withValue(raw({1, 0})), 25, "value type 1 is not read"},
        {"a collection", withValue(raw({14, 0})), 25, "value type 14 is not read"},
        {"the null type as a value", withValue(raw({0})), 25, "value type 0 is not read"},
        {"binary data longer than the stream", withValue(raw({10}) + le32(0xFFFFFFFF) + "ab"), 26,
         "length 4294967295 beyond the end"},
        {"binary data one byte short", endingIn(raw({10}) + le32(3) + "ab"), 26, "length 3 beyond the end"},
        {"a long string longer than the stream", withValue(raw({12}) + le32(1000) + "ab"), 26, "length 1000 beyond"},
        {"a UTF-8 string longer than the stream", withValue(raw({20}) + le32(0x80000000)), 26, "beyond the end"},
        {"a wide string of half a unit", endingIn(raw({18}) + le32(1) + "a"), 26, "length 1 beyond"},
        {"a lone surrogate", withValue(raw({18}) + le32(1) + raw({0x00, 0xD8})), 25, "lone surrogate"},
        {"a short string longer than the stream", withValue(raw({6, 200}) + "ab"), 27, "ends early"},
        {"an empty identifier", withValue(raw({7, 0})), 26, "an identifier expected"},
        {"a set without its end", kHead + sh("S") + raw({11}) + sh("a"), 28, "ends early"},
        {"an inherited object", "TPF0" + raw({0xF1}) + sh("TTestForm") + sh("TestForm") + raw({0, 0}), 4, "inherited or inline"},
        {"a child's place that is no integer", kHead + raw({0, 0xF2, 6, 0}) + sh("TLabel") + sh("L") + raw({0, 0, 0}), 24,
         "bad position"},
        {"bytes after the end", good + "x", 25, "bytes after the end"},
        {"objects nested without end", [] {
             std::string s = kHead + raw({0});
             // Each panel ends its properties but not its children, so the next one opens inside
             // it. The depth must be refused before the reader comes to the missing ends, which
             // would give another fault.
             for (int i = 0; i < 100; ++i) s += sh("TPanel") + sh("P" + std::to_string(i)) + raw({0});
             return s;
         }(), 0, "nested too deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingSink sink;
        try {
            formstream::parseFormStream(bytesOf(c.bytes), "TTESTFORM", sink);
            ADD_FAILURE() << "no error";
        } catch (const EFormError& e) {
            std::string msg = e.what();
            // As in the form reader's tests, a backward search from position 0 matches only a
            // prefix.
            if (c.at) EXPECT_EQ(msg.rfind("TTESTFORM, byte " + std::to_string(c.at) + ": ", 0), 0u) << msg;
            else EXPECT_EQ(msg.rfind("TTESTFORM, byte ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
        }
    }
}

// Every cut of a good stream fails with EFormError, and only that; read from
// a copy of exactly the cut's length, so a read past it is an error of its own.
TEST(FormStream, EveryTruncationFailsCleanly) {
    const Bytes stream = toStream(kMixed);
    // No cut may be read, not even the longest: the last byte is the zero that ends the root's
    // children, and without it the stream is incomplete.
    for (std::size_t n = 0; n < stream.size(); ++n) {
        const Bytes cut(stream.begin(), stream.begin() + std::ptrdiff_t(n));
        test::RecordingSink sink;
        try {
            formstream::parseFormStream(cut, "T", sink);
            // Reaching this line means a shortened stream was accepted. The empty handler below is
            // the expected outcome and needs no action.
            ADD_FAILURE() << "cut at " << n << " read";
        } catch (const EFormError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cut at " << n << ": " << e.what();
        }
    }
}

}  // namespace
