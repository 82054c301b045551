#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three ways: the native build, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows cross-build under
# Wine. Ends with one summary line; the exit status is non-zero when anything failed.
set -uo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/setup.sh" || exit 1

passed=0; failed=0; failures=()

run_suite() {  # name build-dir cmake-args...
  local name="$1" dir="$2"; shift 2
  log "$name: configure and build in $dir"
  if ! cmake -S "$ROOT" -B "$dir" "$@" >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log" >&2; failed=$((failed+1)); failures+=("$name (configure)"); return
  fi
  if ! cmake --build "$dir" -j"$JOBS" >"$dir.build.log" 2>&1; then
    grep -E 'error|Error' "$dir.build.log" | head -40 >&2; failed=$((failed+1)); failures+=("$name (build)"); return
  fi
  log "$name: tests"
  local out
  out="$(cd "$dir" && ctest --output-on-failure -j"$JOBS" 2>&1)"; local rc=$?
  printf '%s\n' "$out" | sed -e "s/^/[$name] /"
  local p f
  p=$(printf '%s\n' "$out" | sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 \1/p' | awk '{print $1-$2}')
  f=$(printf '%s\n' "$out" | sed -n 's/.*tests failed out of.*/&/p' | sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p')
  passed=$((passed+${p:-0})); failed=$((failed+${f:-0}))
  if ((rc != 0)); then failures+=("$name"); [[ -z "$f" || "$f" == 0 ]] && failed=$((failed+1)); fi
}

mkdir -p "$ROOT/build"
run_suite native "$ROOT/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite sanitize "$ROOT/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DTALVARON_SANITIZE=ON -DTALVARON_BENCHMARKS=OFF

# Windows: one throwaway Wine prefix and one virtual display for the whole run.
export WINEPREFIX="$(mktemp -d /tmp/talvaron-wine.XXXXXX)"
Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
export DISPLAY=:97
WINEDEBUG=-all wineboot -i >/dev/null 2>&1 || true
run_suite windows "$ROOT/build/mingw" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DTALVARON_MINGW_PREFIX="$MINGW_PREFIX" \
  -DCMAKE_PREFIX_PATH="$MINGW_PREFIX"
wineserver -k >/dev/null 2>&1 || true
kill "$xvfb_pid" >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX"

# The delivered skin set must be exactly what its generator makes.
log "skins: regenerate and compare"
if "$ROOT/scripts/make-skins.sh" --check; then
  passed=$((passed+1)); echo "[skins] the skin set matches its generator"
else
  failed=$((failed+1)); failures+=("skins (set differs from the generator's output)")
fi

if ((${#failures[@]})); then log "failed: ${failures[*]}"; fi
echo "$passed passed, $failed failed"
((failed == 0 && ${#failures[@]} == 0))
