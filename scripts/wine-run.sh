#!/usr/bin/env bash
# Runs a Windows program of a Windows build (win32 or win64 preset) under Wine of the
# build's width: CMake's emulator for the tests.
#
#   wine-run.sh PROGRAM [ARGS...]
#
# The build folder is the nearest folder above PROGRAM with a CMakeCache.txt, whose
# MinGW-w64 triple says the width. The Wine prefix is the folder wineprefix of that build
# folder, made quietly on first use. Wine says nothing of its own (WINEDEBUG=-all),
# finds the MinGW runtime libraries through WINEPATH, and one wineserver stays up for
# the whole run (until 30 s after the last program ends), so each test process starts
# fast instead of booting a server. The 64-bit build runs Wine's 64-bit loader and
# server directly: Debian's wine and wineserver commands start the 32-bit ones
# whenever they are installed, and those cannot start where the kernel runs no 32-bit
# program.
set -euo pipefail

build="$(cd "$(dirname "$1")" && pwd)"
while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do
  build="$(dirname "$build")"
done
[ -f "$build/CMakeCache.txt" ] || { echo "wine-run.sh: $1 is in no build folder" >&2; exit 2; }

triple="$(sed -n 's/^MIRELO_MINGW_TRIPLE:INTERNAL=//p' "$build/CMakeCache.txt")"
case "$triple" in
  i686-w64-mingw32)
    export WINEARCH=win32
    wine=wine wineserver=wineserver ;;
  x86_64-w64-mingw32)
    export WINEARCH=win64
    wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64
    export WINELOADER=$wine WINESERVER=$wineserver ;;
  *) echo "wine-run.sh: $build is no MinGW-w64 build (compiler: ${triple:-unknown})" >&2; exit 2 ;;
esac

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
runtime="$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")"
export WINEPATH="$runtime;/usr/$triple/lib;$build/korvan/platform"

# One program at a time makes the prefix or starts the server; the others wait.
exec 9>"$build/wineprefix.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot.exe --init </dev/null >/dev/null 2>&1 9>&- || true
  "$wineserver" -w 9>&-
fi
# A new server starts Wine's own background programs with the first program it runs;
# they live as long as the server and keep that program's output open, so a program
# that writes nowhere starts them.
if "$wineserver" -p30 </dev/null >/dev/null 2>&1 9>&-; then
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
fi
flock -u 9
exec 9>&-

exec "$wine" "$@"
