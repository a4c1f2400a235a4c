#!/bin/bash
# The seam and core compile beside <windows.h>: none of the names they use is
# one of its macros (TextOut, SW_HIDE, CLR_INVALID and the like), so the
# Windows backend can include both.
set -u
src=${1:?usage: $0 SOURCE_DIR [BUILD_DIR]}
cxx=x86_64-w64-mingw32-g++-posix
command -v $cxx >/dev/null || { echo "beside windows.h: $cxx is not installed" >&2; exit 1; }
cd "$src" || exit 2
fails=0
check() {  # check FILE: compiles with <windows.h> included first
  if ! out=$($cxx -std=c++20 -fsyntax-only -I. -include windows.h -x c++ "$1" 2>&1); then
    echo "beside windows.h: $1 does not compile" >&2
    echo "$out" | grep -m 5 error >&2
    fails=$((fails + 1))
  fi
}
check platform/platform.h
for f in core/*.h core/*.cpp; do check "$f"; done
[ $fails -eq 0 ] && { echo "beside windows.h: the seam and core compile"; exit 0; }
exit 1
