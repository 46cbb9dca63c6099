#!/usr/bin/env bash
# Runs the end-to-end tests under valgrind's memcheck: the save command through the
# real add-on module (tests/command), the host sessions (tests/host_session, SessionTest)
# and whole `korvan` sessions (tests/e2e, whose korvan processes are checked too).
# Fails on any memory error or leak, and shows valgrind's report.
#
#   scripts/memcheck.sh [build folder]      default: build/dev (a build without sanitizers)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${1:-build/dev}"

./scripts/setup.sh
if [ "$build" = build/dev ]; then
  cmake --preset dev >/dev/null
fi
cmake --build "$build" -j2 --target test_command test_host_session test_e2e korvan Mirelo

logs="$(mktemp -d "${TMPDIR:-/tmp}/mirelo-memcheck-XXXXXX")"
failed=0

# memcheck NAME DIR COMMAND...: runs COMMAND in DIR under memcheck, each process into
# a log of its own; only errors and leaks are written there.
memcheck() {
  local name="$1" dir="$2"
  shift 2
  echo "memcheck: $name"
  if ! (cd "$dir" && valgrind --quiet --error-exitcode=1 --leak-check=full --trace-children=yes \
          --log-file="$logs/$name.%p.log" "$@" >"$logs/$name.out" 2>&1); then
    echo "memcheck: $name failed"; tail -n 20 "$logs/$name.out"; failed=1
  fi
}

memcheck command "$build/tests/command" ./test_command
memcheck sessions "$build/tests/host_session" ./test_host_session --gtest_filter='SessionTest.*'
# The allocation sweep fails the add-on's allocations through a preloaded allocator,
# which memcheck's own allocator replaces: it runs in the suites, not here.
memcheck e2e "$build/tests/e2e" ./test_e2e --gtest_filter='-Hosts/AllocationSweep.*'

for log in "$logs"/*.log; do
  if [ -s "$log" ]; then
    echo "memcheck: errors or leaks in $(basename "$log"):"; cat "$log"; failed=1
  fi
done
if [ "$failed" -eq 0 ]; then
  echo "memcheck: no errors, no leaks ($(ls "$logs"/*.log | wc -l) processes checked)"
  rm -rf "$logs"
else
  echo "memcheck: the logs are in $logs"
fi
exit "$failed"
