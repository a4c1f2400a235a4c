// The system's move loop for a window, begun by a press on it.
// Implements: the window manager's move (_NET_WM_MOVERESIZE) once the pointer
// has left a small threshold with the button held, ended when no button is
// down; without a WM (or without that support) our own loop on pointer and
// keyboard grabs, where Escape puts the window back. Timers and paints go on
// in both. Lacks: keyboard moves (the WM's own arrow-key moves aside).
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_window.h"
#include "platform/x11/x11_wm.h"

namespace platform::x11 {

namespace {

constexpr int kDragThreshold = 4;     // pixels before a press becomes a move
constexpr int kPointerPollMs = 20;    // only while the WM moves us
constexpr int kFinalConfigureMs = 100;
constexpr long kMoveDirection = 8;    // _NET_WM_MOVERESIZE_MOVE
constexpr long kCancelDirection = 11; // _NET_WM_MOVERESIZE_CANCEL
constexpr unsigned kAnyButton = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

unsigned xButton(Button b) {
    switch (b) {
    case Button::Left: return Button1;
    case Button::Middle: return Button2;
    case Button::Right: return Button3;
    }
    return Button1;
}

bool isPointerEvent(int type) { return type == ButtonPress || type == ButtonRelease || type == MotionNotify; }

// The pointer for this window from the press on, even when the program has
// already released the press's implicit grab.
void grabPointer(::Window w) {
    Context& c = context();
    long mask = ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(c.dpy, w, False, mask, GrabModeAsync, GrabModeAsync, None, None, c.lastEventTime()) !=
        GrabSuccess)
        XGrabPointer(c.dpy, w, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
}

// Runs the nested loop for at most ms, or until done() holds.
void waitFor(int ms, const std::function<bool(XEvent&)>& claim, const std::function<bool()>& done) {
    bool timedOut = false;
    int ticks = 0;
    TimerId t = eventLoop().startTimer(10, [&] { timedOut = ++ticks * 10 >= ms; });
    context().modalLoop(claim, [&] { return timedOut || done(); });
    eventLoop().stopTimer(t);
}

}  // namespace

void X11Window::systemMove(const MouseEvent& press) {
    Display* d = context().dpy;
    grabPointer(win_);
    if (!queryPointer().buttons) {  // the click is already over: nothing to move
        XUngrabPointer(d, CurrentTime);
        return;
    }
    if (wmSupports("_NET_WM_MOVERESIZE")) wmMove(press);
    else ownMove(press);
    XUngrabPointer(d, CurrentTime);
    actualBounds();  // where the move really left the window
}

void X11Window::wmMove(const MouseEvent& press) {
    // Wait for the threshold: a quick click must not start a WM move that
    // would then follow the released pointer.
    enum { Waiting, Move, Released } state = Waiting;
    unsigned mask = Button1Mask << (xButton(press.button) - Button1);
    context().modalLoop(
        [&](XEvent& e) {
            if (!isPointerEvent(e.type)) return false;
            if (e.type == ButtonRelease) state = Released;
            if (e.type == MotionNotify) {
                takeNewestMotion(e.xmotion);
                bool held = e.xmotion.state & mask;
                bool far = std::abs(e.xmotion.x_root - press.root.x) >= kDragThreshold ||
                           std::abs(e.xmotion.y_root - press.root.y) >= kDragThreshold;
                if (!held) state = Released;
                else if (far) state = Move;
            }
            return true;
        },
        [&] { return state != Waiting; });
    if (state != Move) return;

    Display* d = context().dpy;
    XUngrabPointer(d, CurrentTime);
    sendToRoot(win_, "_NET_WM_MOVERESIZE", press.root.x, press.root.y, kMoveDirection, xButton(press.button), 1);
    // The WM takes the pointer: no release reaches us, so look at the buttons.
    bool up = false;
    TimerId poll = eventLoop().startTimer(kPointerPollMs, [&] { up = queryPointer().buttons == 0; });
    context().modalLoop([&](XEvent& e) { return e.xany.window == win_ && isPointerEvent(e.type); },
                        [&] { return up; });
    eventLoop().stopTimer(poll);
    // Ends a move the WM may have begun only after the button was up.
    sendToRoot(win_, "_NET_WM_MOVERESIZE", 0, 0, kCancelDirection, 0, 1);
    bool configured = false;
    waitFor(kFinalConfigureMs,
            [&](XEvent& e) {
                if (e.type == ConfigureNotify && e.xconfigure.window == win_) configured = true;
                return false;
            },
            [&] { return configured; });
}

void X11Window::ownMove(const MouseEvent& press) {
    Context& c = context();
    core::Point start = queryPosition();
    Time t = c.lastEventTime();
    if (XGrabKeyboard(c.dpy, win_, False, GrabModeAsync, GrabModeAsync, t) != GrabSuccess)
        XGrabKeyboard(c.dpy, win_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    bool ended = false;
    auto follow = [&](const XMotionEvent& m) {
        core::Point p{start.x + m.x_root - press.root.x, start.y + m.y_root - press.root.y};
        moveTo(p, true);
        XMoveWindow(c.dpy, win_, p.x, p.y);
    };
    c.modalLoop(
        [&](XEvent& e) {
            switch (e.type) {
            case MotionNotify:
                takeNewestMotion(e.xmotion);
                if (e.xmotion.state & kAnyButton) follow(e.xmotion);
                else ended = true;  // the release went elsewhere
                return true;
            case ButtonRelease: ended = true; return true;
            case ButtonPress: return true;
            case KeyPress:
                if (XLookupKeysym(&e.xkey, 0) == XK_Escape) {
                    moveTo(start, true);
                    XMoveWindow(c.dpy, win_, start.x, start.y);
                    ended = true;
                }
                return true;
            case KeyRelease: return true;
            default: return false;
            }
        },
        [&] { return ended; });
    XUngrabKeyboard(c.dpy, CurrentTime);
}

}  // namespace platform::x11
