#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three ways: the native build (with the
# Qt desktop backend's tests on Qt's offscreen platform), the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Windows cross-build under Wine; the Linux program's desktop
# tests run on a virtual X display, on a headless Wayland compositor and against real desktop
# parts (xfce4-panel, trayer, dunst) (the linux leg); then it
# checks the skin set against its generator, runs every fuzz target for a short smoke time
# (scripts/fuzz.sh, TALVARON_FUZZ_SECONDS each, default 10), and last it builds the Debian
# package, checks it and installs and purges it (tests/deb/run-deb.sh). Ends with one summary
# line; the exit status is non-zero when anything failed.
#
# TALVARON_LEGS picks some of the legs, e.g. TALVARON_LEGS="windows" or "native skins"
# (default: all of native sanitize linux windows skins fuzz deb).
set -uo pipefail
source "$(dirname "$0")/common.sh"

ALL_LEGS=(native sanitize linux windows skins fuzz deb)
legs_text="${TALVARON_LEGS:-${ALL_LEGS[*]}}"
read -r -a LEGS <<<"${legs_text//,/ }"
((${#LEGS[@]})) || LEGS=("${ALL_LEGS[@]}")
for leg in "${LEGS[@]}"; do
  [[ " ${ALL_LEGS[*]} " == *" $leg "* ]] || { echo "TALVARON_LEGS: unknown leg '$leg' (legs: ${ALL_LEGS[*]})" >&2; exit 2; }
done
wanted() { [[ " ${LEGS[*]} " == *" $1 "* ]]; }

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
if wanted native; then
  run_suite native "$ROOT/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if wanted sanitize; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite sanitize "$ROOT/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DTALVARON_SANITIZE=ON -DTALVARON_BENCHMARKS=OFF
fi

# The Linux program end to end: talvaron on Xvfb in a private D-Bus session, driven with xdotool;
# then on a headless Wayland compositor (sway), driven through a virtual pointer; then against
# xfce4-panel, trayer and dunst (tests/qt/e2e/run-desktop-parts.sh). Built in the native tree (the
# native leg's build when both run).
if wanted linux; then
  log "linux: build talvaron and run its desktop tests"
  dir="$ROOT/build/native"
  if ! cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$ROOT/build/linux.configure.log" 2>&1 ||
     ! cmake --build "$dir" -j"$JOBS" --target talvaron talvaronctl sni-watcher talvaron-wl-pointer dist >"$ROOT/build/linux.build.log" 2>&1; then
    grep -E 'error|Error' "$ROOT/build/linux.configure.log" "$ROOT/build/linux.build.log" | head -40 >&2
    failed=$((failed+1)); failures+=("linux (build)")
  else
    if "$ROOT/tests/qt/e2e/run-linux-e2e.sh" "$dir" 2>&1 | sed -e 's/^/[linux-e2e] /'; then
      passed=$((passed+1))
    else
      failed=$((failed+1)); failures+=("linux-e2e")
    fi
    if "$ROOT/tests/qt/e2e/run-wayland-e2e.sh" "$dir" 2>&1 | sed -e 's/^/[wayland-e2e] /'; then
      passed=$((passed+1))
    else
      failed=$((failed+1)); failures+=("wayland-e2e")
    fi
    if "$ROOT/tests/qt/e2e/run-desktop-parts.sh" "$dir" 2>&1 | sed -e 's/^/[desktop-parts] /'; then
      passed=$((passed+1))
    else
      failed=$((failed+1)); failures+=("desktop-parts")
    fi
  fi
fi

if wanted windows; then
  # One throwaway Wine prefix and one virtual display for the whole leg: Wine must start before
  # the leg is worth building, or every test program would fail one by one.
  if start_wine; then
    failed_before=$failed
    run_suite windows "$ROOT/build/mingw" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DTALVARON_MINGW_PREFIX="$MINGW_PREFIX" \
      -DCMAKE_PREFIX_PATH="$MINGW_PREFIX"
    # Talvaron.exe end to end, on the same prefix and display: one more suite.
    if [[ -f "$ROOT/build/mingw/dist/Talvaron.exe" ]]; then
      log "windows: end-to-end tests of Talvaron.exe"
      if "$ROOT/tests/e2e/run-e2e.sh" "$ROOT/build/mingw" 2>&1 | sed -e 's/^/[windows-e2e] /'; then
        passed=$((passed+1))
      else
        failed=$((failed+1)); failures+=("windows-e2e")
      fi
    elif ((failed == failed_before)); then
      failed=$((failed+1)); failures+=("windows-e2e (no Talvaron.exe in build/mingw/dist)")
    fi
  else
    printf '\n!! windows: cannot start Wine, so no Windows test can run:\n!!   %s\n\n' "$wine_problem" >&2
    failed=$((failed+1)); failures+=("windows (cannot start Wine: $wine_problem)")
  fi
  stop_wine
fi

# The delivered skin set must be exactly what its generator makes.
if wanted skins; then
  log "skins: regenerate and compare"
  if "$ROOT/scripts/make-skins.sh" --check; then
    passed=$((passed+1)); echo "[skins] the skin set matches its generator"
  else
    failed=$((failed+1)); failures+=("skins (set differs from the generator's output)")
  fi
fi

# Every fuzz target: its whole kept corpus (fuzz/corpus) once, then a few seconds of fuzzing; the
# corpus, the seeds and whatever the fuzzer reaches in that time must not crash, hang or leak. The
# long runs are scripts/fuzz.sh's own.
if wanted fuzz; then
  log "fuzz: every target for ${TALVARON_FUZZ_SECONDS:-10} s"
  if out="$("$ROOT/scripts/fuzz.sh" "${TALVARON_FUZZ_SECONDS:-10}" 2>&1)"; then
    printf '%s\n' "$out" | sed -e 's/^/[fuzz] /'
    passed=$((passed+1))
  else
    printf '%s\n' "$out" | sed -e 's/^/[fuzz] /'
    failed=$((failed+1)); failures+=("fuzz")
  fi
fi

# The Debian package from the native build's tree (configured here when the native leg did not run):
# built, checked with lintian and the validators, installed with dpkg and purged again.
if wanted deb; then
  log "deb: build, check, install and purge the package"
  mkdir -p "$ROOT/build/native"
  if [[ ! -f "$ROOT/build/native/CMakeCache.txt" ]] &&
     ! cmake -S "$ROOT" -B "$ROOT/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$ROOT/build/native.configure.log" 2>&1; then
    cat "$ROOT/build/native.configure.log" >&2; failed=$((failed+1)); failures+=("deb (configure)")
  elif "$ROOT/tests/deb/run-deb.sh" "$ROOT/build/native" 2>&1 | sed -e 's/^/[deb] /'; then
    passed=$((passed+1))
  else
    failed=$((failed+1)); failures+=("deb")
  fi
fi

if ((${#failures[@]})); then log "failed: ${failures[*]}"; fi
echo "$passed passed, $failed failed"
((failed == 0 && ${#failures[@]} == 0))
