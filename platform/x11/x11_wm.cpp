// Atoms and window-manager facts.
// Implements: atom cache, EWMH check window and _NET_SUPPORTED queries, root
// messages; the hints of our windows: class, close protocol, type, fixed size and own
// position, Motif frame and functions, taskbar, pager, sticky and desktop
// state. Lacks: change notification (each query reads the root properties
// again, so a window manager started later is seen).
#include "platform/x11/x11_wm.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <map>
#include <string>

#include "platform/x11/x11_context.h"

namespace platform::x11 {

namespace {
// Every atom the backend names, interned in one round trip at the first use.
const char* const kKnownAtoms[] = {
    "UTF8_STRING", "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK", "_NET_WM_ICON", "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_STATE",
    "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_STICKY", "_NET_WM_DESKTOP",
    "_NET_CURRENT_DESKTOP", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_MOVERESIZE", "_VELMORA_TEXT",
};

std::map<std::string, Atom> internKnown() {
    constexpr int n = sizeof kKnownAtoms / sizeof *kKnownAtoms;
    Atom atoms[n];
    std::map<std::string, Atom> cache;
    if (XInternAtoms(context().dpy, const_cast<char**>(kKnownAtoms), n, False, atoms))
        for (int i = 0; i < n; ++i) cache.emplace(kKnownAtoms[i], atoms[i]);
    return cache;
}
}  // namespace

Atom atom(const char* name) {
    static std::map<std::string, Atom> cache = internKnown();
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Atom a = XInternAtom(context().dpy, name, False);
    cache.emplace(name, a);
    return a;
}

namespace {

// The first 32-bit value of the property of that type, or `none`.
unsigned long cardinalProperty(::Window w, Atom prop, Atom wanted, unsigned long none) {
    Atom type; int format; unsigned long n, after; unsigned char* data = nullptr;
    unsigned long result = none;
    if (XGetWindowProperty(context().dpy, w, prop, 0, 1, False, wanted, &type, &format, &n, &after,
                           &data) == Success && data && n == 1 && format == 32)
        result = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return result;
}

::Window windowProperty(::Window w, Atom prop) { return cardinalProperty(w, prop, XA_WINDOW, 0); }

constexpr long kAllDesktops = 0xFFFFFFFF;

}  // namespace

bool wmRunning() {
    Context& c = context();
    Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    ::Window w = windowProperty(c.root, check);
    // A stale property of a window manager that has gone names a window that
    // no longer exists or no longer points to itself.
    return w != 0 && windowProperty(w, check) == w;
}

bool wmSupports(const char* name) {
    if (!wmRunning()) return false;
    Context& c = context();
    Atom want = atom(name);
    Atom type; int format; unsigned long n, after; unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(c.dpy, c.root, atom("_NET_SUPPORTED"), 0, 4096, False, XA_ATOM, &type, &format, &n,
                           &after, &data) == Success && data && format == 32) {
        auto* atoms = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < n && !found; ++i) found = atoms[i] == want;
    }
    if (data) XFree(data);
    return found;
}

