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
        auto db = c.db ? std::optional<std::string_view>(c.db) : std::nullopt;
        EXPECT_EQ(displayScale(db, std::nullopt), c.scale);
    }
}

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
        EXPECT_EQ(displayScale(db, std::string_view(c.gdk)), c.scale);
    }
}

}  // namespace

namespace {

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
