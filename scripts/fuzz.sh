#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# in build/fuzz and runs each of them in two steps: first every input of its kept corpus
# fuzz/corpus/<target> once (a finding among them fails at once), then SECONDS (default 60) of
# fuzzing from that corpus and the working corpus build/fuzz/corpus/<target>, which collects the
# new finds, with fuzz/<name>.dict as its dictionary where there is one. The working corpus starts
# from the project's own files and from the seeds each target writes itself (its seed mode). Prints
# the executions and exec/s each target reached and adds them to build/fuzz/executions.tsv, whose
# totals per target it prints too; a finding leaves its input as build/fuzz/<target>-crash-*.
#
# scripts/fuzz.sh --merge folds the working corpus into the kept one with libFuzzer's -merge=1:
# only inputs that reach an edge of the code the kept ones do not are kept (not those that only run
# a known edge more often: -use_counters=0, which keeps the coverage of a fuller merge with a tenth
# of the files), and only files of at most FUZZ_KEEP_BYTES (default 16384).
#
# scripts/fuzz.sh --coverage measures what each kept corpus reaches: it builds the targets with
# clang's source-based coverage (no sanitizers) in build/fuzz-coverage, runs every kept input of each
# target once, and prints a table: target, the source files the target exists for, and the lines
# and branches of those files that ran. build/fuzz-coverage/<target>.uncovered.txt lists the lines
# that did not run, with their text; FUZZ_COVERAGE_CORPUS=working measures the working corpus
# build/fuzz/corpus/<target> (with the kept one) instead.
#
# FUZZ_TARGETS="a b" runs only those targets; FUZZ_ASAN_OPTIONS replaces the AddressSanitizer options;
# FUZZ_BUILD=0 runs the targets as they were last built (a long run in the background while the
# tree changes); FUZZ_WORKERS=N runs N processes of each target side by side, on a machine with the
# cores for them.
set -euo pipefail
source "$(dirname "$0")/common.sh"

