/* A window manager that refuses every move, as some compositors' X servers do
 * for a floating window's own moves: it takes the root's redirect, maps what
 * asks to be mapped, grants a new size, stacking and border, and never a
 * position, and says nothing of a refused move: the window is never told
 * that it stayed where it was.
 *
 *   refusing_wm READY_FILE
 *       creates READY_FILE once it holds the redirect; runs until killed.
 *
 * Exit 1 when the redirect is held by another client or there is no display.
 */
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

static int refused;

static int onError(Display* d, XErrorEvent* e) {
    (void)d;
    if (e->request_code == 2 /* X_ChangeWindowAttributes */ && e->error_code == BadAccess) refused = 1;
    return 0;  /* a window gone meanwhile */
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s READY_FILE\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "refusing_wm: no display\n");
        return 1;
    }
    XSetErrorHandler(onError);
    XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
    XSync(d, False);
    if (refused) {
        fprintf(stderr, "refusing_wm: another client holds the redirect\n");
        return 1;
    }
    FILE* ready = fopen(argv[1], "w");
    if (ready) fclose(ready);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapRequest) {
            XMapWindow(d, e.xmaprequest.window);
        } else if (e.type == ConfigureRequest) {
            /* Only what changes: a granted unchanged size would make the
             * server report the window's real place. */
            XConfigureRequestEvent* r = &e.xconfigurerequest;
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, r->window, &a)) continue;
            XWindowChanges c;
            memset(&c, 0, sizeof c);
            c.width = r->width, c.height = r->height, c.border_width = r->border_width;
            c.sibling = r->above, c.stack_mode = r->detail;
            unsigned mask = r->value_mask & (CWSibling | CWStackMode);
            if ((r->value_mask & CWWidth) && r->width != a.width) mask |= CWWidth;
            if ((r->value_mask & CWHeight) && r->height != a.height) mask |= CWHeight;
            if ((r->value_mask & CWBorderWidth) && r->border_width != a.border_width) mask |= CWBorderWidth;
            if (mask) XConfigureWindow(d, r->window, mask, &c);
        }
        XFlush(d);
    }
}
