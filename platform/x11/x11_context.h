// What the X11 backend's parts share: the display connection, colours and
// the nested event loop that modal parts (move loop, popup menu, message
// box) run while timers and other windows' paints go on.
#pragma once
#include <X11/Xlib.h>

#include <functional>
#include <optional>

#include "platform/platform.h"

namespace platform::x11 {

// How a drawable's pixels are laid out: the screen's default visual, or the
// 32-bit ARGB visual of windows a compositing manager blends with what is
// below them (premultiplied: a drawn pixel carries alpha 0xff, a clear one is 0).
struct PixelFormat {
    Visual* visual = nullptr;
    Colormap colormap = 0;
    int depth = 24;
    unsigned long opaque = 0;  // the alpha bits of every drawn pixel; 0 without alpha
};

class Context {
public:
    ::Display* dpy = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    Colormap colormap = 0;
    int depth = 24;
    // Whether the server cuts windows to a shape (the SHAPE extension); without
    // it a window shows its whole rectangle.
    bool shape = true;
    // The density factor, from Xft.dpi and GDK_SCALE as they were when the
    // display was opened (core/display_scale).
    int scale = 1;
    // The ARGB format the program's windows take when a compositing manager
    // owned the screen's _NET_WM_CM_S<n> selection at start (Xwayland's
    // compositor does too) and the screen is 24-bit TrueColor; none otherwise,
    // and the windows are in the default visual, cut by SHAPE alone.
    std::optional<PixelFormat> blended;

    PixelFormat format() const { return {visual, colormap, depth, 0}; }
    // A pixel value for the colour on this display (allocated once, cached).
    virtual unsigned long pixel(core::Color c) = 0;
    // The pixel value in format f: the default visual's value, opaque in an ARGB one.
    unsigned long pixel(core::Color c, const PixelFormat& f) { return pixel(c) | f.opaque; }

    // Runs a nested event loop until done() gives true. Every X event is first
    // offered to claim(); events it does not claim go to their windows as in
    // the main loop. Due timers run meanwhile. The loop also ends when the
    // display connection is lost.
    virtual void modalLoop(const std::function<bool(XEvent&)>& claim, const std::function<bool()>& done) = 0;

    // The server time of the last event seen, for grabs.
    virtual Time lastEventTime() const = 0;

protected:
    ~Context() = default;
};

Context& context();

// The X11 backend's Platform (x11_platform.cpp); platform::current() when chosen.
Platform& backend();


}  // namespace platform::x11
