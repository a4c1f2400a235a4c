// The clock's window as a layer surface.
// Implements: a wl_surface with a zwlr_layer_surface_v1 on the bottom layer,
// anchored top and left, exclusive zone -1 (no space reserved, margins from
// the output's own edges), margins at the place asked for on the output
// holding it (core/layer_place), made again on another output when a place
// outside its output is asked for with no button held; the picture painted
// in a core::Surface and shown through two wl_shm ARGB8888 buffers whose
// alpha is 0 outside the window's region (core/argb_buffer), only the
// changed rectangle written and damaged, one commit per paint and no frame
// callbacks; the input region is the window's region; the density from the
// output's integer scale, or the compositor's preferred fractional scale
// where it offers one, rounded to a whole factor, and told through
// WindowEvents::onScaleChanged when it changes. Pointer input is in
// wayland_input.cpp, the move loop in wayland_move_loop.cpp.
// Lacks: cursor shapes, raising (a layer surface stays on its layer),
// icons and task-list entries (layer surfaces have none), decorated windows.
#include "platform/wayland/wayland_window.h"

#include "platform/wayland/wayland_client.h"

#include <algorithm>
#include <vector>

#include "core/argb_buffer.h"
#include "core/display_scale.h"
#include "core/layer_place.h"
#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/wayland_context.h"
#include "platform/wayland/wayland_monitors.h"
#include "platform/wayland/wayland_painter.h"
#include "platform/wayland/wayland_layer_shell.h"

namespace platform::wayland {

namespace {

std::vector<WaylandWindow*>& liveWindows() {
    static std::vector<WaylandWindow*> all;
    return all;
}

core::Rect unite(const core::Rect& a, const core::Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

int ceilDiv(int v, int d) { return (v + d - 1) / d; }

void layerConfigure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t w, uint32_t h) {
    static_cast<WaylandWindow*>(data)->configured(serial, w, h);
}
void layerClosed(void* data, zwlr_layer_surface_v1*) { static_cast<WaylandWindow*>(data)->closed(); }
const zwlr_layer_surface_v1_listener kLayerListener = {layerConfigure, layerClosed};

void preferred(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    static_cast<WaylandWindow*>(data)->preferredScale(scale);
}
const wp_fractional_scale_v1_listener kFractionalListener = {preferred};

void syncDone(void* data, wl_callback* cb, uint32_t) { static_cast<WaylandWindow*>(data)->placeApplied(cb); }
const wl_callback_listener kSyncListener = {syncDone};

}  // namespace

WaylandWindow* WaylandWindow::of(wl_surface* s) {
    for (WaylandWindow* w : liveWindows())
        if (s && w->surface_ == s) return w;
    return nullptr;
}

WaylandWindow* WaylandWindow::firstShown() {
    for (WaylandWindow* w : liveWindows())
        if (w->visible_) return w;
    return nullptr;
}

void WaylandWindow::outputsChangedAll() {
    for (WaylandWindow* w : liveWindows()) w->outputsChanged();
}

WaylandWindow::WaylandWindow(const WindowParams& p, WindowEvents& events)
    : events_(events), pos_{p.bounds.left, p.bounds.top},
      size_{std::max(1, p.bounds.width()), std::max(1, p.bounds.height())} {
    const auto& outs = context().outputs;
    if (!outs.empty()) density_ = std::clamp(outs.front()->scale, 1, core::kMaxDisplayScale);
    liveWindows().push_back(this);
}

WaylandWindow::~WaylandWindow() {
    destroySurface();
    eventLoop().forget(this);
    auto& live = liveWindows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    wl_display_flush(context().display);
}

core::Rect WaylandWindow::bounds() const { return {pos_.x, pos_.y, pos_.x + size_.width, pos_.y + size_.height}; }

void WaylandWindow::createSurface() {
    Context& c = context();
    std::vector<core::Rect> areas = outputAreas();
    core::LayerPlace place = core::layerPlace(areas, pos_);
    output_ = place.output;
    surface_ = wl_compositor_create_surface(c.compositor);
    wl_output* out = output_ >= 0 ? c.outputs[std::size_t(output_)]->output : nullptr;
    // The clock, the first window, is under the windows; a later one (the about window) shows above them.
    const auto level = liveWindows().front() == this ? ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM : ZWLR_LAYER_SHELL_V1_LAYER_TOP;
    layer_ = zwlr_layer_shell_v1_get_layer_surface(c.layerShell, surface_, out, level, "velmora");
    zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    // The keys when clicked or given the focus (the Menu key, Shift+F10, Escape in a move); on_demand came in v4.
    if (zwlr_layer_surface_v1_get_version(layer_) >= 4) zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND);
    if (c.fractionalScale) {
        fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(c.fractionalScale, surface_);
        wp_fractional_scale_v1_add_listener(fractional_, &kFractionalListener, this);
    }
    configured_ = false;
    applyDensity();
    zwlr_layer_surface_v1_set_size(layer_, ceilDiv(size_.width, density_), ceilDiv(size_.height, density_));
    zwlr_layer_surface_v1_set_margin(layer_, place.margin.y, 0, 0, place.margin.x);
    origin_ = outputOrigin();
    applyInputRegion();
    wl_surface_commit(surface_);
    applied_ = pos_;
    wl_display_flush(c.display);
}

