// How a settings value becomes an integer: one table, read with default 10.
#include "core/int_parse.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

constexpr int kDef = 10;

struct IntCase {
    const char* text;
    int expected;
};

const IntCase kCases[] = {
    {"0x1F", 31},            // "0x" becomes "$"
    {"0X1F", 31},
    {"$1F", 31},
    {"x1f", 31},             // lone x marker, lower-case digits
    {"X1F", 31},
    {"-20", -20},
    {"+7", 7},
    {"  42", 42},            // leading blanks skipped
    {"00012", 12},
    {"0", 0},
    {"-0", 0},
    {"2147483647", INT_MAX},
    {"-2147483648", INT_MIN},
    {"2147483648", kDef},    // out of range
    {"-2147483649", kDef},
    {"99999999999999999999", kDef},
    {"$FFFFFFFF", -1},       // 32-bit two's complement
    {"$80000000", INT_MIN},
    {"$7fffffff", INT_MAX},
    {"-$10", -16},
    {"-0x10", -16},          // sign first: no "0x" replacement, still a marker
    {"-$80000000", INT_MIN}, // negation wraps in 32 bits
    {"$00000001F", kDef},    // nine digits
    {"$123456789", kDef},
    {"$", kDef},
    {"0x", kDef},            // two characters: "0" followed by "x"
    {"x", kDef},
    {"$G", kDef},
    {"0x1F ", kDef},
    {"42 ", kDef},           // nothing may follow the digits
    {"\t42", kDef},          // only spaces are blanks
    {"4 2", kDef},
    {"- 4", kDef},
    {"--1", kDef},
    {"+-1", kDef},
    {"-", kDef},
    {"1e3", kDef},
    {"1.5", kDef},
    {"yes", kDef},
    {"true", kDef},
    {"", kDef},
    {"   ", kDef},
};

TEST(ReadIntegerTest, TableOfTexts) {
    for (const auto& c : kCases) {
        EXPECT_EQ(core::readInteger(c.text, kDef), c.expected) << "text \"" << c.text << '"';
    }
}

}  // namespace
