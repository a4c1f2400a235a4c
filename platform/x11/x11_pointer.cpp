// The pointer query and motion compression; see x11_pointer.h.
#include "platform/x11/x11_pointer.h"

#include "platform/x11/x11_context.h"

namespace platform::x11 {

PointerState queryPointer() {
    Context& c = context();
    ::Window rootRet, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask = 0;
    XQueryPointer(c.dpy, c.root, &rootRet, &child, &rx, &ry, &wx, &wy, &mask);
    // The server's mask also carries modifiers such as Shift and Caps Lock; keeping only the
    // button bits lets callers read zero as no button held.
    return {{rx, ry}, mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)};
}

void takeNewestMotion(XMotionEvent& m) {
    Display* d = context().dpy;
    XEvent next;
    // QueuedAlready counts what Xlib has already read, so the peek cannot block.
    while (XEventsQueued(d, QueuedAlready) > 0) {
        // Peeking first leaves an event that ends the run in its place in the queue.
        XPeekEvent(d, &next);
        if (next.type != MotionNotify || next.xmotion.window != m.window) break;
        XNextEvent(d, &next);
        m = next.xmotion;
    }
}

}  // namespace platform::x11
