#!/usr/bin/env bash
# The Linux program at rest, as a user leaves it: on a virtual X display in a private D-Bus
# session with a StatusNotifierWatcher, the emulated receiver connected, the pointer away from its
# window and nothing happening. For the program in the tray and with its window open it prints the
# memory 10 s after the start (resident, and its anonymous and file-backed shares from
# /proc/PID/smaps_rollup), then, from 35 s on, over an idle minute the CPU time taken, the context
# switches of all its threads and the wake-ups of its user-interface thread (its voluntary context
# switches: each is one sleep of the message loop ended). With the window open, the memory again
# after the pointer has crossed the window and hovered its controls, as a user's look does.
# A third mode, opening, starts the program in the tray and opens its window 10 s later as a
# second start of the program does (through the instance link): the program's CPU time and page
# faults (minor, major) from the request until the window is on the screen and 1 s has passed, and
# the memory then. MODES (default "tray window opening") chooses.
#
#   bench/linux-idle.sh [BUILD ...]      (default build/native; each BUILD needs dist/ and
#                                          tests/qt/sni-watcher)
#
# Several builds are measured in turn, mode by mode, so that they meet the same machine. The
# emulated receiver sends a battery reading every 20 s, as the mouse does: 3 wake-ups a minute are
# that; anything above it is the program's own. IDLE_SECONDS (default 60) sets the idle span.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/common.sh"
IDLE="${IDLE_SECONDS:-60}"
builds=("$@")
((${#builds[@]})) || builds=("$ROOT/build/native")
for b in "${builds[@]}"; do
  require_files "build the targets talvaron, sni-watcher and dist in $b first" "$b/dist/talvaron" "$b/tests/qt/sni-watcher"
done
require_tools Xvfb xdotool dbus-run-session

if [[ -z "${TALVARON_IDLE_INSIDE:-}" ]]; then
  work="$(mktemp -d /tmp/talvaron-idle.XXXXXX)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  TALVARON_IDLE_INSIDE="$work" DISPLAY=":$(cat "$work/display")" dbus-run-session -- "$0" "${builds[@]}"
  rc=$?
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -rf "$work"
  exit $rc
fi
work="$TALVARON_IDLE_INSIDE"
export QT_QPA_PLATFORM=xcb

# CPU time in nanoseconds, all threads (schedstat: finer than the clock ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'; }
switches() {  # all threads: voluntary + involuntary
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
main_wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status"; }
kib() { awk -v k="$2" '$1 == k ":" { print $2 }' "$1"; }
faults() { awk '{ print $10, $12 }' "/proc/$1/stat"; }  # minor, major (the name has no blank)
memory() {  # PID -> "rss R MiB (anonymous A, files F, pss P)"
  local rss anon
  rss=$(kib "/proc/$1/status" VmRSS) anon=$(kib "/proc/$1/smaps_rollup" Anonymous)
  awk -v rss="$rss" -v anon="$anon" -v pss="$(kib "/proc/$1/smaps_rollup" Pss)" 'BEGIN {
    printf "rss %5.1f MiB (anonymous %5.1f, files %5.1f, pss %5.1f)", rss / 1024, anon / 1024, (rss - anon) / 1024, pss / 1024 }'
}
# The pointer across the window in steps, over its controls, then away again.
cross_window() {
  local id x y w h
  id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1)
  [[ -n "$id" ]] || return 0
  eval "$(xdotool getwindowgeometry --shell "$id")"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  for i in $(seq 1 12); do
    for j in 1 2 3 4; do xdotool mousemove $((x + w * i / 13)) $((y + h * j / 5)); sleep 0.05; done
  done
  xdotool mousemove 1279 1023
  sleep 1
}

measure() {  # BUILD MODE(tray|window|opening)
  local build="$1" mode="$2" prog="$work/prog" home="$work/home" pid watcher args=()
  rm -rf "$prog" "$home"
  cp -r "$build/dist" "$prog"
  mkdir -p "$home/config" "$home/run" && chmod 700 "$home/run"
  "$build/tests/qt/sni-watcher" >"$work/watcher.out" 2>&1 &
  watcher=$!
  for _ in $(seq 50); do grep -q '^watching' "$work/watcher.out" 2>/dev/null && break; sleep 0.1; done
  [[ "$mode" != window ]] && args=(Hide)
  xdotool mousemove 1279 1023
  run() { (cd "$prog" && XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=0 "$@"); }
  (cd "$prog" && XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=0 \
     exec ./talvaron "${args[@]}" >"$work/program.log" 2>&1) &
  pid=$!
  sleep 10
  local shown="no" b
  b="$(basename "$(dirname "$build/x")")"
  xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && shown="yes"
  local at10
  at10=$(memory "$pid")
  if [[ "$mode" == opening ]]; then
    local t0 f0 t1 f1 since
    t0=$(cpu_ns "$pid") f0=$(faults "$pid") since=$(date +%s%N)
    run timeout 20 ./talvaron >/dev/null 2>&1
    timeout 20 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 && shown="yes"
    local wall=$(( ($(date +%s%N) - since) / 1000000 ))
    sleep 1
    t1=$(cpu_ns "$pid") f1=$(faults "$pid")
    printf "%-12s %-7s after 10 s in the tray: %s\n%-12s %-7s opened (shown %s, %d ms with the second start): cpu %6.2f ms, faults %d minor %d major; then %s\n" \
      "$b" "$mode" "$at10" "$b" "$mode" "$shown" "$wall" "$(( (t1 - t0) / 1000 ))e-3" \
      "$(( ${f1% *} - ${f0% *} ))" "$(( ${f1#* } - ${f0#* } ))" "$(memory "$pid")" | sed 's/\([0-9]*\)e-3/\1/' |
      awk '{ if (match($0, /cpu +[0-9]+ ms/)) { v = substr($0, RSTART + 4, RLENGTH - 7) + 0; sub(/cpu +[0-9]+ ms/, sprintf("cpu %6.2f ms", v / 1000)) } print }'
  else
    # Threads Qt starts for the first drawing of the window end after 30 s without work; their
    # time would leave the sums with them, so the idle minute starts once they are gone.
    sleep 25
    local t0 s0 w0 t1 s1 w1
    t0=$(cpu_ns "$pid") s0=$(switches "$pid") w0=$(main_wakeups "$pid")
    sleep "$IDLE"
    t1=$(cpu_ns "$pid") s1=$(switches "$pid") w1=$(main_wakeups "$pid")
    awk -v b="$b" -v m="$mode" -v shown="$shown" -v mem="$at10" \
        -v cpu="$(( (t1 - t0) / 1000 ))" -v sw="$((s1 - s0))" -v wk="$((w1 - w0))" -v idle="$IDLE" 'BEGIN {
      printf "%-12s %-7s window shown %-3s  %s  idle minute: cpu %6.2f ms, %5.2f switches/s, %3.0f wake-ups of the UI thread\n",
        b, m, shown, mem, cpu / 1000 * 60 / idle, sw / idle, wk * 60 / idle }'
    if [[ "$mode" == window ]]; then
      cross_window "$pid"
      printf "%-12s %-7s after the pointer crossed the window: %s\n" "$b" "$mode" "$(memory "$pid")"
    fi
  fi
  run timeout 20 ./talvaron Destroy >/dev/null 2>&1
  timeout 20 tail --pid="$pid" -f /dev/null || kill "$pid" 2>/dev/null
  kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null
}

for mode in ${MODES:-tray window opening}; do
  for b in "${builds[@]}"; do measure "$b" "$mode"; done
done
