#!/usr/bin/env bash
# Runs the example session (examples/Sitzung.txt) once with the Linux build and once
# with a Windows build (win32, or the win64 test build) under Wine, each on its own
# copy of the same example library, and fails unless both write the same files with
# the same bytes. The component the session saves gets a new identity in each run; its
# file must be the same apart from that ("korvan part show" of both, without the
# identity line).
#
#   compare-example.sh LINUX_BUILD WINDOWS_BUILD   build folders (build/ci, build/win32)
#
# Exits 77 (skipped) when the Linux build is not there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux="$1"
windows="$2"
korvan="$linux/korvan/host/korvan"
if [ ! -x "$korvan" ] || [ ! -f "$linux/mirelo/Mirelo.kvx" ]; then
  echo "skipped: no Linux build of korvan and Mirelo.kvx in $linux"
  exit 77
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/mirelo-compare-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$korvan" part build-folder "$root/examples/library" "$work/library" \
    --with "$root/mirelo/resources/Mirelo-Vorlage.qbm" >/dev/null
cp -R "$work/library" "$work/linux"
cp -R "$work/library" "$work/windows"

"$korvan" run --addon "$linux/mirelo/Mirelo.kvx" --library "$work/linux" \
    --plan "$root/examples/Wohnzimmer.plan" --script "$root/examples/Sitzung.txt" >"$work/linux.out"
"$root/scripts/wine-run.sh" "$windows/korvan/host/korvan.exe" run --addon "$windows/mirelo/Mirelo.kvx" \
    --library "$work/windows" --plan "$root/examples/Wohnzimmer.plan" \
    --script "$root/examples/Sitzung.txt" >"$work/windows.out"

status=0
files() { (cd "$1" && find . -type f ! -name '.korvan-session.lock' | LC_ALL=C sort); }
if ! diff <(files "$work/linux") <(files "$work/windows") >/dev/null; then
  echo "the two sessions wrote different files:"
  diff <(files "$work/linux") <(files "$work/windows") || true
  exit 1
fi
changed=0
while IFS= read -r file; do
  if [ -f "$work/library/$file" ] && cmp -s "$work/library/$file" "$work/linux/$file"; then
    cmp -s "$work/linux/$file" "$work/windows/$file" || { echo "differs: $file"; status=1; }
    continue
  fi
  changed=$((changed + 1))
  if cmp -s "$work/linux/$file" "$work/windows/$file"; then
    echo "same bytes: $file"
  elif [ ! -f "$work/library/$file" ] &&
       diff <("$korvan" part show "$work/linux/$file" | grep -v '^identity ') \
            <("$korvan" part show "$work/windows/$file" | grep -v '^identity ') >/dev/null; then
    echo "same but its identity: $file (the new component)"
  else
    echo "differs: $file"
    status=1
  fi
done < <(files "$work/linux")
[ "$changed" -gt 0 ] || { echo "the session wrote nothing"; status=1; }
exit $status
