#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for SECONDS (default 60) on its corpus in build/fuzz/corpus/<target>.
# Prints the executions and exec/s each target reached; a finding stops with its crash file.
set -euo pipefail
source "$(dirname "$0")/common.sh"

SECONDS_PER_TARGET="${1:-60}"
DIR="$ROOT/build/fuzz"
TARGETS=(bmp_fuzz jpeg_fuzz ini_fuzz macro_fuzz hidraw_fuzz)

"$ROOT/scripts/setup.sh"
mkdir -p "$ROOT/build"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVARON_FUZZ=ON \
  -DTALVARON_BENCHMARKS=OFF >"$DIR.configure.log" 2>&1 || { cat "$DIR.configure.log" >&2; exit 1; }
cmake --build "$DIR" -j"$JOBS" --target "${TARGETS[@]}" >"$DIR.build.log" 2>&1 ||
  { grep -E 'error' "$DIR.build.log" | head -40 >&2; exit 1; }

# Seeds from the project's own files: the skin set's pictures and settings.
seed() {  # target pattern...
  local corpus="$DIR/corpus/$1"; shift
  mkdir -p "$corpus"
  for f in "$@"; do [[ -f "$f" ]] && cp -n "$f" "$corpus/" || true; done
}
seed bmp_fuzz "$ROOT"/skins/*.bmp
seed jpeg_fuzz "$ROOT"/skins/*.jpg
seed ini_fuzz "$ROOT"/skins/*.ini
seed macro_fuzz
seed hidraw_fuzz

status=0
for t in "${TARGETS[@]}"; do
  log "$t: $SECONDS_PER_TARGET s"
  out="$DIR/$t.log"
  if ! (cd "$DIR" && ASAN_OPTIONS=detect_leaks=1 "./fuzz/$t" -max_total_time="$SECONDS_PER_TARGET" \
        -print_final_stats=1 -artifact_prefix="$DIR/$t-" "$DIR/corpus/$t" >"$out" 2>&1); then
    echo "$t: FINDING, see $out and $DIR/$t-*" >&2
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out" | tail -1)
  echo "$t: ${runs:-?} executions, ${rate:-?} exec/s"
done
exit $status
