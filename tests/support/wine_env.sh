# Wine's environment for the Windows program's tests and tools: source this
# file, then call wine_env FOLDER (a folder tools/wine-prefix fills: prefix/,
# home/). 64-bit, quiet, and offline: no Mono or Gecko installer, no menu
# entries written into the home folder.
# (tests/win32/CMakeLists.txt gives the test programs the same, as W32_WINE_ENV.)
wine_env() {
  export WINEPREFIX=$1/prefix WINEARCH=win64 WINEDEBUG=-all HOME=$1/home
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}
