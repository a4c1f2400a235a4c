// The painter of headless windows: paints into the window's surface, clipped
// to the paint's dirty rectangle, and records the texts drawn.
#pragma once
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

class SurfacePainter : public Painter {
public:
    SurfacePainter(core::Surface& s, std::vector<std::string>& texts, const core::Rect& clip)
        : s_(s), texts_(texts), clip_(clip) {}
    void fillRect(const core::Rect& r, core::Color c) override { s_.fill(core::intersect(r, clip_), c); }
    void drawImage(const core::Surface& src, const core::Rect& dst) override {
        s_.stretchFrom(src, src.bounds(), dst, clip_);
    }
    bool keepsImage(const core::Surface&, core::Size) override { return false; }  // windows copy pixels
    void drawText(const Font&, int, int, std::string_view utf8, core::Color) override { texts_.emplace_back(utf8); }

private:
    core::Surface& s_;
    std::vector<std::string>& texts_;
    core::Rect clip_;
};

}  // namespace platform::headless
