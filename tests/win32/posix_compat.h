// The few POSIX calls the portable tests make for scratch folders, on
// Windows (force-included into the test programs of the cross build).
#pragma once
#include <direct.h>
#include <process.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// mkdtemp: the template's trailing XXXXXX made unique, the folder created.
inline char* mkdtemp(char* pattern) {
    size_t n = strlen(pattern);
    if (n < 6 || strcmp(pattern + n - 6, "XXXXXX") != 0) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        static unsigned seed = 0x9e3779b9u ^ static_cast<unsigned>(reinterpret_cast<uintptr_t>(&seed));
        for (size_t i = n - 6; i < n; ++i) {
            seed = seed * 1103515245u + 12345u + static_cast<unsigned>(_getpid());
            pattern[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[(seed >> 16) % 36];
        }
        if (_mkdir(pattern) == 0) return pattern;
    }
    return nullptr;
}
