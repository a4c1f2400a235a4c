// Mouse input of our windows.
// Implements: the seat's wl_pointer (taken and dropped as the seat's
// abilities change); enter, leave, motion and buttons to the window under
// the pointer (the compositor's implicit grab keeps a held button's events
// on the surface it was pressed on); WindowEvents::onMouse with window
// positions in the picture's pixels and layout positions for the root,
// button state after the event, double-click from the events' times; the
// right button's press and release as the program's (its context menu).
// Lacks: the wheel and axis events, modifier keys in the mouse's state
// (they come with the keyboard part), cursor shapes.
#include "platform/wayland/wayland_input.h"

#include <linux/input-event-codes.h>
#include "platform/wayland/wayland_client.h"

#include <cstdlib>

#include "platform/wayland/wayland_context.h"
#include "platform/wayland/wayland_keyboard.h"
#include "platform/wayland/wayland_pointer_grab.h"
#include "platform/wayland/wayland_window.h"
#include "relative-pointer-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

constexpr std::uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;  // pixels either way

core::Point lastRoot;
wl_surface* focusSurface = nullptr;  // under the pointer, or holding its grab

WaylandWindow* target() {
    // A window destroyed since its enter is no longer ours.
    return focusSurface ? WaylandWindow::of(focusSurface) : nullptr;
}

void enter(void*, wl_pointer*, uint32_t, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
    focusSurface = s;
    if (PointerGrab* g = pointerGrab()) return g->pointerEvent({PointerEvent::Enter, s, wl_fixed_to_double(x), wl_fixed_to_double(y)});
    if (WaylandWindow* w = target()) w->pointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y), 0);
}
void leave(void*, wl_pointer*, uint32_t, wl_surface* s) {
    if (PointerGrab* g = pointerGrab()) g->pointerEvent({PointerEvent::Leave, s});
    else if (WaylandWindow* w = target()) w->pointerLeft();
    focusSurface = nullptr;
}
void motion(void*, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
    if (PointerGrab* g = pointerGrab()) return g->pointerEvent({PointerEvent::Motion, focusSurface, wl_fixed_to_double(x), wl_fixed_to_double(y)});
    if (WaylandWindow* w = target()) w->pointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y), time);
}
void button(void*, wl_pointer*, uint32_t serial, uint32_t time, uint32_t code, uint32_t state) {
    noteInputSerial(serial);
    Button b;
    switch (code) {
    case BTN_LEFT: b = Button::Left; break;
    case BTN_RIGHT: b = Button::Right; break;
    case BTN_MIDDLE: b = Button::Middle; break;
    default: return;  // extra buttons
    }
    bool press = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (PointerGrab* g = pointerGrab()) return g->pointerEvent({press ? PointerEvent::Press : PointerEvent::Release, focusSurface, 0, 0, b});
    if (WaylandWindow* w = target()) w->pointerButton(b, state == WL_POINTER_BUTTON_STATE_PRESSED, time);
}
void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void frame(void*, wl_pointer*) {
    if (WaylandWindow* w = target()) w->pointerFrame();
}
void axisSource(void*, wl_pointer*, uint32_t) {}
void axisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void axisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void axisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener kPointerListener = {enter, leave, motion, button, axis, frame, axisSource, axisStop,
                                              axisDiscrete, axisValue120};

