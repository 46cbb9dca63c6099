#!/usr/bin/env bash
# Runs the fuzz targets for a bounded time each, on a scratch copy of their seed corpus.
#
#   fuzz/run.sh [SECONDS] [TARGET...]     default: 45 seconds, every target
#
# Builds the `fuzz` preset's targets first. Each run prints libFuzzer's final figures.
# An input that makes a target fail is kept in build/fuzz/artifacts/ and printed in
# base64; copy it into fuzz/corpus/<TARGET>/ once the fault is fixed, so the test
# suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/Fuzz*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name#Fuzz}")
  done
fi

./scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "${JOBS:-$(nproc)}"

bin=build/fuzz/fuzz
artifacts=build/fuzz/artifacts
rm -rf "$artifacts"
mkdir -p "$artifacts"
failed=()
for target in "${targets[@]}"; do
  scratch=build/fuzz/corpus-run/$target
  rm -rf "$scratch"
  mkdir -p "$scratch"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$artifacts/$target-")
  [ -f "fuzz/Fuzz$target.dict" ] && options+=(-dict="fuzz/Fuzz$target.dict")
  echo "fuzz: $target for $seconds s"
  log=build/fuzz/$target.log
  if "$bin/fuzz_$target" "${options[@]}" "$scratch" "fuzz/corpus/$target" >"$log" 2>&1; then
    grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$log" | sed "s/^/  $target: /"
  else
    # The report from its first line, and the input itself, which a CI machine does
    # not keep: `base64 -d` gives it back.
    sed -n '/ERROR\|fuzz check failed\|deadly signal/,$p' "$log" | head -n 60
    for input in "$artifacts/$target"-*; do
      [ -f "$input" ] || continue
      echo "fuzz: input $input, in base64:"
      head -c 65536 "$input" | base64 -w 0
      echo
    done
    echo "fuzz: $target FAILED"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran $seconds s each without a fault"
