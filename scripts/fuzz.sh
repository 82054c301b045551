#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for SECONDS (default 60) on its corpus in build/fuzz/corpus/<target>,
# with fuzz/<name>.dict as its dictionary where there is one. The corpus starts from the project's
# own files and from the seeds each target writes itself (its seed mode). Prints the executions
# and exec/s each target reached; a finding leaves its input as build/fuzz/<target>-crash-*.
# FUZZ_TARGETS="a b" runs only those targets; FUZZ_ASAN_OPTIONS replaces the AddressSanitizer options.
set -euo pipefail
source "$(dirname "$0")/common.sh"

SECONDS_PER_TARGET="${1:-60}"
DIR="$ROOT/build/fuzz"
ALL_TARGETS=(bmp_fuzz jpeg_fuzz ini_fuzz macro_fuzz hidraw_fuzz skin_fuzz settings_fuzz profile_fuzz macro_store_fuzz
             link_fuzz script_fuzz)
read -r -a TARGETS <<<"${FUZZ_TARGETS:-${ALL_TARGETS[*]}}"
# A second build of the tree: ccache makes it cheap when the tree has not changed.
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

"$ROOT/scripts/setup.sh"
mkdir -p "$ROOT/build"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVARON_FUZZ=ON \
  -DTALVARON_BENCHMARKS=OFF "${LAUNCHER[@]}" >"$DIR.configure.log" 2>&1 || { cat "$DIR.configure.log" >&2; exit 1; }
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
seed settings_fuzz
seed profile_fuzz
seed macro_store_fuzz
seed link_fuzz
seed skin_fuzz
seed script_fuzz "$ROOT"/scripts/*.sim
# The seeds the targets write themselves. A target without a seed writer would start fuzzing
# instead, with no time limit: -runs=0 makes it return at once.
for t in "${TARGETS[@]}"; do
  TALVARON_FUZZ_SEEDS="$DIR/corpus/$t" timeout 120 "$DIR/fuzz/$t" -runs=0 >/dev/null 2>&1 || true
done

# Without the allocation stacks that AddressSanitizer records for every allocation, the targets
# that allocate much run up to twice as fast; a finding's input, run again with the defaults,
# gives the whole report.
ASAN_RUN_OPTIONS="${FUZZ_ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=0}"
status=0
for t in "${TARGETS[@]}"; do
  log "$t: $SECONDS_PER_TARGET s"
  out="$DIR/$t.log"
  dict=()
  [[ -f "$ROOT/fuzz/${t%_fuzz}.dict" ]] && dict=(-dict="$ROOT/fuzz/${t%_fuzz}.dict")
  if ! (cd "$DIR" && ASAN_OPTIONS="$ASAN_RUN_OPTIONS" "./fuzz/$t" -max_total_time="$SECONDS_PER_TARGET" \
        -print_final_stats=1 -artifact_prefix="$DIR/$t-" "${dict[@]}" "$DIR/corpus/$t" >"$out" 2>&1); then
    echo "$t: FINDING, see $out and $DIR/$t-*" >&2
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out" | tail -1)
  echo "$t: ${runs:-?} executions, ${rate:-?} exec/s"
done
exit $status