void relativeMotion(void*, zwp_relative_pointer_v1*, uint32_t, uint32_t, wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t,
                    wl_fixed_t) {
    if (WaylandWindow* w = target()) w->pointerMoved(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
}
const zwp_relative_pointer_v1_listener kRelativeListener = {relativeMotion};

void capabilities(void*, wl_seat* seat, uint32_t caps) {
    keyboard().seatCapabilities(seat, caps);
    Context& c = context();
    bool has = caps & WL_SEAT_CAPABILITY_POINTER;
    if (has && !c.pointer) {
        c.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(c.pointer, &kPointerListener, nullptr);
        if (c.relativePointer) {
            c.relative = zwp_relative_pointer_manager_v1_get_relative_pointer(c.relativePointer, c.pointer);
            zwp_relative_pointer_v1_add_listener(c.relative, &kRelativeListener, nullptr);
        }
    } else if (!has && c.pointer) {
        if (c.relative) zwp_relative_pointer_v1_destroy(c.relative);
        c.relative = nullptr;
        wl_pointer_destroy(c.pointer);
        c.pointer = nullptr;
        focusSurface = nullptr;
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {capabilities, seatName};

// Halves away from zero, without the maths library the program does not link.
int nearest(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

unsigned buttonBit(Button b) {
    switch (b) {
    case Button::Left: return LeftDown;
    case Button::Right: return RightDown;
    case Button::Middle: return MiddleDown;
    }
    return 0;
}

}  // namespace

void watchSeat(wl_seat* seat) { wl_seat_add_listener(seat, &kSeatListener, nullptr); }
core::Point lastPointerRoot() { return lastRoot; }
void notePointerRoot(core::Point p) { lastRoot = p; }

MouseEvent WaylandWindow::mouseEvent(MouseEvent::Kind k) const {
    MouseEvent m;
    m.kind = k;
    m.shift = buttons_;
    m.root = root();
    m.pos = {(m.root.x - applied_.x) * density_, (m.root.y - applied_.y) * density_};
    return m;
}

core::Point WaylandWindow::root() const {
    if (held_) return {nearest(held_->x), nearest(held_->y)};
    return {applied_.x + pointer_.x, applied_.y + pointer_.y};
}

// The pointer's events come in frames (wl_pointer.frame); a compositor whose
// seat is older sends none, and each event is taken at once.
void WaylandWindow::pointerMotion(double x, double y, std::uint32_t) {
    pointer_ = {static_cast<int>(x), static_cast<int>(y)};
    frameMotion_ = true;
    if (!framed()) pointerFrame();
}

void WaylandWindow::pointerMoved(double dx, double dy) {
    if (!held_) return;
    held_->x += dx;
    held_->y += dy;
    held_->relative = frameRelative_ = true;
    if (!framed()) pointerFrame();
}

// While a button is held the pointer's relative motions say where it went,
// where the compositor sends them (sway gives a held surface's positions from
// where it was at the press, so those are of no use once it moved). One that
// sends none for this grab (KWin's fake input) gives them from the surface's
// place now: the place it has applied, with the position.
void WaylandWindow::pointerFrame() {
    bool motion = frameMotion_ || frameRelative_;
    if (held_ && frameMotion_ && !held_->relative)
        held_ = Held{double(applied_.x + pointer_.x), double(applied_.y + pointer_.y), false};
    frameMotion_ = frameRelative_ = false;
    if (motion) pointed();
}

bool WaylandWindow::framed() { return context().pointer && wl_pointer_get_version(context().pointer) >= 5; }

void WaylandWindow::pointed() {
    notePointerRoot(root());
    if (move_) return moveFollow();
    events_.onMouse(mouseEvent(MouseEvent::Motion));
}

void WaylandWindow::pointerButton(Button b, bool press, std::uint32_t timeMs) {
    notePointerRoot(root());
    unsigned bit = buttonBit(b);
    if (press && buttons_ == 0 && context().relative) {
        core::Point r = root();
        held_ = Held{double(r.x), double(r.y), false};
    }
    if (press) buttons_ |= bit;
    else buttons_ &= ~bit;
    // Released: positions are again relative to where the surface is now,
    // once the compositor has applied its last move.
    if (buttons_ == 0 && held_) {
        core::Point r = root();
        held_.reset();
        pointer_ = {r.x - pos_.x, r.y - pos_.y};
    }
    if (move_) {
        if (!press && buttons_ == 0) move_->ended = true;
        return;
    }
    MouseEvent m = mouseEvent(press ? MouseEvent::Press : MouseEvent::Release);
    m.button = b;
    if (press) {
        bool dbl = lastPress_.any && lastPress_.button == b && !lastPress_.second &&
                   timeMs - lastPress_.time <= kDoubleClickMs &&
                   std::abs(m.root.x - lastPress_.root.x) <= kDoubleClickSlop &&
                   std::abs(m.root.y - lastPress_.root.y) <= kDoubleClickSlop;
        if (dbl) m.shift |= DoubleClick;
        lastPress_ = {timeMs, b, m.root, dbl, true};
    }
    events_.onMouse(m);
    // A place outside the output the surface is on, reached with the button
    // held, moves the surface to the output that holds it once all are up.
    if (!press && buttons_ == 0) rehome();
}

}  // namespace platform::wayland
