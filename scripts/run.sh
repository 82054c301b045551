#!/usr/bin/env bash
# The program's main job as far as it exists: builds talvaronctl and the program folder, then
# shows a profile being created, inspected and written to the receiver — the real one when a
# Talvaron receiver is attached, otherwise the emulated one.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/setup.sh"

build="$ROOT/build/native"
cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$JOBS" --target talvaronctl dist >/dev/null

dist="$build/dist"
demo="$ROOT/out/demo"
mkdir -p "$demo/config"
cp -r "$dist/." "$demo/"
ctl="$demo/talvaronctl"
profile="$demo/config/Default1.pro"

step() { printf '\n$ talvaronctl %s\n' "$*"; }
step profile new --index 0 config/Default1.pro;  "$ctl" profile new --index 0 "$profile"
step profile check config/Default1.pro;          "$ctl" profile check "$profile"
step profile show config/Default1.pro;           "$ctl" profile show "$profile"
step macro new config/macro.ruv;                 "$ctl" macro new "$demo/config/macro.ruv"
step macro show config/macro.ruv;                "$ctl" macro show "$demo/config/macro.ruv"
step list;                                       "$ctl" list || true
step profile frames config/Default1.pro;         "$ctl" profile frames "$profile"
if "$ctl" list 2>/dev/null | grep -qv -i 'no receiver'; then
  step apply config/Default1.pro;                "$ctl" apply "$profile"
else
  step apply config/Default1.pro --emulator;     "$ctl" apply "$profile" --emulator
fi
printf '\nprogram folder: %s\n' "$demo"
