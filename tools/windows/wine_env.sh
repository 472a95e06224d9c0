# The Wine settings of this clone's Windows interpreter, sourced by
# wine_python and prepare_interpreter (with `root` set to the checkout):
# its own 64-bit prefix, no debug channels, winedbg disabled so that a crash
# ends the process with a failure instead of waiting in the debugger, and no
# Mono or Gecko installer prompts (mscoree, mshtml) at the first start.
export WINEPREFIX="${TARVEL_WINEPREFIX:-$root/build/windows/wineprefix}"
export WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
