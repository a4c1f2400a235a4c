#!/bin/bash
# The layers' rules (tools/layer-check) hold for the tree, and the check sees
# a break of each kind: planted in a copy of the tree, each one fails it and
# is named by file and line; what the rules allow passes.
set -u
src=${1:?usage: $0 SOURCE_DIR [BUILD_DIR]}
check=$src/tools/layer-check
fails=0
fail() { echo "layer check test: $*" >&2; fails=$((fails + 1)); }

"$check" "$src" || fail "the tree breaks the layers (above)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$src" && cp -r --parents core framework controls app platform cmake CMakeLists.txt "$work")
mkdir -p "$work/platform/windows"  # the Windows services' coming folder

# FILE|LINE APPENDED|WHAT THE REPORT SAYS ("" for a line the rules allow)
cases='core/color.h|#include "framework/forms.h"|includes "framework/forms.h" from a layer above its own
framework/graphics.h|#include "app/Unit1.h"|includes "app/Unit1.h" from a layer above its own
controls/window_shape.h|#include "platform/x11/x11_window.h"|includes "platform/x11/x11_window.h": controls may include only
core/geometry.h|#include "platform/platform.h"|includes "platform/platform.h" from a layer above its own
platform/win32/win32_event_loop.cpp|#include "platform/posix/posix_clock.h"|includes "platform/posix/posix_clock.h": platform/win32 may include only
platform/windows/windows_clock.cpp|#include "platform/posix/posix_clock.h"|includes "platform/posix/posix_clock.h": platform/windows may include only
platform/windows/windows_clock.cpp|#include "platform/posix/posix_clock.h"|includes "platform/posix/posix_clock.h": platform/windows may include only
platform/posix/posix_clock.cpp|#include "platform/x11/x11_context.h"|includes "platform/x11/x11_context.h": platform/posix may include only
platform/x11/x11_draw.cpp|#include "platform/win32/win32_app.h"|includes "platform/win32/win32_app.h": platform/x11 may include only
platform/x11/x11_draw.cpp|#include "tests/support/fake.h"|includes "tests/support/fake.h", which is in no layer
core/color.h|#include <X11/Xlib.h>|includes <X11/Xlib.h>: core may include only standard C++ headers
framework/forms.h|#include <windows.h>|includes <windows.h>: framework may include only standard C++ headers
app/main.cpp|#include <unistd.h>|includes <unistd.h>: app may include only standard C++ headers
framework/graphics.cpp|#include <jpeglib.h>|includes <jpeglib.h>: framework may include only standard C++ headers
platform/headless/headless_window.cpp|#include <sys/mman.h>|includes <sys/mman.h>: platform/headless may include only standard C++ headers
platform/win32/win32_painter.cpp|#include <unistd.h>|includes <unistd.h>: platform/win32 may include only standard C++ and Windows headers
platform/posix/posix_clock.cpp|#include <X11/Xlib.h>|includes <X11/Xlib.h>: platform/posix may include only
platform/x11/x11_draw.cpp|namespace core { int planted(); }|defines into namespace core
platform/stray.h|#include <vector>|belongs to no layer
platform/menu/menu_model.cpp|#include "platform/x11/x11_context.h"|includes "platform/x11/x11_context.h": platform/menu may include only
platform/menu/menu_model.cpp|#include <X11/Xlib.h>|includes <X11/Xlib.h>: platform/menu may include only standard C++ headers
platform/win32/win32_menu.cpp|#include "platform/menu/menu_model.h"|includes "platform/menu/menu_model.h": platform/win32 may include only
CMakeLists.txt|target_link_libraries(core PUBLIC platform_x11)|CMakeLists.txt:LINE: core links platform_x11
cmake/windows.cmake|add_library(planted STATIC platform/posix/posix_clock.cpp)|the Windows build compiles platform/posix/posix_clock.cpp
platform/x11/x11_draw.cpp|#include "platform/posix/posix_clock.h"|
platform/x11/x11_draw.cpp|#include <X11/Xft/Xft.h>|
platform/x11/x11_menu.cpp|#include "platform/menu/menu_model.h"|
platform/wayland/wayland_menu.cpp|#include "platform/menu/menu_keys.h"|
platform/menu/menu_model.h|#include "platform/platform.h"|
platform/posix/posix_clock.cpp|#include <alsa/asoundlib.h>|
platform/win32/win32_event_loop.cpp|#include "platform/windows/windows_clock.h"|
platform/win32/win32_event_loop.cpp|#include <mmsystem.h>|
platform/windows/windows_clock.cpp|#include <windows.h>|
platform/headless/headless_platform.cpp|#include "platform/windows/windows_wide.h"|
platform/headless/headless_platform.cpp|#include "platform/posix/posix_settings_folder.h"|
framework/jpeg_decode.cpp|#include <jerror.h>|
app/main.cpp|#include "controls/ImageShape.h"|'

while IFS='|' read -r file planted says; do
  f=$work/$file
  [ -f "$f" ] && cp "$f" "$f.kept"
  echo "$planted" >>"$f"
  line=$(wc -l <"$f")
  out=$("$check" "$work" 2>&1); rc=$?
  if [ -z "$says" ]; then
    [ $rc -eq 0 ] || fail "$file with '$planted' fails, which the rules allow: $out"
  else
    want=${says//LINE/$line}
    case $want in "$file:$line:"*) ;; *) want="$file:$line: $want" ;; esac
    [ $rc -eq 1 ] || fail "$file with '$planted' passes (exit $rc)"
    grep -qF "layer check: $want" <<<"$out" || fail "$file with '$planted' is not reported as '$want': $out"
  fi
  if [ -f "$f.kept" ]; then mv "$f.kept" "$f"; else rm "$f"; fi
done <<<"$cases"

[ $fails -eq 0 ] && { echo "layer check test: the tree passes and every planted break is reported"; exit 0; }
exit 1
