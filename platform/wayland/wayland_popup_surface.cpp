// A menu level as an xdg_popup; see wayland_popup_surface.h.
// Implements: the positioner (anchor, gravity, flip and slide), the popup
// made a child of the layer surface or of the level below, the seat's grab
// with the latest input serial, the compositor's dismissal.
// Lacks: repositioning on the compositor's request (a menu opens where it is).
#include "platform/wayland/wayland_popup_surface.h"

#include "platform/wayland/wayland_context.h"
#include "platform/wayland/wayland_layer_shell.h"
#include "xdg-shell-client-protocol.h"
#include "platform/wayland/wayland_pointer_grab.h"

namespace platform::wayland {
namespace {

PopupSurface& self(void* d) { return *static_cast<PopupSurface*>(d); }

const xdg_surface_listener kSurfaceListener = {
    [](void* d, xdg_surface*, std::uint32_t serial) { self(d).configured(serial); },
};

const xdg_popup_listener kPopupListener = {
    [](void*, xdg_popup*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
    [](void* d, xdg_popup*) { self(d).dismissed(); },
    [](void*, xdg_popup*, std::uint32_t) {},
};

xdg_positioner* positioner(const PopupPlace& p, core::Size units) {
    xdg_positioner* pos = xdg_wm_base_create_positioner(context().wmBase);
    xdg_positioner_set_size(pos, units.width, units.height);
    xdg_positioner_set_anchor_rect(pos, p.anchor.left, p.anchor.top, p.anchor.width() > 0 ? p.anchor.width() : 1,
                                   p.anchor.height() > 0 ? p.anchor.height() : 1);
    xdg_positioner_set_anchor(pos, p.beside ? XDG_POSITIONER_ANCHOR_TOP_RIGHT : XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(pos, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_offset(pos, p.offset.x, p.offset.y);
    std::uint32_t adjust = XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y;
    if (!p.beside) adjust |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X;
    xdg_positioner_set_constraint_adjustment(pos, adjust);
    return pos;
}

}  // namespace

PopupSurface::PopupSurface(const PopupPlace& p, std::function<void(const PixelBuffer&)> paint,
                           std::function<void()> dismissed)
    : painted_(p.size, p.density, std::move(paint)), dismissed_(std::move(dismissed)) {
    Context& cx = context();
    xdg_ = xdg_wm_base_get_xdg_surface(cx.wmBase, painted_.surface());
    xdg_surface_add_listener(xdg_, &kSurfaceListener, this);
    xdg_positioner* pos = positioner(p, painted_.units());
    popup_ = xdg_surface_get_popup(xdg_, p.parent, pos);
    xdg_positioner_destroy(pos);
    xdg_popup_add_listener(popup_, &kPopupListener, this);
    if (p.layer) zwlr_layer_surface_v1_get_popup(p.layer, popup_);
    // The keys and a click outside come to the menu; a level within a
    // grabbing one must grab too.
    xdg_popup_grab(popup_, cx.seat, inputSerial());
    wl_surface_commit(painted_.surface());
}

PopupSurface::~PopupSurface() {
    xdg_popup_destroy(popup_);
    xdg_surface_destroy(xdg_);
}

void PopupSurface::configured(std::uint32_t serial) {
    xdg_surface_ack_configure(xdg_, serial);
    painted_.configured();
}

}  // namespace platform::wayland
