#!/usr/bin/env bash
# The program's main job. On a machine with a desktop (DISPLAY or WAYLAND_DISPLAY set) it builds
# the Linux program and starts it from out/linux, with the emulated receiver (TALVARON_DEMO=1)
# when no receiver is attached; in a Wayland session it says whether the program runs there
# natively or through XWayland. Without a desktop it builds the program, assembles its folder in
# out/demo and plays the demonstration scenario (scripts/demo.sim) on the in-memory desktop with the emulated receiver:
# start to the tray, plug in, open the window, switch pages, profiles and language, apply. The
# transcript is printed and screenshots of every window land in out/demo/screenshots. When a real
# Talvaron receiver is attached, the profile is also written to it with talvaronctl.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/setup.sh"

build="$ROOT/build/native"

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  log "building the Linux program (this takes a few minutes the first time)"
  cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$JOBS" --target talvaron talvaronctl dist >/dev/null
  [[ -x "$build/dist/talvaron" ]] || { echo "run.sh: talvaron was not built (is Qt 6 installed? scripts/setup.sh installs it)" >&2; exit 1; }
  if [[ -n "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    if dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q 'install ok installed'; then
      log "Wayland session: talvaron runs as a Wayland client (QT_QPA_PLATFORM=xcb runs it through XWayland)"
    else
      log "Wayland session without Qt's Wayland plugin (qt6-wayland): talvaron runs through XWayland"
    fi
  fi
  prog="$ROOT/out/linux"
  mkdir -p "$prog"
  cp -r "$build/dist/." "$prog/"
  if "$prog/talvaronctl" list 2>/dev/null | grep -qv -i 'no receiver'; then
    log "starting talvaron from $prog with the attached receiver"
    exec "$prog/talvaron" "$@"
  fi
  log "no receiver attached: starting talvaron from $prog with the emulated receiver (TALVARON_DEMO=1)"
  TALVARON_DEMO=1 exec "$prog/talvaron" "$@"
fi
log "building the program (this takes a few minutes the first time)"
cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$JOBS" --target talvaronctl talvaron-sim dist >/dev/null

demo="$ROOT/out/demo"
rm -rf "$demo"
mkdir -p "$demo"
cp -r "$build/dist/." "$demo/"
shots="$demo/screenshots"
mkdir -p "$shots"

log "playing scripts/demo.sim"
(cd "$shots" && "$demo/talvaron-sim" --dir "$demo" "$ROOT/scripts/demo.sim")

if "$demo/talvaronctl" list 2>/dev/null | grep -qv -i 'no receiver'; then
  printf '\n$ talvaronctl apply config/Default1.pro\n'
  "$demo/talvaronctl" apply "$demo/config/Default1.pro" || true
fi
printf '\nprogram folder: %s\nscreenshots:\n' "$demo"
ls -1 "$shots"/*.png | sed 's/^/  /'