MERGE=0 COVERAGE=0
if [[ "${1:-}" == --merge ]]; then MERGE=1; shift; fi
if [[ "${1:-}" == --coverage ]]; then COVERAGE=1; shift; fi
SECONDS_PER_TARGET="${1:-60}"
DIR="$ROOT/build/fuzz"
KEPT="$ROOT/fuzz/corpus"
KEEP_BYTES="${FUZZ_KEEP_BYTES:-16384}"
WORKERS="${FUZZ_WORKERS:-1}"
[[ "$WORKERS" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: FUZZ_WORKERS must be a whole number of at least 1, not '$WORKERS'" >&2; exit 2; }
ALL_TARGETS=(bmp_fuzz jpeg_fuzz ini_fuzz macro_fuzz hidraw_fuzz skin_fuzz settings_fuzz profile_fuzz macro_store_fuzz
             link_fuzz script_fuzz)
read -r -a TARGETS <<<"${FUZZ_TARGETS:-${ALL_TARGETS[*]}}"
# A second build of the tree: ccache makes it cheap when the tree has not changed.
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# The source files each target exists for: what its coverage is measured on.
declare -A TARGET_FILES=(
  [bmp_fuzz]="src/skin/bmp_io.cpp"
  [jpeg_fuzz]="src/skin/jpeg_io.cpp"
  [ini_fuzz]="src/platform/ini.cpp"
  [macro_fuzz]="src/macros/macro_store.cpp src/cli/macro_commands.cpp"
  [hidraw_fuzz]="src/platform/linux/hidraw/hidraw_descriptor.cpp"
  [skin_fuzz]="src/skin/skin.cpp src/skin/skin_file.cpp src/skin/skin_draw.cpp src/skin/skin_mouse.cpp
               src/skin/skin_geometry.cpp src/skin/skin_pictures.cpp src/skin/resample_cache.cpp"
  [settings_fuzz]="src/settings/settings.cpp"
  [profile_fuzz]="src/device/profile_files.cpp src/device/button_text.cpp"
  [macro_store_fuzz]="src/macros/macro_store.cpp"
  [link_fuzz]="src/device/transport.cpp src/device/command_set.cpp src/device/device_reports.cpp"
  [script_fuzz]="src/sim/script.cpp"
)

# build_targets DIR OPTION: configures DIR with clang and that build option and builds the chosen
# targets (nothing under FUZZ_BUILD=0); stops the script when either step fails.
build_targets() {
  local dir="$1" option="$2"
  [[ "${FUZZ_BUILD:-1}" != 0 ]] || return 0
  "$ROOT/scripts/setup.sh"
  mkdir -p "$dir"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$option" \
    -DTALVARON_BENCHMARKS=OFF "${LAUNCHER[@]}" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; exit 1; }
  cmake --build "$dir" -j"$JOBS" --target "${TARGETS[@]}" >"$dir.build.log" 2>&1 ||
    { grep -E 'error' "$dir.build.log" | head -40 >&2; exit 1; }
}

if ((COVERAGE)); then
  CDIR="$ROOT/build/fuzz-coverage"
  build_targets "$CDIR" -DTALVARON_FUZZ_COVERAGE=ON
  status=0
  printf '%-17s %-8s %-8s %s\n' target lines branches "files (lines, branches)"
  for t in "${TARGETS[@]}"; do
    prof="$CDIR/profiles/$t"
    rm -rf "$prof" && mkdir -p "$prof"
    corpora=("$KEPT/$t")
    [[ "${FUZZ_COVERAGE_CORPUS:-kept}" == working ]] && corpora+=("$DIR/corpus/$t")
    # Every input once, as the replay of the kept corpus runs it; %p: one profile per process.
    if ! find "${corpora[@]}" -type f -print0 2>/dev/null | (cd "$CDIR" && LLVM_PROFILE_FILE="$prof/%p.profraw" \
          xargs -0 -r "./fuzz/$t" >"$CDIR/$t.replay.log" 2>&1); then
      echo "$t: an input failed, see $CDIR/$t.replay.log" >&2
      status=1
    fi
    if ! compgen -G "$prof/*.profraw" >/dev/null; then
      echo "$t: no input ran" >&2
      status=1
      continue
    fi
    llvm-profdata merge -sparse "$prof"/*.profraw -o "$prof/merged.profdata"
    read -r -d '' -a files <<<"${TARGET_FILES[$t]}" || true  # the list may span lines
    paths=()
    for f in "${files[@]}"; do
      [[ -f "$ROOT/$f" ]] || { echo "$t: $f is not in the tree (moved? update TARGET_FILES in $0)" >&2; status=1; }
      paths+=("$ROOT/$f")
    done
    report=$(llvm-cov report "$CDIR/fuzz/$t" --instr-profile="$prof/merged.profdata" "${paths[@]}" 2>/dev/null \
             | sed -e "s|$ROOT/||")
    # Columns: file, regions, missed, cover, functions, missed, executed, lines, missed, cover,
    # branches, missed, cover.
    per_file=$(awk -v n="${#files[@]}" 'NF >= 13 && $1 ~ /\.cpp$/ {
                 printf "%s%s %s %s", sep, $1, $10, $13; sep = "; " }' <<<"$report")
    total=$(awk -v n="${#files[@]}" 'NF >= 13 && ($1 == "TOTAL" || (n == 1 && $1 ~ /\.cpp$/)) {
              printf "%s/%s %s/%s", $8 - $9, $8, $11 - $12, $11; exit }' <<<"$report")
    read -r lines branches <<<"$total"
    printf '%-17s %-8s %-8s %s\n' "$t" "$(awk -F/ '{ printf "%.1f%%", $2 ? 100 * $1 / $2 : 0 }' <<<"$lines")" \
      "$(awk -F/ '{ printf "%.1f%%", $2 ? 100 * $1 / $2 : 0 }' <<<"$branches")" "$per_file"
    printf '%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$t" "$lines" "$branches" >>"$CDIR/coverage.tsv"
    # The lines that never ran, with their text.
    llvm-cov show "$CDIR/fuzz/$t" --instr-profile="$prof/merged.profdata" "${paths[@]}" 2>/dev/null | sed -e "s|$ROOT/||" |
      awk -v file="${files[0]}" '/^[^ ].*\.cpp:$/ { file = $0; sub(/:$/, "", file) }
           /^ *[0-9]+\| *0\|/ { split($0, a, "|"); sub(/^ */, "", a[1]); print file ":" a[1] ":" substr($0, index($0, a[3])) }' \
      >"$CDIR/$t.uncovered.txt"
  done
  exit $status
fi

build_targets "$DIR" -DTALVARON_FUZZ=ON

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
# gives the whole report. The quarantine of freed memory is kept to 32 MiB instead of 256: a use
# after free is still caught within the last 32 MiB freed (many inputs' worth), and memory comes
# back for reuse before its pages are given back to the system, so the targets that decode
# pictures or write files fault in fewer fresh pages (the skin target runs about one and a half
# times as fast on this kind of machine, where a page fault is dear).
ASAN_RUN_OPTIONS="${FUZZ_ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=0:quarantine_size_mb=32}"
status=0
total() {  # target: executions of every run recorded for it
  awk -v t="$1" '$2 == t { n += $4 } END { print n + 0 }' "$DIR/executions.tsv" 2>/dev/null || echo 0
}

