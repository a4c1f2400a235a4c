/*
 * Checks how the whole-number display scale is worked out and which drawn picture density serves
 * it. A scale starts from GDK_SCALE if that is a positive integer, else from the Xft.dpi resource
 * or a plain dpi number, with 96 dpi as 1. It is then capped at kMaxDisplayScale and lowered until
 * the clock fits at least one of the monitors given, but never below 1. An empty monitor list sets
 * no limit, which lets the first tests look at parsing and rounding alone. Input that can't be
 * read leads to a fallback, not an error.
 */
#include "core/display_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::displayScale;

struct FromResources {
    const char* db;  // nullptr: no RESOURCE_MANAGER property
    int scale;
};

// The factor is dpi / 96 rounded to the nearest whole number, halves up: 144 / 96 = 1.5 gives 2,
// and 120 / 96 = 1.25 gives 1. 9600 would give 100 and is capped. The value must be a number to
// its end, apart from white space, so "192abc" counts as no dpi and gives 1.
TEST(DisplayScale, FromXftDpi) {
    const FromResources cases[] = {
        {"Xft.dpi:\t192\n", 2},
        {"Xft.dpi: 144", 2},          // 1.5 rounds up
        {"Xft.dpi:\t96\n", 1},
        {"Xft.dpi:\t120\n", 1},       // 1.25 rounds down
        {"Xft.dpi:\t288\n", 3},
        {"Xft.dpi:\t191.9\n", 2},
        {"Xft.dpi:\t48\n", 1},        // never below 1
        {"Xft.dpi:\t9600\n", core::kMaxDisplayScale},
        {nullptr, 1},
        {"", 1},
        {"Xft.antialias:\t1\nXft.hinting:\t1\n", 1},   // no dpi line
        {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.rgba:\trgb\n", 2},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 2},         // the later line wins
        {"Xft.dpi:\tlots\n", 1},
        {"Xft.dpi:\t-192\n", 1},
        {"Xft.dpi:\t0\n", 1},
        {"Xft.dpi:\t\n", 1},
        {"Xft.dpi 192\n", 1},         // no colon
        {"Xft.dpix:\t192\n", 1},      // another resource
        {"*dpi:\t192\n", 1},
        {"Xft.dpi:\t192abc\n", 1},
        {"Xft.dpi:\t1.2.3\n", 1},
        {"\x01\xff\n:::\n", 1},
        {"Xft.dpi:\t192\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db ? c.db : "(missing)");
        // A missing property must become nullopt, since a string_view can't be built from a null
        // pointer. The "" row stays a property that is present but empty.
        auto db = c.db ? std::optional<std::string_view>(c.db) : std::nullopt;
        EXPECT_EQ(displayScale(db, std::nullopt, {}), c.scale);
    }
}

// A valid GDK_SCALE replaces the dpi's factor even when it is smaller: "1" beats the 2 that 192
// dpi would give. An invalid one is passed over, so "0" leaves 192 dpi to give 2, and "two" with
// no resources gives 1.
TEST(DisplayScale, GdkScaleWinsWhenAPositiveInteger) {
    struct Case {
        const char* gdk;
        const char* db;
        int scale;
    };
    const Case cases[] = {
        {"3", "Xft.dpi:\t192\n", 3},
        {"1", "Xft.dpi:\t192\n", 1},
        {"2", nullptr, 2},
        {" 2 ", nullptr, 2},
        {"100", nullptr, core::kMaxDisplayScale},
        {"0", "Xft.dpi:\t192\n", 2},        // not positive: the dpi decides
        {"-2", "Xft.dpi:\t192\n", 2},
        {"1.5", "Xft.dpi:\t192\n", 2},      // not an integer
        {"two", nullptr, 1},
        {"", "Xft.dpi:\t288\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("GDK_SCALE=") + c.gdk);
        auto db = c.db ? std::optional<std::string_view>(c.db) : std::nullopt;
        EXPECT_EQ(displayScale(db, std::string_view(c.gdk), {}), c.scale);
    }
}

// The factor keeps the whole clock, s times 186x297, on a monitor, and a
// value of any size is capped, never dropped (Xft.dpi 1000001 once gave 1).
TEST(DisplayScale, HeldToWhatFitsTheScreenAndCappedAtAnySize) {
    using core::Size;
    // 400 nines are beyond the range of a double (about 1.8e308), so these rows reach the case
    // where a number overflows. It must still count as very large and be capped, not be taken for
    // unreadable and give 1. The string has to outlive the table, which keeps its c_str() pointer.
    const std::string digits400(400, '9');
    const std::string dpiOf400 = "Xft.dpi:\t" + digits400 + "\n";
    struct Case {
        std::string db;              // "-": no RESOURCE_MANAGER
        const char* gdk;             // nullptr: not set
        std::vector<Size> screens;
        int scale;
    };
    // The largest factor a monitor allows is the smaller of width / 186 and height / 297, rounded
    // down. Height decides for these three: 2160 / 297 gives 7, 768 / 297 gives 2 and 4320 / 297
    // gives 14. On the portrait 1080x1920 it is the width, 1080 / 186, that gives 5.
    const Size uhd{3840, 2160}, xga{1024, 768}, eightK{7680, 4320};
    const Case cases[] = {
        {"Xft.dpi:\t720\n", nullptr, {uhd}, 7},           // 8 would be 2376 high
        {"Xft.dpi:\t720\n", nullptr, {}, 8},
        {"Xft.dpi:\t720\n", nullptr, {eightK}, 8},        // room for 14: the pictures stop at 8
        {"Xft.dpi:\t1000000\n", nullptr, {uhd}, 7},
        {"Xft.dpi:\t1000001\n", nullptr, {uhd}, 7},
        {"Xft.dpi:\t1000001\n", nullptr, {}, 8},
        {"Xft.dpi:\t1000001.5\n", nullptr, {xga}, 2},
        {"Xft.dpi:\t99999999999999999999999\n", nullptr, {xga}, 2},
        {dpiOf400, nullptr, {xga}, 2},
        {dpiOf400, nullptr, {}, 8},
        {"Xft.dpi:\t192\n", nullptr, {xga}, 2},            // 594 high fits 768
        {"Xft.dpi:\t288\n", nullptr, {xga}, 2},            // 891 does not
        {"Xft.dpi:\t288\n", nullptr, {{1024, 891}}, 3},    // exactly
        {"Xft.dpi:\t288\n", nullptr, {{1024, 890}}, 2},
        {"Xft.dpi:\t288\n", nullptr, {{557, 2000}}, 2},    // too narrow for 558
        {"Xft.dpi:\t720\n", nullptr, {{1080, 1920}}, 5},   // portrait: the width limits
        {"Xft.dpi:\t720\n", nullptr, {xga, uhd}, 7},       // it fits on the larger monitor
        {"Xft.dpi:\t192\n", nullptr, {{640, 480}}, 1},
        {"Xft.dpi:\t192\n", nullptr, {{100, 100}}, 1},     // smaller than the clock: still 1
        {"Xft.dpi:\t192\n", nullptr, {{0, 0}}, 1},
        {"Xft.dpi:\t-720\n", nullptr, {uhd}, 1},
        {"Xft.dpi:\t-1000001\n", nullptr, {}, 1},
        {"Xft.dpi:\t720abc\n", nullptr, {uhd}, 1},
        {"Xft.dpi:\t\x01\xff\n", nullptr, {uhd}, 1},
        {"-", "8", {uhd}, 7},
        {"-", "8", {xga}, 2},
        {"-", "100", {xga}, 2},
        {"-", "1000001", {uhd}, 7},
        {"-", "99999999999999999999", {uhd}, 7},
        {"-", digits400.c_str(), {xga}, 2},
        {"-", "3", {xga}, 2},
        {"-", "2", {xga}, 2},
        {"-", "2", {{640, 480}}, 1},
        {"Xft.dpi:\t720\n", "-8", {uhd}, 7},               // not positive: the dpi decides
        {"Xft.dpi:\t192\n", "8x", {uhd}, 2},               // not a number: the dpi decides
        {"-", "garbage", {uhd}, 1},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters so that the rows with 400 digits don't flood a failure message.
        std::string trace = "db " + c.db.substr(0, 40) + " GDK_SCALE " + (c.gdk ? std::string(c.gdk).substr(0, 40) : "unset");
        for (Size sz : c.screens) trace += " " + std::to_string(sz.width) + "x" + std::to_string(sz.height);
        SCOPED_TRACE(trace);
        auto db = c.db == "-" ? std::nullopt : std::optional<std::string_view>(c.db);
        auto gdk = c.gdk ? std::optional<std::string_view>(c.gdk) : std::nullopt;
        int s = displayScale(db, gdk, c.screens);
        EXPECT_EQ(s, c.scale);
        // Checks the fit apart from the table's number, so a wrong expected value in a row can't
        // hide a clock that is too big. One monitor with room for both sides is enough: at 7 the
        // clock is 1302x2079, which fits uhd though not xga. Scale 1 is exempt because it is the
        // floor even on a 100x100 screen.
        bool fitsOne = c.screens.empty();
        for (Size sz : c.screens)
            fitsOne = fitsOne || (core::kClockExtent.width * s <= sz.width && core::kClockExtent.height * s <= sz.height);
        EXPECT_TRUE(fitsOne || s == 1) << "the whole clock fits a monitor at " << s;
    }
}

}  // namespace

namespace {

// Windows gives the density as dots per inch: the same rounding and limits.
TEST(DisplayScale, FromDpi) {
    using core::Size;
    const Size xga{1024, 768}, uhd{3840, 2160};
    struct Case {
        int dpi;
        std::vector<Size> screens;
        int scale;
    };
    // 240 / 96 = 2.5 rounds up to 3. 768 / 96 = 8 is within the cap, but 8 times 297 is 2376, too
    // high for uhd, so 7 is left. 288 gives 3 as soon as one monitor in the list has room for 891
    // rows.
    const Case cases[] = {
        {96, {}, 1},      {120, {}, 1},     {144, {}, 2},  {192, {}, 2},  {240, {}, 3},
        {288, {}, 3},     {0, {}, 1},       {-192, {}, 1}, {48, {}, 1},   {96000, {}, core::kMaxDisplayScale},
        {192, {xga}, 2},  {288, {xga}, 2},  {288, {uhd}, 3}, {768, {uhd}, 7}, {192, {{640, 480}}, 1},
        {288, {xga, uhd}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(core::dpiScale(c.dpi, c.screens), c.scale);
    }
}

// The choice goes in three steps: the smallest density at or above the scale; else the largest one
// that divides the scale evenly; else the largest there is. For 4 out of {1, 2, 3} nothing reaches
// 4 and 3 doesn't divide it, so 2 is picked. For 7 out of {2, 3} neither divides, so 3 is. The
// order of the list doesn't matter, and densities of zero or below are passed over.
TEST(PictureDensity, NearestAboveThenEvenRepeats) {
    struct Case {
        int scale;
        std::vector<int> drawn;
        int picked;
    };
    const Case cases[] = {
        {1, {1, 2, 3}, 1},
        {2, {1, 2, 3}, 2},
        {3, {1, 2, 3}, 3},
        {2, {1, 3}, 3},        // scaled down from the larger one
        {4, {1, 2, 3}, 2},     // doubled evenly
        {6, {1, 2, 3}, 3},
        {5, {1, 2, 3}, 1},     // only 1 divides 5
        {7, {2, 3}, 3},        // nothing divides: the largest
        {2, {1}, 1},
        {1, {3, 2}, 2},
        {3, {0, -1, 2}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        EXPECT_EQ(core::pictureDensityFor(c.scale, c.drawn), c.picked);
    }
}

}  // namespace
