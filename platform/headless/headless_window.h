// A window of the in-process window system for tests: it records what the
// program asks of it (bounds, title, taskbar flag, region, visibility, cursor,
// raises), keeps where the window really is apart from what the program was
// told (moves can be refused or falsely reported, as on a real display), and
// paints into a surface of the screen's pixel format, the texts drawn
// recorded beside it. Input comes from the platform (headless_platform.h).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

class HeadlessPlatform;

class HeadlessWindow : public Window {
public:
    HeadlessWindow(HeadlessPlatform& owner, const WindowParams& p, WindowEvents& events);
    ~HeadlessWindow() override;

    WindowParams params;
    bool shown = false;
    bool skipTaskbar = true;
    bool everShown = false;
    bool skipTaskbarAtFirstShow = false;
    bool hadRegionAtFirstShow = false;
    int raises = 0;
    CursorKind cursor = CursorKind::Arrow;
    std::optional<core::Region> shape;
    int regionSets = 0;
    core::Surface pixels;               // the last paint result (client area)
    std::vector<std::string> texts;     // texts drawn by the last paint
    core::Rect pending;                 // damage not yet painted
    WindowEvents& events;

    core::Rect bounds() const override { return bounds_; }
    core::Rect actualBounds() override;
    core::Size clientSize() const override;
    void setBounds(const core::Rect& outer) override;
    void setSkipTaskbar(bool s) override { skipTaskbar = s; }
    void setIcons(const std::vector<core::IconImage>& all) override {
        icons = all;
        if (!all.empty()) icon = all.front();
    }
    std::optional<core::IconImage> icon;  // the first of the sizes
    std::vector<core::IconImage> icons;   // setIcons' sizes
    void setRegion(const core::Region* r) override;
    void setVisible(bool v) override;
    bool visible() const override { return shown; }
    void raise() override { ++raises; }
    void invalidate(const core::Rect& r) override;
    void update() override;
    void setCursor(CursorKind c) override { cursor = c; }
    void releaseCapture() override;
    void systemMove(const MouseEvent& press) override;

    void moveTo(core::Point p);          // as the window system does, telling the program
    // As a window system that knows each monitor's density does when the
    // window is moved onto one of another: the screen's factor becomes
    // `scale`, the window goes to `p`, the program is told (onScaleChanged).
    void moveToDensity(core::Point p, int scale);
    // A report of a move that did not happen, as any client can send one: the
    // program is told, the window stays.
    void falseMoveReport(core::Point p);
    core::Rect placed() const { return placed_; }  // where the window system has the window
    void paintAll();
    core::Point toRoot(core::Point p) const { return {p.x + placed_.left + clientOrigin().x, p.y + placed_.top + clientOrigin().y}; }
    core::Point clientOrigin() const;

private:
    HeadlessPlatform& owner_;
    core::Rect bounds_;                  // where the program was told or asked the window is
    core::Rect placed_;                  // where it is
};

}  // namespace platform::headless
