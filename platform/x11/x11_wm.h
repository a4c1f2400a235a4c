// Facts about the X server and the window manager the backend asks often:
// interned atoms and the EWMH features the running window manager supports.
#pragma once
#include <X11/Xlib.h>

namespace platform::x11 {

Atom atom(const char* name);        // interned once per name
bool wmRunning();                   // an EWMH window manager with a valid check window
bool wmSupports(const char* name);  // the name is in the root's _NET_SUPPORTED

// Sends a 32-bit client message about `about` to the root window, as EWMH asks.
void sendToRoot(::Window about, const char* type, long l0, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0);

}  // namespace platform::x11
