/* menu_probe WINDOW X Y [HOLD_MS]: raises WINDOW, right-clicks window-relative
 * (X, Y) through XTest, holding the button HOLD_MS (default 100, about a
 * user's click), and prints the milliseconds from the release to the next
 * window mapped on the root (the popup menu, which opens at the release);
 * then Escape closes it. Prints "-" when nothing maps within two seconds. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char **argv) {
    if (argc != 4 && argc != 5) return 2;
    long hold = argc == 5 ? atol(argv[4]) : 100;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 1;
    Window w = strtoul(argv[1], NULL, 0), child;
    int x, y;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), atoi(argv[2]), atoi(argv[3]), &x, &y, &child);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XRaiseWindow(d, w);  /* above the other programs' windows */
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    struct timespec settle = {0, 100000000};
    nanosleep(&settle, NULL);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XFlush(d);
    struct timespec held = {hold / 1000, hold % 1000 * 1000000};
    nanosleep(&held, NULL);
    double start = nowMs();
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    XFlush(d);
    double took = -1;
    while (took < 0 && nowMs() - start < 2000) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && e.xmap.window != w) took = nowMs() - start;
        }
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        if (took < 0) poll(&p, 1, 20);
    }
    if (took < 0) printf("-\n");
    else printf("%.1f\n", took);
    KeyCode esc = XKeysymToKeycode(d, XK_Escape);
    XTestFakeKeyEvent(d, esc, True, CurrentTime);
    XTestFakeKeyEvent(d, esc, False, CurrentTime);
    XSync(d, False);
    return 0;
}
