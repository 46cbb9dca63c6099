#!/usr/bin/env bash
# Builds everything, builds the example library from its sources in a fresh temporary
# folder and runs the scripted example session of the add-on on that copy. The
# repository's files are never written.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

./scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build build/dev -j2 --target korvan Mirelo

korvan="$root/build/dev/korvan/host/korvan"
addon="$root/build/dev/mirelo/Mirelo.kvx"
work="$(mktemp -d "${TMPDIR:-/tmp}/mirelo-example-XXXXXX")"

cp -R "$root/examples/library" "$work/sources"
cp "$root/examples/Wohnzimmer.plan" "$work/Wohnzimmer.plan"
"$korvan" part build-folder "$work/sources" "$work/library" \
    --with "$root/mirelo/resources/Mirelo-Vorlage.qbm"

"$korvan" run --addon "$addon" --library "$work/library" \
    --plan "$work/Wohnzimmer.plan" --script "$root/examples/Sitzung.txt"

echo
echo "The example library copy is in $work/library"