if ((MERGE)); then
  for t in "${TARGETS[@]}"; do
    # The candidates: the working corpus's small files (big ones, such as the skin set's pictures,
    # stay out of the tree).
    candidates="$DIR/merge/$t"
    rm -rf "$candidates" && mkdir -p "$candidates" "$KEPT/$t"
    find "$DIR/corpus/$t" -type f -size -"$((KEEP_BYTES + 1))"c -exec cp -t "$candidates" {} + 2>/dev/null || true
    before=$(find "$KEPT/$t" -type f | wc -l)
    out="$DIR/$t.merge.log"
    if ! (cd "$DIR" && ASAN_OPTIONS="$ASAN_RUN_OPTIONS" "./fuzz/$t" -merge=1 -use_counters=0 \
          -artifact_prefix="$DIR/$t-" "$KEPT/$t" "$candidates" >"$out" 2>&1); then
      echo "$t: the merge failed, see $out" >&2
      status=1
      continue
    fi
    after=$(find "$KEPT/$t" -type f | wc -l)
    echo "$t: $before -> $after files in fuzz/corpus/$t ($(du -sk "$KEPT/$t" | cut -f1) KiB)"
  done
  exit $status
fi

for t in "${TARGETS[@]}"; do
  mkdir -p "$KEPT/$t"
  # Under FUZZ_BUILD=0 a target may never have been built: say so rather than call it a finding.
  if [[ ! -x "$DIR/fuzz/$t" ]]; then
    echo "$t: $DIR/fuzz/$t is not built (run scripts/fuzz.sh without FUZZ_BUILD=0 once)" >&2
    status=1
    continue
  fi
  # One run of a target at a time: a second would write over the first one's logs. Opening the
  # next target's lock on the same descriptor lets go of the last one's.
  exec 9>"$DIR/$t.lock"
  if ! flock -n 9; then
    echo "$t: another scripts/fuzz.sh is running it; skipped" >&2
    status=1
    continue
  fi
  # Every kept input once, as it stands.
  kept=$(find "$KEPT/$t" -type f | wc -l)
  if ((kept)); then
    if ! (cd "$DIR" && find "$KEPT/$t" -type f -print0 | ASAN_OPTIONS="$ASAN_RUN_OPTIONS" \
          xargs -0 "./fuzz/$t" -artifact_prefix="$DIR/$t-" >"$DIR/$t.replay.log" 2>&1); then
      echo "$t: FINDING in the kept corpus, see $DIR/$t.replay.log" >&2
      status=1
      continue
    fi
    echo "$t: $kept kept inputs replayed"
  fi
  log "$t: $SECONDS_PER_TARGET s"
  dict=()
  [[ -f "$ROOT/fuzz/${t%_fuzz}.dict" ]] && dict=(-dict="$ROOT/fuzz/${t%_fuzz}.dict")
  # Inputs no larger than what the kept corpus keeps: a find above that size would never be kept,
  # and the skin set's large pictures, as seeds, would make most runs decode a whole window.
  # FUZZ_WORKERS processes share the working corpus: each writes its finds there and takes up the
  # others' when libFuzzer reloads the folder.
  logs=() pids=()
  for ((w = 0; w < WORKERS; w++)); do
    out="$DIR/$t.log"
    ((WORKERS > 1)) && out="$DIR/$t.$w.log"
    logs+=("$out")
    (cd "$DIR" && exec env ASAN_OPTIONS="$ASAN_RUN_OPTIONS" "./fuzz/$t" -max_total_time="$SECONDS_PER_TARGET" \
      -max_len="$KEEP_BYTES" -print_final_stats=1 -artifact_prefix="$DIR/$t-" "${dict[@]}" "$DIR/corpus/$t" "$KEPT/$t" \
      >"$out" 2>&1) &
    pids+=($!)
  done
  runs="" rate=0
  for ((w = 0; w < WORKERS; w++)); do
    if ! wait "${pids[w]}"; then
      echo "$t: FINDING, see ${logs[w]} and $DIR/$t-*" >&2
      status=1
    fi
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "${logs[w]}" | tail -1)
    r=$(sed -n 's/^stat::average_exec_per_sec: *//p' "${logs[w]}" | tail -1)
    [[ -n "$n" ]] || continue
    printf '%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$t" "$SECONDS_PER_TARGET" "$n" >>"$DIR/executions.tsv"
    runs=$((${runs:-0} + n)) rate=$((rate + ${r:-0}))
  done
  echo "$t: ${runs:-?} executions, $rate exec/s with $WORKERS process(es) ($(total "$t") in all runs recorded here)"
done
exit $status
