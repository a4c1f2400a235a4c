/* drag_probe WINDOW X Y DX DY FILE: drags WINDOW by DX,DY from its window-relative
 * point (X, Y) through XTest (press, four moves 50 ms apart, release) and prints
 * the milliseconds from the release to the last replacement of FILE (a new inode
 * or a new modification time), once FILE has stayed as it is for a second; "-"
 * when it does not change within 20 s. A drag that rewrites the file twice is
 * timed to the second rewrite. */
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

/* The file's identity: inode and modification time (a rename gives a new inode). */
static int same(const struct stat *a, const struct stat *b) {
    return a->st_ino == b->st_ino && a->st_mtim.tv_sec == b->st_mtim.tv_sec &&
           a->st_mtim.tv_nsec == b->st_mtim.tv_nsec;
}

int main(int argc, char **argv) {
    if (argc != 7) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 1;
    Window w = strtoul(argv[1], NULL, 0), child;
    int x, y, dx = atoi(argv[4]), dy = atoi(argv[5]);
    XTranslateCoordinates(d, w, DefaultRootWindow(d), atoi(argv[2]), atoi(argv[3]), &x, &y, &child);
    XRaiseWindow(d, w);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    pause_ms(100);
    struct stat was, now;
    if (stat(argv[6], &was) != 0) was.st_ino = 0;
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    for (int i = 1; i <= 4; ++i) {
        pause_ms(50);
        XTestFakeMotionEvent(d, -1, x + dx * i / 4, y + dy * i / 4, CurrentTime);
        XSync(d, False);
    }
    pause_ms(50);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    double release = nowMs(), last = -1;
    while (nowMs() - release < 20000) {
        if (stat(argv[6], &now) == 0 && !same(&now, &was)) {
            last = nowMs();
            was = now;
        }
        if (last >= 0 && nowMs() - last > 1000) break;
        struct timespec t = {0, 200000};  /* 0.2 ms */
        nanosleep(&t, NULL);
    }
    if (last < 0) printf("-\n");
    else printf("%.1f\n", last - release);
    return 0;
}
