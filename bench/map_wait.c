/* map_wait PROGRAM ARGS...: starts PROGRAM and prints "<pid> <ms> <window>":
 * the time from just before exec to the first window mapped on the root, and
 * that window. It listens for maps before it forks, so none is missed, and
 * leaves the program running. */
#include <X11/Xlib.h>
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 1;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    double start = nowMs();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        close(ConnectionNumber(d));
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify) {
            printf("%d %.1f %lu\n", (int)pid, nowMs() - start, e.xmap.window);
            return 0;
        }
    }
}
