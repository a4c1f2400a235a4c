#!/bin/bash
# The layers' include rule: a file includes only from its own layer or the
# layers below it, and only platform/ talks to the operating system or the
# window system. Fails listing every include that breaks the rule.
set -u
src=${1:?usage: $0 SOURCE_DIR [BUILD_DIR]}
cd "$src" && [ -d core ] && [ -d platform ] || { echo "layer check: no source tree at $src" >&2; exit 2; }

# Rank of each layer, lowest first; a file may include ranks <= its own.
# The seam (platform/platform.h) sits between core and the framework; the
# backends below it see the seam, core and the shared POSIX services only.
rank_of() {
  case "$1" in
    core/*) echo 0 ;;
    platform/platform.h) echo 1 ;;
    framework/*) echo 2 ;;
    controls/*) echo 3 ;;
    app/*) echo 4 ;;
    *) echo -1 ;;
  esac
}

fails=0
bad() { echo "layer check: $1" >&2; fails=$((fails + 1)); }

for f in $(find core framework controls app platform -name '*.h' -o -name '*.cpp' -o -name '*.c' | sort); do
  while IFS= read -r line; do
    inc=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$line")
    sys=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' <<<"$line")
    case "$f" in
      platform/platform.h) ;;
      platform/*)
        # A backend: the seam, core, its own folder and the shared POSIX services.
        if [ -n "$inc" ]; then
          own=${f%/*}/
          case "$inc" in
            core/* | platform/platform.h | "$own"* | platform/posix/*) ;;
            platform/win32/system/*) [[ $f == platform/headless/* ]] || bad "$f includes \"$inc\" (only the headless backend borrows the Windows services)" ;;
            *) bad "$f includes \"$inc\" (a backend sees only the seam, core and the POSIX services)" ;;
          esac
        fi
        continue ;;
    esac
    if [ -n "$inc" ]; then
      mine=$(rank_of "$f"); theirs=$(rank_of "$inc")
      if [ "$theirs" -lt 0 ]; then
        bad "$f includes \"$inc\", which is in no layer it may see"
      elif [ "$theirs" -gt "$mine" ]; then
        bad "$f includes \"$inc\" from a layer above its own"
      fi
    fi
    if [ -n "$sys" ]; then
      case "$sys" in
        X11/* | alsa/* | sys/* | unistd.h | windows.h | windef.h | winbase.h | winuser.h | fcntl.h | dlfcn.h | pthread.h | strings.h)
          bad "$f includes <$sys>: only platform/ talks to the system" ;;
      esac
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$f")
done

[ $fails -eq 0 ] && { echo "layer check: every include follows the layers"; exit 0; }
echo "layer check: $fails include(s) break the layers" >&2
exit 1
