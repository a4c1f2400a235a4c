// The connection to the compositor.
// Implements: connecting, binding the globals (compositor, shm, seat, layer
// shell, xdg_wm_base with its ping, xdg_output manager, fractional scale,
// relative pointer),
// outputs with their geometry, mode, scale and xdg_output logical place, kept
// as outputs come and go; one line and exit(1) when the connection is lost.
// Lacks: more than one seat (the first is used).
#include "platform/wayland/wayland_context.h"

#include "platform/wayland/wayland_client.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/wayland_input.h"
#include "platform/wayland/wayland_window.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "platform/wayland/wayland_layer_shell.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

namespace {

// The backend's one connection state: open() starts it, the registry and output handlers below
// fill it while events are dispatched, and context() hands it out. A non-null display marks a
// connection as open.
Context ctx;

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {
    static_cast<Output*>(data)->position = {x, y};
}
void outputMode(void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
    // A compositor may announce several modes; one without the current flag must not replace the
    // size area() relies on.
    if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<Output*>(data)->mode = {w, h};
}
// An output's new state is complete: the windows take its scale and place.
void outputDone(void*, wl_output*) { WaylandWindow::outputsChangedAll(); }
// Kept at 1 or more because area() divides by it.
void outputScale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); }
void outputName(void*, wl_output*, const char*) {}
void outputDescription(void*, wl_output*, const char*) {}
// The handlers stand in the order of the protocol's events. The empty ones are needed too:
// libwayland aborts when an event arrives whose handler is null.
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone, outputScale, outputName,
                                            outputDescription};

void xdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* o = static_cast<Output*>(data);
    o->logicalPosition = {x, y};
    // Set with the position, before the size may have come; area() therefore also checks the width
    // before it trusts the logical place.
    o->logical = true;
}
void xdgSize(void* data, zxdg_output_v1*, int32_t w, int32_t h) { static_cast<Output*>(data)->logicalSize = {w, h}; }
// From version 3 of xdg_output on, wl_output's done stands for both objects; this one serves
// compositors with an older version.
void xdgDone(void*, zxdg_output_v1*) { WaylandWindow::outputsChangedAll(); }
void xdgName(void*, zxdg_output_v1*, const char*) {}
void xdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {xdgPosition, xdgSize, xdgDone, xdgName, xdgDescription};

// The pong must carry the ping's own serial, or the compositor may take the program for hung.
void ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {ping};

// Globals come in no fixed order, so this is called both for a new output and when the manager
// appears; whichever comes second makes the xdg_output. The check of o.xdg keeps it to one per
// output.
void watchXdgOutput(Output& o) {
    if (!ctx.outputManager || o.xdg) return;
    o.xdg = zxdg_output_manager_v1_get_xdg_output(ctx.outputManager, o.output);
    // libwayland keeps this address for later events, so an Output must stay where it is; the
    // vector holds unique_ptrs, and its growth moves only those.
    zxdg_output_v1_add_listener(o.xdg, &kXdgOutputListener, &o);
}

template <class T>
T* bind(wl_registry* r, uint32_t name, const wl_interface* iface, uint32_t offered, uint32_t wanted) {
    // Asking for more than is offered is a protocol error, and asking for more than wanted could
    // bring events the listeners don't know. Offered 6 with wanted 4 binds 4; offered 3 binds 3.
    return static_cast<T*>(wl_registry_bind(r, name, iface, std::min(offered, wanted)));
}

