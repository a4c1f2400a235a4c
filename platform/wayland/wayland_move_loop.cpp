// The readout's move: our own loop, as a layer surface has no move of the
// compositor's.
// Implements: from a press with the button still held, the window follows
// the pointer by its margins (the pointer's layout position from the
// surface's place the compositor had applied), timers and paints going on;
// the release ends it; Escape (from the keyboard part, through key()) puts
// the window back where the move began. Lacks: keyboard moves.
#include "platform/wayland/wayland_client.h"

#include "platform/wayland/wayland_context.h"
#include "platform/wayland/wayland_event_loop.h"
#include "platform/wayland/wayland_window.h"

namespace platform::wayland {

void WaylandWindow::systemMove(const MouseEvent& press) {
    if (buttons_ == 0 || !layer_) return;  // the click is already over: nothing to move
    move_ = Move{pos_, press.root, false};
    eventLoop().modalLoop([this] { return !move_ || move_->ended || !layer_; });
    move_.reset();
    rehome();
}

void WaylandWindow::moveFollow() {
    core::Point r = root();
    core::Point p{move_->start.x + r.x - move_->pressRoot.x, move_->start.y + r.y - move_->pressRoot.y};
    if (p == pos_) return;
    pos_ = p;
    applyPlace();
    events_.onMoved(pos_);
}

void WaylandWindow::key(const KeyEvent& e) {
    if (!move_) return events_.onKey(e);
    if (e.key != KeyEscape) return;
    pos_ = move_->start;
    applyPlace();
    events_.onMoved(pos_);
    move_->ended = true;
}

}  // namespace platform::wayland
