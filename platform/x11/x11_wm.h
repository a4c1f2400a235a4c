// Facts about the X server and the window manager the backend asks often:
// interned atoms and the EWMH features the running window manager supports;
// the messages a client sends it; and what our windows tell it.
#pragma once
#include <X11/Xlib.h>

#include <string_view>

namespace platform::x11 {

Atom atom(const char* name);        // interned once per name
bool wmRunning();                   // an EWMH window manager with a valid check window
bool wmSupports(const char* name);  // the name is in the root's _NET_SUPPORTED

// Sends e to the root window, where a window manager redirects what clients
// ask of it (ICCCM, EWMH), and flushes.
void sendToRoot(XEvent& e);
// ... a 32-bit client message about `about`, as EWMH asks.
void sendToRoot(::Window about, const char* type, long l0, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0);

// Sets the property to the text, typed UTF8_STRING.
void setTextProperty(::Window w, Atom property, std::string_view utf8);

// WM_CLASS: the instance name (what users match window rules on) and the
// program's class, Velmora.
void setClassHint(::Window w, const char* instance);

// WM_PROTOCOLS: the window manager asks before it closes the window ...
void setDeleteProtocol(::Window w);
// ... by this message.
bool isDeleteRequest(const XClientMessageEvent& e);

// _NET_WM_WINDOW_TYPE: one type, such as "_NET_WM_WINDOW_TYPE_DIALOG".
void setWindowType(::Window w, const char* type);

// Asks for the keyboard focus for w: of the window manager when one runs
// (which raises it too), else directly, once w is viewable.
void activate(::Window w);

// A window without a taskbar entry has no way back but being where the user
// is: it stands on every desktop (sticky) and offers no minimise. These set
// the properties a window manager reads when the window is mapped (it drops
// them when the window is withdrawn, so they are given anew at each map) ...
void setPresence(::Window w, bool taskbarEntry);
// ... and ask the window manager to change them for a mapped window.
void changePresence(::Window w, bool taskbarEntry);

// _MOTIF_WM_HINTS: with or without frame and caption; without a taskbar entry
// the window manager offers to move and close it only.
void setMotifHints(::Window w, bool decorated, bool taskbarEntry);
// ... for a dialog: border, caption and window menu; moved and closed only,
// so that no minimise, maximise or resize is offered.
void setDialogMotifHints(::Window w);

// WM_NORMAL_HINTS: the program's own position (so a window manager keeps the
// place) and a fixed size, min = max, which tiling window managers float.
void setFixedGeometryHints(::Window w, int x, int y, int width, int height);

// WM_HINTS: the window takes the keyboard focus when the window manager gives it.
void setInputHints(::Window w);

}  // namespace platform::x11
