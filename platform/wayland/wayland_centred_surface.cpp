// A centred layer surface; see wayland_centred_surface.h.
// Implements: the overlay layer with no anchor (centred by the compositor on
// the output it chooses), no exclusive zone, the keyboard exclusively, the
// compositor's close. Lacks: a move by the user (no compositor
// move exists for layer surfaces).
#include "platform/wayland/wayland_centred_surface.h"

#include "platform/wayland/wayland_context.h"
#include "platform/wayland/wayland_layer_shell.h"

namespace platform::wayland {
namespace {

CentredSurface& self(void* d) { return *static_cast<CentredSurface*>(d); }

const zwlr_layer_surface_v1_listener kListener = {
    [](void* d, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t, std::uint32_t) {
        self(d).configured(serial);
    },
    [](void* d, zwlr_layer_surface_v1*) { self(d).closed(); },
};

}  // namespace

CentredSurface::CentredSurface(core::Size size, int density, const char* role,
                               std::function<void(const PixelBuffer&)> paint, std::function<void()> closed)
    : painted_(size, density, std::move(paint)), closed_(std::move(closed)) {
    Context& cx = context();
    layer_ = zwlr_layer_shell_v1_get_layer_surface(cx.layerShell, painted_.surface(), nullptr,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, role);
    zwlr_layer_surface_v1_add_listener(layer_, &kListener, this);
    zwlr_layer_surface_v1_set_size(layer_, painted_.units().width, painted_.units().height);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    wl_surface_commit(painted_.surface());
}

CentredSurface::~CentredSurface() {
    zwlr_layer_surface_v1_destroy(layer_);
}

void CentredSurface::configured(std::uint32_t serial) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    painted_.configured();
}

}  // namespace platform::wayland
