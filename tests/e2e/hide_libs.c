/* Preloaded into the clock by the end-to-end tests (LD_PRELOAD): a dlopen of a
 * library whose file name is listed in HIDE_LIBS (separated by colons) fails
 * as it does when the library is not installed, with dlerror saying so; every
 * other dlopen goes on to the real one. The system's files stay as they are.
 *   cc -shared -fPIC -o hide_libs.so hide_libs.c -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int hidden(const char* file) {
    const char* list = getenv("HIDE_LIBS");
    if (!file || !list) return 0;
    const char* slash = strrchr(file, '/');
    const char* base = slash ? slash + 1 : file;
    size_t n = strlen(base);
    for (const char* p = list; *p;) {
        const char* end = strchr(p, ':');
        size_t len = end ? (size_t)(end - p) : strlen(p);
        if (len == n && strncmp(p, base, n) == 0) return 1;
        if (!end) break;
        p = end + 1;
    }
    return 0;
}

void* dlopen(const char* file, int mode) {
    static void* (*real)(const char*, int);
    if (!real) real = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
    if (hidden(file)) {
        /* A path that cannot exist: the real dlopen fails and sets dlerror. */
        char missing[512];
        snprintf(missing, sizeof missing, "/nonexistent-hidden-by-test/%s", file);
        return real(missing, mode);
    }
    return real(file, mode);
}