void global(void*, wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    auto is = [&](const wl_interface& i) { return std::strcmp(iface, i.name) == 0; };
    if (is(wl_compositor_interface)) {
        ctx.compositor = bind<wl_compositor>(r, name, &wl_compositor_interface, version, 4);
    } else if (is(wl_shm_interface)) {
        ctx.shm = bind<wl_shm>(r, name, &wl_shm_interface, version, 1);
    } else if (is(wl_seat_interface) && !ctx.seat) {
        ctx.seat = bind<wl_seat>(r, name, &wl_seat_interface, version, 5);
        watchSeat(ctx.seat);
    } else if (is(zwlr_layer_shell_v1_interface)) {
        ctx.layerShell = bind<zwlr_layer_shell_v1>(r, name, &zwlr_layer_shell_v1_interface, version, 4);
    } else if (is(xdg_wm_base_interface)) {
        ctx.wmBase = bind<xdg_wm_base>(r, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(ctx.wmBase, &kWmBaseListener, nullptr);
    } else if (is(zxdg_output_manager_v1_interface)) {
        ctx.outputManager = bind<zxdg_output_manager_v1>(r, name, &zxdg_output_manager_v1_interface, version, 3);
        // Outputs announced before the manager are caught up here.
        for (auto& o : ctx.outputs) watchXdgOutput(*o);
    } else if (is(wp_fractional_scale_manager_v1_interface)) {
        ctx.fractionalScale =
            bind<wp_fractional_scale_manager_v1>(r, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (is(zwp_relative_pointer_manager_v1_interface)) {
        ctx.relativePointer =
            bind<zwp_relative_pointer_manager_v1>(r, name, &zwp_relative_pointer_manager_v1_interface, version, 1);
    } else if (is(wl_output_interface)) {
        auto o = std::make_unique<Output>();
        o->name = name;
        o->output = bind<wl_output>(r, name, &wl_output_interface, version, 4);
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        watchXdgOutput(*o);
        ctx.outputs.push_back(std::move(o));
    }
}

void globalRemove(void*, wl_registry*, uint32_t name) {
    auto& outs = ctx.outputs;
    // The compositor gives only the number, for a global of whatever kind; one that is no output's
    // ends at the return below.
    auto it = std::find_if(outs.begin(), outs.end(), [&](const auto& o) { return o->name == name; });
    if (it == outs.end()) return;
    // Both proxies go before the erase, since their listeners' data points into the Output it
    // frees.
    if ((*it)->xdg) zxdg_output_v1_destroy((*it)->xdg);
    wl_output_destroy((*it)->output);
    outs.erase(it);
}

const wl_registry_listener kRegistryListener = {global, globalRemove};

void closeConnection() {
    wl_display_disconnect(ctx.display);
    // Clears the pointers that belonged to the closed connection and lets a later open() start
    // afresh.
    ctx = Context{};
}

}  // namespace

core::Rect Output::area() const {
    if (logical && logicalSize.width > 0)
        return {logicalPosition.x, logicalPosition.y, logicalPosition.x + logicalSize.width,
                logicalPosition.y + logicalSize.height};
    // Without a logical place the mode is divided by the integer scale: 3840x2160 at scale 2,
    // placed at (1920, 0), gives left 1920, top 0, right 3840, bottom 1080.
    return {position.x, position.y, position.x + mode.width / scale, position.y + mode.height / scale};
}

// Matches by proxy address; null for an output not in the list. The result is valid only until
// globalRemove() drops that output.
const Output* Context::outputOf(const wl_output* o) const {
    for (const auto& out : outputs)
        if (out->output == o) return out.get();
    return nullptr;
}

void Context::lost() const {
    std::fprintf(stderr, "velmora: the connection to the Wayland compositor was lost\n");
    std::exit(1);
}

bool open(std::string& why) {
    if (ctx.display) return true;
    if (!loadClientLibrary(why)) return false;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // Only for the messages; wl_display_connect(nullptr) reads the environment itself.
    std::string shown = name && *name ? name : "wayland-0";
    ctx.display = wl_display_connect(nullptr);
    if (!ctx.display) {
        why = "cannot connect to the Wayland compositor " + shown;
        ctx = Context{};
        return false;
    }
    ctx.registry = wl_display_get_registry(ctx.display);
    // Must be attached before the first roundtrip, which dispatches the announcements of the
    // globals.
    wl_registry_add_listener(ctx.registry, &kRegistryListener, nullptr);
    // The globals, then what the bound outputs and seat tell at once.
    if (wl_display_roundtrip(ctx.display) < 0 || wl_display_roundtrip(ctx.display) < 0) {
        why = "the Wayland compositor " + shown + " closed the connection";
        closeConnection();
        return false;
    }
    // Only these three are required. The other globals stay null when not offered, so their users
    // must check them first.
    if (!ctx.compositor || !ctx.shm || !ctx.layerShell) {
        why = "the Wayland compositor " + shown + " offers no layer shell (zwlr_layer_shell_v1)";
        closeConnection();
        return false;
    }
    return true;
}

Context& context() { return ctx; }

}  // namespace platform::wayland
