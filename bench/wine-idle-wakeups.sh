#!/usr/bin/env bash
# Talvaron.exe at rest under Wine, as a user leaves it: the emulated receiver connected, the
# pointer away from its window and nothing happening, in the tray and with its window open. The
# program reports at its end how often its message loop went to sleep and woke up again, and how
# many timer and scheduled runs woke it; two runs that differ only by an idle minute give the
# figures for that minute. Over the minute of the longer run the CPU time and the context switches
# of the program's process (all its threads) are read from /proc as well. Each wait for the Wine
# server is a context switch there: a wake-up of the loop costs several.
#
#   bench/wine-idle-wakeups.sh [BUILD ...]  (each BUILD a Windows build, default build/mingw)
#
# Several builds are measured in turn, mode by mode, so that they meet the same machine. The
# emulated receiver sends a battery reading every 20 s, as the mouse does: 3 wake-ups a minute are
# that; anything above it is the program's own. SETTLE_SECONDS (default 35) is the time given to
# the start before the minute, IDLE_SECONDS (default 60) the idle span.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
SETTLE="${SETTLE_SECONDS:-35}"
IDLE="${IDLE_SECONDS:-60}"
builds=("$@")
((${#builds[@]})) || builds=("$ROOT/build/mingw")
for b in "${builds[@]}"; do
  [[ -f "$b/dist/Talvaron.exe" ]] || { echo "no $b/dist/Talvaron.exe (build the Windows program first)" >&2; exit 2; }
done
start_wine || { echo "cannot start Wine: $wine_problem" >&2; exit 2; }
work="$(mktemp -d)"
trap 'stop_wine; rm -rf "$work"' EXIT

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}

# The window goes back to the tray by its close button, as the user puts it away. Ended while it
# is shown, the program would hide it first, and Wine waits up to 2 s there for a window manager
# to take note (Xvfb has none): so long that "Destroy" ends the program by force, before it
# reports its loop.
put_back_to_tray() {
  local id X Y WIDTH HEIGHT SCREEN WINDOW bx by bw bh
  id="$(xdotool search --onlyvisible --name 'Talvaron Wireless Gaming Mouse' | head -1)"
  [[ -n "$id" ]] || { echo "the window is not shown at the end of the idle span" >&2; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$id")"
  read -r bx by bw bh < <(tr -d '\r' <"$work/Talvaron/skins/skin_config.ini" |
    awk -F'[=,]' '$2 == "BUTTON_EXIT" { print $3, $4, $5, $6; exit }')
  xdotool mousemove --sync $((X + bx + bw / 2)) $((Y + by + bh / 2)) click 1
  for _ in $(seq 50); do xdotool search --onlyvisible --name 'Talvaron Wireless Gaming Mouse' >/dev/null 2>&1 || return 0; sleep 0.2; done
  echo "the window did not go back to the tray" >&2
  return 1
}

# idle_run BUILD MODE SECONDS [measure]: starts the program (hidden for the tray), lets it sit for
# SECONDS once its window exists, ends it with Destroy, and prints "waits timer-runs seconds" from
# its report; with "measure", " cpu-ns switches" of the last IDLE seconds follow.
idle_run() {
  local build="$1" mode="$2" seconds="$3" measure="${4:-}" log="$work/run.log" pid args=() extra=""
  rm -rf "$work/Talvaron"
  cp -r "$build/dist" "$work/Talvaron"
  [[ "$mode" == tray ]] && args=(Hide)
  # The pointer in the far corner of the screen, away from the window.
  local width height
  read -r width height < <(xdotool getdisplaygeometry)
  xdotool mousemove $((width - 1)) $((height - 1))
  TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=0 WINEDEBUG=-all,warn+seh "$WINE" "$work/Talvaron/Talvaron.exe" "${args[@]}" >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do xdotool search --name 'Talvaron Wireless Gaming Mouse' >/dev/null 2>&1 && break; sleep 0.3; done
  if [[ -n "$measure" ]]; then
    sleep $((seconds - IDLE))
    local t0 s0
    t0=$(cpu_ns "$pid") s0=$(switches "$pid")
    sleep "$IDLE"
    extra=" $(( $(cpu_ns "$pid") - t0 )) $(( $(switches "$pid") - s0 ))"
  else
    sleep "$seconds"
  fi
  [[ "$mode" == window ]] && put_back_to_tray
  WINEDEBUG=-all "$WINE" "$work/Talvaron/Talvaron.exe" Destroy >/dev/null 2>&1
  timeout 30 tail --pid="$pid" -f /dev/null || { echo "the program did not end after Destroy" >&2; return 1; }
  local report
  report="$(grep -a -o 'message loop: [0-9]* waits, [0-9]* timer runs in [0-9]* s' "$log" | head -1 |
    sed 's/message loop: \([0-9]*\) waits, \([0-9]*\) timer runs in \([0-9]*\) s/\1 \2 \3/')"
  [[ -n "$report" ]] || { echo "the program did not report its message loop" >&2; return 1; }
  echo "$report$extra"
}

for mode in tray window; do
  for b in "${builds[@]}"; do
    read -r w1 t1 s1 <<<"$(idle_run "$b" "$mode" "$SETTLE")"
    read -r w2 t2 s2 cpu sw <<<"$(idle_run "$b" "$mode" $((SETTLE + IDLE)) measure)"
    [[ -n "${w1:-}" && -n "${sw:-}" ]] || exit 1
    awk -v b="$(basename "$(dirname "$b/x")")" -v m="$mode" -v w=$((w2 - w1)) -v t=$((t2 - t1)) -v s1="$s1" -v s2="$s2" \
        -v cpu="$cpu" -v sw="$sw" -v idle="$IDLE" 'BEGIN {
      printf "%-12s %-6s idle minute under Wine: cpu %6.2f ms, %5.2f switches/s, %3.0f wake-ups of the loop, %3.0f timer runs (runs of %d s and %d s)\n",
        b, m, cpu / 1e6 * 60 / idle, sw / idle, w * 60 / idle, t * 60 / idle, s1, s2 }'
  done
done
