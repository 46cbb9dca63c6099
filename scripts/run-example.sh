#!/usr/bin/env bash
# Builds everything, builds the example library from its sources in a fresh temporary
# folder and runs the scripted example session of the add-on on that copy. The
# repository's files are never written.
#
#   ./scripts/run-example.sh           the Linux build (dev preset)
#   ./scripts/run-example.sh --win32   the Windows build (win32 preset): korvan.exe and
#                                      the Mirelo.kvx DLL, run under Wine
#   ./scripts/run-example.sh --win64   the 64-bit Windows test build (win64 preset),
#                                      under wine64, for machines whose 32-bit Wine
#                                      cannot start
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

preset=dev
run=()
case "${1:-}" in
  "") ;;
  --win32) preset=win32; run=("$root/scripts/wine-run.sh") ;;
  --win64) preset=win64; run=("$root/scripts/wine-run.sh") ;;
  *) echo "usage: $0 [--win32 | --win64]" >&2; exit 2 ;;
esac

./scripts/setup.sh
# 32-bit Wine starts only where the kernel runs 32-bit programs itself: say so now,
# not after the build.
if [ "$preset" = win32 ] && [ "$(./scripts/x86-32.sh status)" != native ]; then
  echo "run-example.sh: 32-bit Wine cannot start on this machine: its kernel runs no 32-bit program itself" \
       "(at most through user-mode emulation, under which Wine does not start in practice)." >&2
  echo "  ./scripts/run-example.sh --win64   runs the same Windows code as a 64-bit build under wine64" >&2
  echo "  ./scripts/run-example.sh           runs the Linux build" >&2
  exit 1
fi
cmake --preset "$preset" >/dev/null
cmake --build "build/$preset" -j2 --target korvan Mirelo

korvan="$root/build/$preset/korvan/host/korvan"
[ "$preset" != dev ] && korvan="$korvan.exe"
addon="$root/build/$preset/mirelo/Mirelo.kvx"
work="$(mktemp -d "${TMPDIR:-/tmp}/mirelo-example-XXXXXX")"

cp -R "$root/examples/library" "$work/sources"
cp "$root/examples/Wohnzimmer.plan" "$work/Wohnzimmer.plan"
echo "The example library, built from its sources (examples/library) into a fresh copy:"
"${run[@]}" "$korvan" part build-folder "$work/sources" "$work/library" \
    --with "$root/mirelo/resources/Mirelo-Vorlage.qbm" | sed 's/^/  /'

echo
echo "The example session (examples/Sitzung.txt) on that copy:"
"${run[@]}" "$korvan" run --addon "$addon" --library "$work/library" \
    --plan "$work/Wohnzimmer.plan" --script "$root/examples/Sitzung.txt"

echo
echo "The example library copy is in $work/library"
