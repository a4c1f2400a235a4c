/* laugh_probe WINDOW X Y FILE: double-clicks window-relative (X, Y) through
 * XTest (presses 100 ms apart, as a user's) and prints the milliseconds from
 * the second press to the first bytes of FILE, where the clock's sound goes
 * (an ALSA file sink); "-" when nothing comes within five seconds. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void pause_ms(long ms) {
    struct timespec t = {ms / 1000, ms % 1000 * 1000000};
    nanosleep(&t, NULL);
}

static void click(Display *d) {
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

int main(int argc, char **argv) {
    if (argc != 5) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 1;
    Window w = strtoul(argv[1], NULL, 0), child;
    int x, y;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), atoi(argv[2]), atoi(argv[3]), &x, &y, &child);
    XRaiseWindow(d, w);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    pause_ms(100);
    click(d);
    pause_ms(100);
    double start = nowMs();
    click(d);
    struct stat st;
    while (nowMs() - start < 5000) {
        if (stat(argv[4], &st) == 0 && st.st_size > 0) {
            printf("%.1f\n", nowMs() - start);
            return 0;
        }
        struct timespec t = {0, 200000};  /* 0.2 ms */
        nanosleep(&t, NULL);
    }
    printf("-\n");
    return 0;
}
