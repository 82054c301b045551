#!/usr/bin/env bash
# Builds the skin art generator and regenerates skins/ from it, byte for byte.
#   scripts/make-skins.sh          rewrite skins/ with the generator's output
#   scripts/make-skins.sh --check  only compare: exit 1 when skins/ differs from the output
set -euo pipefail
source "$(dirname "$0")/common.sh"

mode=write
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

build="$ROOT/build/skingen"
log "building skingen in $build"
cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALVARON_BENCHMARKS=OFF >"$build.configure.log" 2>&1 \
  || { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" --target skingen -j"$JOBS" >"$build.build.log" 2>&1 \
  || { grep -E 'error|Error' "$build.build.log" | head -40 >&2; exit 1; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
log "drawing the skin set"
"$build/tools/skingen/skingen" "$out"

if [[ $mode == check ]]; then
  if diff -r -q "$out" "$ROOT/skins"; then log "skins/ is up to date"; exit 0; fi
  log "skins/ differs from the generator's output; run scripts/make-skins.sh"
  exit 1
fi
rm -rf "$ROOT/skins"
mkdir -p "$ROOT/skins"
cp -R "$out"/. "$ROOT/skins"/
log "skins/ rewritten: $(find "$ROOT/skins" -type f | wc -l) files, $(du -sh "$ROOT/skins" | cut -f1)"
