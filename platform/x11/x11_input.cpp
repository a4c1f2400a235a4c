// Mouse and key input of top-level windows.
// Implements: press, release and motion as WindowEvents::onMouse with window
// and root positions, modifier and button state (as it is after the event,
// like the system this program was made for), double-click detection from
// server times, motion compression; the keyboard focus taken by a click when
// no window manager gives it; the Menu key and Shift+F10 as
// WindowEvents::onContextKey; Escape, Return (and the keypad's Enter) and
// Space as WindowEvents::onKey with Shift, Ctrl and Alt. The implicit grab of
// a held button is the capture. Lacks: wheel (buttons 4-7 ignored), crossing
// events, other keys.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_font_stack.h"
#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_window.h"
#include "platform/x11/x11_wm.h"

namespace platform::x11 {

namespace {

constexpr Time kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;  // pixels either way

bool toButton(unsigned xButton, Button& b) {
    switch (xButton) {
    case Button1: b = Button::Left; return true;
    case Button2: b = Button::Middle; return true;
    case Button3: b = Button::Right; return true;
    default: return false;  // the wheel and extra buttons
    }
}

unsigned buttonShift(unsigned xButton) {
    switch (xButton) {
    case Button1: return LeftDown;
    case Button2: return MiddleDown;
    case Button3: return RightDown;
    default: return 0;
    }
}

unsigned toShift(unsigned state) {
    unsigned s = 0;
    if (state & ShiftMask) s |= ShiftKey;
    if (state & ControlMask) s |= CtrlKey;
    if (state & Mod1Mask) s |= AltKey;
    if (state & Button1Mask) s |= LeftDown;
    if (state & Button2Mask) s |= MiddleDown;
    if (state & Button3Mask) s |= RightDown;
    return s;
}

// The keys the seam names, by their unshifted symbol; 0 for the others.
unsigned toKeyCode(KeySym k) {
    switch (k) {
    case XK_Escape: return KeyEscape;
    case XK_Return: case XK_KP_Enter: return KeyReturn;
    case XK_space: return KeySpace;
    default: return 0;
    }
}

// The modifiers that make another key of a key: Shift, Ctrl, Alt, Super.
constexpr unsigned kKeyModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

}  // namespace

void X11Window::onButton(const XButtonEvent& e) {
    MouseEvent m;
    if (!toButton(e.button, m.button)) return;
    bool press = e.type == ButtonPress;
    m.kind = press ? MouseEvent::Press : MouseEvent::Release;
    m.shift = press ? toShift(e.state) | buttonShift(e.button) : toShift(e.state) & ~buttonShift(e.button);
    m.pos = {e.x, e.y};
    m.root = {e.x_root, e.y_root};
    if (press) {
        // 32-bit server time: the difference is right across a wrap.
        Time since = static_cast<std::uint32_t>(e.time - lastPress_.time);
        bool dbl = lastPress_.button == e.button && !lastPress_.second && since <= kDoubleClickMs &&
                   std::abs(m.root.x - lastPress_.root.x) <= kDoubleClickSlop &&
                   std::abs(m.root.y - lastPress_.root.y) <= kDoubleClickSlop;
        if (dbl) m.shift |= DoubleClick;
        lastPress_ = {e.time, e.button, m.root, dbl};
        // A window manager focuses what is clicked; without one, focus follows the pointer unless taken.
        if (!wmRunning()) XSetInputFocus(context().dpy, win_, RevertToPointerRoot, e.time);
        // The menu opens at the release: its fonts load meanwhile.
        if (e.button == Button3) prefetchFontStack();
    }
    events_.onMouse(m);
}

void X11Window::onMotion(XMotionEvent& e) {
    takeNewestMotion(e);
    MouseEvent m;
    m.kind = MouseEvent::Motion;
    m.shift = toShift(e.state);
    m.pos = {e.x, e.y};
    m.root = {e.x_root, e.y_root};
    events_.onMouse(m);
}

void X11Window::onKey(XKeyEvent& e) {
    KeySym k = XLookupKeysym(&e, 0);
    unsigned mods = e.state & kKeyModifiers;
    if ((k == XK_Menu && mods == 0) || (k == XK_F10 && mods == ShiftMask)) return events_.onContextKey();
    if (unsigned key = toKeyCode(k)) events_.onKey({key, toShift(e.state) & (ShiftKey | CtrlKey | AltKey)});
}

}  // namespace platform::x11
