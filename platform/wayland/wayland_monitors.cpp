// Outputs to ScreenInfo.
// Implements: output areas from xdg_output's logical places where offered,
// else wl_output's geometry and mode over its scale; the screen's extent and
// density. Lacks: the outputs' usable areas (a layer shell tells them only
// to surfaces that reserve nothing, which the clock does not ask).
#include "platform/wayland/wayland_monitors.h"

#include <algorithm>

#include "core/display_scale.h"
#include "platform/wayland/wayland_context.h"
#include "platform/wayland/wayland_window.h"

namespace platform::wayland {

std::vector<core::Rect> outputAreas() {
    std::vector<core::Rect> areas;
    for (const auto& o : context().outputs) areas.push_back(o->area());
    return areas;
}

std::vector<Monitor> monitors() {
    std::vector<Monitor> out;
    for (const core::Rect& a : outputAreas()) out.push_back({a});
    if (out.empty()) out.push_back({{0, 0, 1920, 1080}});
    return out;
}

ScreenInfo screen() {
    ScreenInfo s;
    s.monitors = monitors();
    core::Rect box = s.monitors.front().area;
    for (const Monitor& m : s.monitors)
        box = {std::min(box.left, m.area.left), std::min(box.top, m.area.top), std::max(box.right, m.area.right),
               std::max(box.bottom, m.area.bottom)};
    s.size = {box.right, box.bottom};
    s.depth = 24;
    if (WaylandWindow* w = WaylandWindow::firstShown()) s.scale = w->density();
    else if (!context().outputs.empty()) s.scale = std::clamp(context().outputs.front()->scale, 1, core::kMaxDisplayScale);
    return s;
}

}  // namespace platform::wayland
