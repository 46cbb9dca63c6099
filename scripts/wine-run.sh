#!/usr/bin/env bash
# Runs a Windows program of the win32 build under Wine: CMake's emulator for the tests.
#
#   wine-run.sh PROGRAM [ARGS...]
#
# The Wine prefix is the folder wineprefix of the build folder that holds PROGRAM (the
# nearest folder above it with a CMakeCache.txt), made quietly on first use. Wine says
# nothing of its own (WINEDEBUG=-all), finds the MinGW runtime libraries through
# WINEPATH, and one wineserver stays up for the whole run (until 30 s after the last
# program ends), so each test process starts fast instead of booting a server.
set -euo pipefail

build="$(cd "$(dirname "$1")" && pwd)"
while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do
  build="$(dirname "$build")"
done
[ -f "$build/CMakeCache.txt" ] || { echo "wine-run.sh: $1 is in no build folder" >&2; exit 2; }

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
runtime="$(dirname "$(i686-w64-mingw32-g++-posix -print-libgcc-file-name)")"
export WINEPATH="$runtime;/usr/i686-w64-mingw32/lib;$build/korvan/platform"

# One program at a time makes the prefix or starts the server; the others wait.
exec 9>"$build/wineprefix.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
  wineserver -w 9>&-
fi
# A new server starts Wine's own background programs with the first program it runs;
# they live as long as the server and keep that program's output open, so a program
# that writes nowhere starts them.
if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
  wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
fi
flock -u 9
exec 9>&-

exec wine "$@"