void sendToRoot(XEvent& e) {
    Context& c = context();
    XSendEvent(c.dpy, c.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(c.dpy);
}

void sendToRoot(::Window about, const char* type, long l0, long l1, long l2, long l3, long l4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = about;
    ev.xclient.message_type = atom(type);
    ev.xclient.format = 32;
    long data[5] = {l0, l1, l2, l3, l4};
    for (int i = 0; i < 5; ++i) ev.xclient.data.l[i] = data[i];
    sendToRoot(ev);
}

void setTextProperty(::Window w, Atom property, std::string_view utf8) {
    static const Atom utf8String = atom("UTF8_STRING");  // by name once: each tick sets the readout's text
    XChangeProperty(context().dpy, w, property, utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

void setClassHint(::Window w, const char* instance) {
    XClassHint ch{const_cast<char*>(instance), const_cast<char*>("Velmora")};
    XSetClassHint(context().dpy, w, &ch);
}

void setDeleteProtocol(::Window w) {
    Atom del = atom("WM_DELETE_WINDOW");
    XSetWMProtocols(context().dpy, w, &del, 1);
}

bool isDeleteRequest(const XClientMessageEvent& e) {
    return e.message_type == atom("WM_PROTOCOLS") && static_cast<Atom>(e.data.l[0]) == atom("WM_DELETE_WINDOW");
}

void setWindowType(::Window w, const char* type) {
    Atom a = atom(type);
    XChangeProperty(context().dpy, w, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&a), 1);
}

void activate(::Window w) {
    Context& c = context();
    if (wmRunning()) return sendToRoot(w, "_NET_ACTIVE_WINDOW", 1 /* from an application */, long(c.lastEventTime()));
    XWindowAttributes wa;
    if (XGetWindowAttributes(c.dpy, w, &wa) && wa.map_state == IsViewable)
        XSetInputFocus(c.dpy, w, RevertToParent, CurrentTime);
}

void setPresence(::Window w, bool taskbarEntry) {
    Display* d = context().dpy;
    Atom states[3] = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER"),
                      atom("_NET_WM_STATE_STICKY")};
    XChangeProperty(d, w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), taskbarEntry ? 0 : 3);
    long all = kAllDesktops;
    if (taskbarEntry) XDeleteProperty(d, w, atom("_NET_WM_DESKTOP"));
    else XChangeProperty(d, w, atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                         reinterpret_cast<unsigned char*>(&all), 1);
}

void changePresence(::Window w, bool taskbarEntry) {
    long action = taskbarEntry ? 0 : 1;  // _NET_WM_STATE_REMOVE / _ADD
    sendToRoot(w, "_NET_WM_STATE", action, atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER"), 1);
    sendToRoot(w, "_NET_WM_STATE", action, atom("_NET_WM_STATE_STICKY"), 0, 1);
    long desktop = taskbarEntry ? long(cardinalProperty(context().root, atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 0))
                                : kAllDesktops;
    sendToRoot(w, "_NET_WM_DESKTOP", desktop, 1);
}

namespace {
constexpr unsigned long FunctionsFlag = 1, DecorationsFlag = 2, FuncMove = 4, FuncClose = 32;
constexpr unsigned long DecorAll = 1, DecorBorder = 2, DecorTitle = 8, DecorMenu = 16;

void putMotifHints(::Window w, unsigned long flags, unsigned long functions, unsigned long decorations) {
    struct { unsigned long flags, functions, decorations; long inputMode; unsigned long status; } mwm{};
    mwm.flags = flags;
    mwm.functions = functions;
    mwm.decorations = decorations;
    Atom a = atom("_MOTIF_WM_HINTS");
    XChangeProperty(context().dpy, w, a, a, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&mwm), 5);
}
}  // namespace

void setMotifHints(::Window w, bool decorated, bool taskbarEntry) {
    // No resize, minimise or maximise.
    putMotifHints(w, DecorationsFlag | (taskbarEntry ? 0 : FunctionsFlag), FuncMove | FuncClose, decorated ? DecorAll : 0);
}

// The decorations named one by one: a window manager that reads them alone
// (and not the functions) draws no minimise or maximise button either.
void setDialogMotifHints(::Window w) {
    putMotifHints(w, DecorationsFlag | FunctionsFlag, FuncMove | FuncClose, DecorBorder | DecorTitle | DecorMenu);
}

void setFixedGeometryHints(::Window w, int x, int y, int width, int height) {
    XSizeHints* sh = XAllocSizeHints();
    sh->flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
    sh->x = x;
    sh->y = y;
    sh->width = sh->min_width = sh->max_width = width;
    sh->height = sh->min_height = sh->max_height = height;
    sh->win_gravity = NorthWestGravity;
    XSetWMNormalHints(context().dpy, w, sh);
    XFree(sh);
}

void setInputHints(::Window w) {
    XWMHints* wm = XAllocWMHints();
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
    XSetWMHints(context().dpy, w, wm);
    XFree(wm);
}

}  // namespace platform::x11
