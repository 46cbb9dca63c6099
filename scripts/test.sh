#!/usr/bin/env bash
# Builds and tests everything, the way CI does:
#
#   ./scripts/test.sh            the normal suite (ci preset: warnings are errors), the
#                                sanitizer suite (asan), the 32-bit suite (m32), the
#                                Windows suite under Wine (which also compares its
#                                example session with the ci build's), and a bounded
#                                run of every fuzz target (FUZZ_SECONDS each, 45)
#   ./scripts/test.sh --quick    the normal suite only
#
# The Windows suite is the 32-bit one (win32) where this machine runs 32-bit programs
# natively, so that 32-bit Wine starts. Elsewhere it is the 64-bit one (win64, the same
# Windows code under wine64), and the 32-bit module users install is still built and
# checked without being run (win32-module: its image, exports, imports and resources;
# its record layouts are checked as it compiles). The 32-bit Linux programs of m32 run
# natively or through user-mode emulation (scripts/x86-32.sh).
#
# MIRELO_FORCE_EMULATION=1 takes the second path on a machine that could take the
# first: the whole run goes through `scripts/x86-32.sh private`, whose namespace runs
# every 32-bit program through emulation.
#
# Every stage runs even when an earlier one failed; each prints its runner's summary
# and its time, and the script fails when any stage did.
set -uo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

./scripts/setup.sh || exit 1

if [ "${MIRELO_FORCE_EMULATION:-0}" = 1 ] && [ -z "${MIRELO_IN_PRIVATE_EMULATION:-}" ]; then
  MIRELO_IN_PRIVATE_EMULATION=1 exec ./scripts/x86-32.sh private ./scripts/test.sh "$@"
fi

x86_32="$(./scripts/x86-32.sh status)"
forcedNote=""
[ "${MIRELO_FORCE_EMULATION:-0}" = 1 ] && forcedNote=", as MIRELO_FORCE_EMULATION asks"
case "$x86_32" in
  native)
    windows=(win32)
    windowsNote="windows: the 32-bit suite ran (win32): this machine runs 32-bit programs natively, so 32-bit Wine starts" ;;
  *)
    windows=(win64 win32-module)
    why="runs no 32-bit program"
    [ "$x86_32" = emulated ] && why="runs 32-bit programs only through user-mode emulation, under which 32-bit Wine does not start in practice"
    windowsNote="windows: the 64-bit suite ran (win64) and the 32-bit module was built and checked without being run (win32-module): this machine $why$forcedNote" ;;
esac
stages=(ci asan m32 "${windows[@]}" fuzz)
[ $quick = 1 ] && stages=(ci)

jobs=${JOBS:-$(nproc)}

suite() {
  cmake --preset "$1" >/dev/null &&
    cmake --build --preset "$1" --parallel "$jobs" &&
    ctest --preset "$1"
}

# The 32-bit module where 32-bit Wine cannot run it: built, and its checks that run no
# program (the module-image label).
module_only() {
  cmake --preset win32 >/dev/null &&
    cmake --build --preset win32 --parallel "$jobs" --target Mirelo &&
    ctest --preset win32-module
}

failed=()
summary=()
for stage in "${stages[@]}"; do
  echo "==== $stage"
  start=$SECONDS
  case "$stage" in
    fuzz) JOBS=$jobs ./fuzz/run.sh "${FUZZ_SECONDS:-45}" ;;
    win32-module) module_only ;;
    m32)
      if [ "$x86_32" = none ]; then
        echo "m32: this machine runs no 32-bit x86 program: its kernel refuses them and user-mode emulation is not set up (scripts/setup.sh said why above)"
        false
      else
        suite m32
      fi ;;
    *) suite "$stage" ;;
  esac
  status=$?
  elapsed=$((SECONDS - start))
  [ $status -eq 0 ] && result=passed || { result=FAILED; failed+=("$stage"); }
  summary+=("$(printf '%-12s %-7s %4d s' "$stage" "$result" "$elapsed")")
done

echo "==== summary"
printf '%s\n' "${summary[@]}"
[ $quick = 1 ] || echo "$windowsNote"
[ "$x86_32" = emulated ] && [ $quick = 0 ] && echo "m32: the 32-bit Linux programs ran under user-mode emulation (qemu-i386-static)${forcedNote}"
[ ${#failed[@]} -eq 0 ]
