// Input for the headless backend's windows, as the tests give it: the
// pointer's presses, releases and motion (the cursor follows), double-clicks,
// keys and the window manager's close, each handed to the window's events.
// Implements: press, release, motion, click, doubleClick, close, contextKey,
// key, find. Lacks: a pointer grab (the tests give every event to its window).
#include "platform/headless/headless_platform.h"

namespace platform::headless {

void HeadlessPlatform::press(HeadlessWindow& w, Button b, core::Point pos, bool dbl) {
    cursor_ = w.toRoot(pos);
    MouseEvent e{MouseEvent::Press, b, dbl ? unsigned(DoubleClick) : 0u, pos, cursor_};
    w.events.onMouse(e);
    w.update();
}

void HeadlessPlatform::release(HeadlessWindow& w, Button b, core::Point pos) {
    cursor_ = w.toRoot(pos);
    w.events.onMouse({MouseEvent::Release, b, 0, pos, cursor_});
    w.update();
}

void HeadlessPlatform::motion(HeadlessWindow& w, core::Point pos) {
    cursor_ = w.toRoot(pos);
    w.events.onMouse({MouseEvent::Motion, Button::Left, 0, pos, cursor_});
    w.update();
}

void HeadlessPlatform::doubleClick(HeadlessWindow& w, Button b, core::Point pos) {
    click(w, b, pos);
    press(w, b, pos, true);
    release(w, b, pos);
}

void HeadlessPlatform::close(HeadlessWindow& w) { w.events.onCloseRequest(); }
void HeadlessPlatform::contextKey(HeadlessWindow& w) { w.events.onContextKey(); }
void HeadlessPlatform::key(HeadlessWindow& w, unsigned key, unsigned shift) { w.events.onKey({key, shift}); }

HeadlessWindow* HeadlessPlatform::find(const std::string& title) const {
    for (HeadlessWindow* w : windows)
        if (w->params.title == title) return w;
    return nullptr;
}

}  // namespace platform::headless
