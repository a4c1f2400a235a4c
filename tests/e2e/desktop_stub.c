/* Stand-ins for parts of a desktop the tests have no real one of.
 *
 *   desktop_stub cm
 *       owns the screen's _NET_WM_CM_S<n> selection, as a compositing manager
 *       does, without compositing anything: the clock then takes its ARGB
 *       visual on a plain X server, where its own pixels can be read back.
 *   desktop_stub background RRGGBB
 *       a desktop window (_NET_WM_WINDOW_TYPE_DESKTOP) over the whole screen in
 *       that colour, which a compositor keeps under every other window: the
 *       wallpaper a compositor without one (KWin alone) lacks.
 *
 * Prints "ready" once done and stays until it is ended (by its PID).
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int ownManager(Display* d) {
    char name[32];
    snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(d));
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), -1, -1, 1, 1, 0, 0, 0);
    Atom sel = XInternAtom(d, name, False);
    XSetSelectionOwner(d, sel, w, CurrentTime);
    XSync(d, False);
    return XGetSelectionOwner(d, sel) == w;
}

static int background(Display* d, const char* rgb) {
    int s = DefaultScreen(d);
    unsigned long pixel = strtoul(rgb, NULL, 16);  /* a 24-bit TrueColor screen's value */
    Window w = XCreateSimpleWindow(d, RootWindow(d, s), 0, 0, DisplayWidth(d, s), DisplayHeight(d, s), 0, 0, pixel);
    Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    (unsigned char*)&type, 1);
    XSelectInput(d, w, ExposureMask);
    XMapWindow(d, w);
    XEvent e;
    do XNextEvent(d, &e); while (e.type != Expose);
    return 1;
}

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (!d) { fprintf(stderr, "desktop_stub: no display\n"); return 2; }
    int ok;
    if (argc > 1 && strcmp(argv[1], "cm") == 0) ok = ownManager(d);
    else if (argc > 2 && strcmp(argv[1], "background") == 0) ok = background(d, argv[2]);
    else { fprintf(stderr, "usage: %s cm | background RRGGBB\n", argv[0]); return 2; }
    if (!ok) { fprintf(stderr, "desktop_stub: %s failed\n", argv[1]); return 1; }
    printf("ready\n");
    fflush(stdout);
    for (;;) {  /* events still read, so the server never waits for us */
        XEvent e;
        XNextEvent(d, &e);
    }
}
