#!/usr/bin/env bash
# Builds and tests everything, the way CI does:
#
#   ./scripts/test.sh            the normal suite (ci preset: warnings are errors), the
#                                sanitizer suite (asan), the 32-bit suite (m32), the
#                                Windows suite under Wine (win32, which also compares
#                                its example session with the ci build's), and a
#                                bounded run of every fuzz target (FUZZ_SECONDS each, 45)
#   ./scripts/test.sh --quick    the normal suite only
#
# Every stage runs even when an earlier one failed; each prints its runner's summary
# and its time, and the script fails when any stage did.
set -uo pipefail
cd "$(dirname "$0")/.."

stages=(ci asan m32 win32 fuzz)
case "${1:-}" in
  "") ;;
  --quick) stages=(ci) ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

./scripts/setup.sh || exit 1

jobs=${JOBS:-$(nproc)}

suite() {
  cmake --preset "$1" >/dev/null &&
    cmake --build --preset "$1" --parallel "$jobs" &&
    ctest --preset "$1"
}

failed=()
summary=()
for stage in "${stages[@]}"; do
  echo "==== $stage"
  start=$SECONDS
  if [ "$stage" = fuzz ]; then
    JOBS=$jobs ./fuzz/run.sh "${FUZZ_SECONDS:-45}"
  else
    suite "$stage"
  fi
  status=$?
  elapsed=$((SECONDS - start))
  [ $status -eq 0 ] && result=passed || { result=FAILED; failed+=("$stage"); }
  summary+=("$(printf '%-5s %-7s %4d s' "$stage" "$result" "$elapsed")")
done

echo "==== summary"
printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ]