void WaylandWindow::destroySurface() {
    for (auto& [cb, p] : moving_) wl_callback_destroy(cb);
    moving_.clear();
    if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
    if (layer_) zwlr_layer_surface_v1_destroy(layer_);
    if (surface_) wl_surface_destroy(surface_);
    fractional_ = nullptr, layer_ = nullptr, surface_ = nullptr;
    configured_ = false;
    buffers_.resize({});  // the compositor lets go of buffers of a destroyed surface
}

void WaylandWindow::configured(std::uint32_t serial, std::uint32_t, std::uint32_t) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    bool first = !configured_;
    configured_ = true;
    if (first) invalidate({0, 0, size_.width, size_.height});
}

// The compositor took the surface away (its output went): shown again on
// the output that now holds the place, or the first.
void WaylandWindow::closed() {
    destroySurface();
    if (visible_ && context().layerShell) createSurface();
}

void WaylandWindow::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible) {
        createSurface();
    } else {
        destroySurface();
        wl_display_flush(context().display);
    }
}

void WaylandWindow::setBounds(const core::Rect& outer) {
    core::Size size{std::max(1, outer.width()), std::max(1, outer.height())};
    core::Point p{outer.left, outer.top};
    bool resized = !(size == size_), moved = !(p == pos_);
    size_ = size;
    pos_ = p;
    if (!layer_) return;
    if (moved && buttons_ == 0 && !move_ && rehome()) return;
    if (resized) {
        zwlr_layer_surface_v1_set_size(layer_, ceilDiv(size_.width, density_), ceilDiv(size_.height, density_));
        applyInputRegion();
        invalidate({0, 0, size_.width, size_.height});
    }
    if (moved || resized) applyPlace();
}

bool WaylandWindow::rehome() {
    if (!layer_) return false;
    std::vector<core::Rect> areas = outputAreas();
    if (core::layerPlace(areas, pos_).output == output_) return false;
    destroySurface();
    createSurface();
    return true;
}

core::Point WaylandWindow::outputOrigin() const {
    const auto& outs = context().outputs;
    if (output_ < 0 || std::size_t(output_) >= outs.size()) return {};
    core::Rect a = outs[std::size_t(output_)]->area();
    return {a.left, a.top};
}

void WaylandWindow::applyPlace() {
    origin_ = outputOrigin();
    zwlr_layer_surface_v1_set_margin(layer_, pos_.y - origin_.y, 0, 0, pos_.x - origin_.x);
    commitMoved();
}

void WaylandWindow::commitMoved() {
    wl_surface_commit(surface_);
    wl_callback* cb = wl_display_sync(context().display);
    wl_callback_add_listener(cb, &kSyncListener, this);
    moving_.emplace_back(cb, pos_);
    wl_display_flush(context().display);
}

