#!/bin/bash
# The seam, core and every header above the seam compile beside <windows.h>:
# none of the names they use is one of its macros (TextOut, SW_HIDE,
# CLR_INVALID and the like), so the Windows backend can include the seam and
# core, and a Windows-only unit the framework's and the controls' headers.
set -u
src=${1:?usage: $0 SOURCE_DIR [BUILD_DIR]}
cxx=x86_64-w64-mingw32-g++-posix
command -v $cxx >/dev/null || { echo "beside windows.h: $cxx is not installed" >&2; exit 1; }
cd "$src" || exit 2
files=(platform/platform.h core/*.h core/*.cpp framework/*.h controls/*.h)
# A pattern that matched nothing stays as written: a folder moved away would pass unseen.
for f in "${files[@]}"; do [ -f "$f" ] || { echo "beside windows.h: no $f" >&2; exit 1; }; done

# Each file compiles with <windows.h> included first; four at a time.
export cxx
failed=$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P 4 bash -c '
  out=$($cxx -std=c++20 -fsyntax-only -I. -include windows.h -x c++ "$0" 2>&1) && exit 0
  { echo "beside windows.h: $0 does not compile"; grep -m 5 error <<<"$out"; } >&2
  echo "$0"' )
[ -z "$failed" ] && { echo "beside windows.h: the seam, core, framework/ and controls/ compile (${#files[@]} files)"; exit 0; }
echo "beside windows.h: $(wc -l <<<"$failed") file(s) do not compile" >&2
exit 1
