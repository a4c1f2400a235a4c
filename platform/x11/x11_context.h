// What the X11 backend's parts share: the display connection, colours, fonts
// and the nested event loop that modal parts (move loop, popup menu, message
// box) run while timers and other windows' paints go on.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>


#include <functional>

#include "platform/platform.h"

namespace platform::x11 {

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

    // A pixel value for the colour on this display (allocated once, cached).
    virtual unsigned long pixel(core::Color c) = 0;
    // An Xft colour for text in this colour (cached).
    virtual const XftColor& xftColor(core::Color c) = 0;
    // The font for f: its family first, then a sans that covers Cyrillic (cached).
    virtual XftFont* font(const Font& f) = 0;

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

// Loads the font configuration in the background, once; fontconfigReady() waits for it.
void startFontconfig();
void fontconfigReady();  // opened on first use; exits with one line when no display can be opened

}  // namespace platform::x11
