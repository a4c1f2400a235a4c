// A message box's lines: newlines, spaces, words too wide, UTF-8 kept whole.
#include "core/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A box ten characters wide, counting code points.
bool tenWide(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n <= 10;
}

}  // namespace

TEST(TextWrap, LinesOfATenCharacterBox) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"short", {"short"}},
        {"one two three four", {"one two", "three four"}},
        {"first\nsecond", {"first", "second"}},
        {"crlf\r\nends", {"crlf", "ends"}},
        {"a\n\nb", {"a", "", "b"}},
        {"abcdefghijklmnop", {"abcdefghij", "klmnop"}},
        {"go abcdefghijklmnop", {"go abcdefg", "hijklmnop"}},
        {"Невозможно записать", {"Невозможно", "записать"}},
        {"ЖЖЖЖЖЖЖЖЖЖЖЖ", {"ЖЖЖЖЖЖЖЖЖЖ", "ЖЖ"}},
        {"abcdefghij klm", {"abcdefghij", "klm"}},
    };
    for (const Case& c : cases) EXPECT_EQ(core::wrapText(c.text, tenWide), c.lines) << '"' << c.text << '"';
}
