// The whole clock with a way to move it and --reset-position put back after
// each case: for the tests of where the settings go (tests/app/ and, for the
// installed copy's folder under the POSIX home, tests/posix_app/).
#pragma once
#include "tests/support/clock_fixture.h"

namespace test {

class SettingsPlaceTest : public ClockTest {
protected:
    void TearDown() override {
        vcl::resetPosition = false;
        ClockTest::TearDown();
    }
    // A left-button drag of the watch by (dx, dy).
    void drag(int dx, int dy) {
        auto& w = clock();
        core::Point at = watchPoint(), to{at.x + dx, at.y + dy};
        sys.press(w, platform::Button::Left, at);
        sys.motion(w, to);
        sys.release(w, platform::Button::Left, to);
    }
};

}  // namespace test
