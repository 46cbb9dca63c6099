#!/usr/bin/env bash
# Lists the tests that the last ctest run of a build folder skipped, each with the
# reason the test gave (ctest's own summary names them without it).
#
#   scripts/skipped-tests.sh build/win32
set -euo pipefail

log="${1:?usage: skipped-tests.sh BUILD_FOLDER}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "skipped-tests.sh: no ctest run in $1 ($log is missing)" >&2; exit 2; }

# A GoogleTest skip prints "FILE:LINE: Skipped" and its reason up to "[  SKIPPED ]"; a
# script test that skips prints "skipped: REASON" and ends with the skip return code.
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); reason = ""; inReason = 0; skipped = 0; next }
  /: Skipped$/ { inReason = 1; next }
  inReason && /^\[  SKIPPED \]|^Google Test trace:/ { inReason = 0; next }
  inReason { reason = reason (reason == "" ? "" : " ") $0; next }
  /^skipped: / { r = $0; sub(/^skipped: /, "", r); reason = r; next }
  /^Skip regular expression found in output|^Test Skipped|Skipped$/ { skipped = 1 }
  /^".*" end time: / { if (skipped || reason != "") printf "%s\n    %s\n", name, (reason == "" ? "(no reason given)" : reason); name = "" }
' "$log"