void WaylandWindow::placeApplied(wl_callback* cb) {
    while (!moving_.empty()) {
        auto [first, p] = moving_.front();
        moving_.pop_front();
        wl_callback_destroy(first);
        applied_ = p;
        if (first == cb) break;
    }
}

void WaylandWindow::setRegion(const core::Region* r) {
    if (r) region_ = *r;
    else region_.reset();
    if (!surface_) return;
    applyInputRegion();
    invalidate({0, 0, size_.width, size_.height});  // the alpha follows the region
}

// In the surface's units: a region's pixel at density d covers 1/d of a unit.
void WaylandWindow::applyInputRegion() {
    if (!surface_) return;
    if (!region_) return wl_surface_set_input_region(surface_, nullptr);
    wl_region* r = wl_compositor_create_region(context().compositor);
    const int d = density_;
    for (const core::Rect& rect : region_->rects())
        wl_region_add(r, rect.left / d, rect.top / d, ceilDiv(rect.right, d) - rect.left / d,
                      ceilDiv(rect.bottom, d) - rect.top / d);
    wl_surface_set_input_region(surface_, r);
    wl_region_destroy(r);
}

void WaylandWindow::preferredScale(std::uint32_t scale120) {
    fractional120_ = scale120;
    outputsChanged();
}

void WaylandWindow::outputsChanged() {
    int before = density_;
    applyDensity();
    if (!layer_) return;
    if (!(outputOrigin() == origin_)) applyPlace();  // the output moved in the layout: the place stays
    if (density_ == before) return;
    events_.onScaleChanged();
    zwlr_layer_surface_v1_set_size(layer_, ceilDiv(size_.width, density_), ceilDiv(size_.height, density_));
    applyInputRegion();
    invalidate({0, 0, size_.width, size_.height});
}

void WaylandWindow::applyDensity() {
    const auto& outs = context().outputs;
    int scale = output_ >= 0 && std::size_t(output_) < outs.size() ? outs[std::size_t(output_)]->scale : 1;
    if (fractional120_) scale = static_cast<int>((fractional120_ + 60) / 120);  // halves round up
    density_ = std::clamp(scale, 1, core::kMaxDisplayScale);
}

void WaylandWindow::invalidate(const core::Rect& r) {
    core::Rect clipped = core::intersect(r, {0, 0, size_.width, size_.height});
    if (clipped.empty()) return;
    damage_ = unite(damage_, clipped);
    eventLoop().requestPaint(this);
}

void WaylandWindow::update() {
    paintPending();
    wl_display_flush(context().display);
}

// The damage is drawn into the picture, brought into a free buffer with the
// other changes that buffer missed, and only that rectangle is damaged. With
// both buffers in the compositor's hands the paint waits for one to return.
void WaylandWindow::paintPending() {
    if (damage_.empty() || !visible_ || !configured_) return;
    const int d = density_;
    core::Size bufferSize{ceilDiv(size_.width, d) * d, ceilDiv(size_.height, d) * d};
    buffers_.resize(bufferSize);
    buffers_.onRelease = [this] { if (!damage_.empty()) eventLoop().requestPaint(this); };
    if (picture_.width() != size_.width || picture_.height() != size_.height) {
        picture_ = core::Surface(size_.width, size_.height);
        damage_ = {0, 0, size_.width, size_.height};
    }
    ShmBuffer* b = buffers_.free();
    if (!b) return;  // kept in damage_ until a buffer comes back
    core::Rect dirty = damage_;
    damage_ = {};
    WaylandPainter painter(picture_, dirty, d);
    events_.onPaint(painter, dirty);
    buffers_.damage(dirty);
    core::writeArgb(picture_, region_ ? &*region_ : nullptr, b->stale, b->pixels(), b->size().width);
    b->stale = {};
    wl_surface_attach(surface_, b->buffer(), 0, 0);
    wl_surface_set_buffer_scale(surface_, d);
    wl_surface_damage_buffer(surface_, dirty.left, dirty.top, dirty.width(), dirty.height());
    wl_surface_commit(surface_);
    b->busy = true;
}

}  // namespace platform::wayland
