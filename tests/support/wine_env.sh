# Wine's environment for the Windows program's tests and tools: source this
# file, then call wine_env FOLDER (a folder tools/wine-prefix fills: prefix/,
# home/). 64-bit, quiet, and offline: no Mono or Gecko installer, no menu
# entries written into the home folder.
# The test programs take it through wine_run, their emulator.
wine_env() {
  export WINEPREFIX=$1/prefix WINEARCH=win64 WINEDEBUG=-all HOME=$1/home
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}
