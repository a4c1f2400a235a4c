/* What any other client on the display can do to a window.
 *
 *   send_configure synthetic WIN X Y W H
 *       sends WIN a synthetic ConfigureNotify (XSendEvent, so send_event is
 *       set) that claims the window is at X,Y with size W x H.
 *   send_configure resize WIN W H
 *       really resizes WIN (XResizeWindow), as a client may do to any window.
 *
 * Exit 0 when the request reached the server.
 */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    int synthetic = argc == 7 && strcmp(argv[1], "synthetic") == 0;
    int resize = argc == 5 && strcmp(argv[1], "resize") == 0;
    if (!synthetic && !resize) {
        fprintf(stderr, "usage: %s synthetic WIN X Y W H | resize WIN W H\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "send_configure: no display\n");
        return 1;
    }
    Window w = (Window)strtoul(argv[2], NULL, 0);
    if (synthetic) {
        XEvent e;
        memset(&e, 0, sizeof e);
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = e.xconfigure.window = w;
        e.xconfigure.x = atoi(argv[3]);
        e.xconfigure.y = atoi(argv[4]);
        e.xconfigure.width = atoi(argv[5]);
        e.xconfigure.height = atoi(argv[6]);
        e.xconfigure.above = None;
        if (!XSendEvent(d, w, False, StructureNotifyMask, &e)) {
            fprintf(stderr, "send_configure: XSendEvent failed\n");
            return 1;
        }
    } else {
        XResizeWindow(d, w, (unsigned)atoi(argv[3]), (unsigned)atoi(argv[4]));
    }
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
