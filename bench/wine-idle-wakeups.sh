#!/usr/bin/env bash
# Wake-ups of Talvaron.exe under Wine while it sits in the tray with the emulated receiver
# connected and nothing happening. The program reports at its end how often its message loop went
# to sleep and woke up again, and how many timer and scheduled runs woke it; two runs that differ
# only in how long they sit idle give the figures for one idle minute.
#
#   bench/wine-idle-wakeups.sh [BUILD]      (BUILD: the Windows build, default build/mingw)
#
# The emulated receiver sends a battery reading every 20 s, as the mouse does: 3 wake-ups a minute
# are that; anything above it is the program's own.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
build="${1:-$ROOT/build/mingw}"
[[ -f "$build/dist/Talvaron.exe" ]] || { echo "no $build/dist/Talvaron.exe (build the Windows program first)" >&2; exit 2; }
start_wine || { echo "cannot start Wine: $wine_problem" >&2; exit 2; }
work="$(mktemp -d)"
trap 'stop_wine; rm -rf "$work"' EXIT
cp -r "$build/dist" "$work/Talvaron"

# idle_run SECONDS: starts the program hidden, lets it sit for SECONDS once its window exists,
# ends it with Destroy, and prints "waits timer-runs seconds" from its report.
idle_run() {
  local log="$work/run$1.log" pid
  TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=0 WINEDEBUG=-all,warn+seh "$WINE" "$work/Talvaron/Talvaron.exe" Hide >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do xdotool search --name 'Talvaron Wireless Gaming Mouse' >/dev/null 2>&1 && break; sleep 0.3; done
  sleep "$1"
  WINEDEBUG=-all "$WINE" "$work/Talvaron/Talvaron.exe" Destroy >/dev/null 2>&1
  timeout 30 tail --pid="$pid" -f /dev/null || { echo "the program did not end after Destroy" >&2; return 1; }
  grep -a -o 'message loop: [0-9]* waits, [0-9]* timer runs in [0-9]* s' "$log" | head -1 |
    sed 's/message loop: \([0-9]*\) waits, \([0-9]*\) timer runs in \([0-9]*\) s/\1 \2 \3/'
}

read -r w1 t1 s1 <<<"$(idle_run 5)"
read -r w2 t2 s2 <<<"$(idle_run 65)"
[[ -n "${w1:-}" && -n "${w2:-}" ]] || { echo "the program did not report its message loop" >&2; exit 1; }
echo "idle minute in the tray under Wine: $((w2 - w1)) wake-ups, $((t2 - t1)) timer runs (runs of $s1 s and $s2 s)"
