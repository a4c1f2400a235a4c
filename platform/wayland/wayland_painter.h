// Drawing into a window's picture (a core::Surface the window turns into
// ARGB pixels for the compositor) during a paint.
#pragma once
#include <string>
#include <vector>

#include "core/surface.h"
#include "platform/platform.h"

namespace platform::wayland {

class WaylandPainter final : public Painter {
public:
    // Draws on target, only inside clip (the paint's damage), text at the
    // window's density factor.
    WaylandPainter(core::Surface& target, const core::Rect& clip, int density)
        : target_(target), clip_(clip), density_(density) {}

    void fillRect(const core::Rect& r, core::Color c) override;
    void drawImage(const core::Surface& src, const core::Rect& dst) override;
    bool keepsImage(const core::Surface& src, core::Size size) override;
    void drawText(const Font& f, int x, int y, std::string_view utf8, core::Color c) override;

    const std::vector<std::string>& texts() const { return texts_; }  // drawn in this paint, in order

private:
    core::Surface& target_;
    core::Rect clip_;
    int density_;
    std::vector<std::string> texts_;
};

}  // namespace platform::wayland
