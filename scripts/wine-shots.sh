#!/usr/bin/env bash
# Screenshots of Talvaron.exe under Wine (the main window on both pages, the tray, a skinned menu
# with a submenu open, the message box, both modes of the setup window, the dialogs), taken by the
# end-to-end tests on a Wine prefix and virtual display of their own, into build/mingw/e2e-shots/.
# Builds the Windows program first.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$ROOT/build/mingw"
cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DTALVARON_MINGW_PREFIX="$MINGW_PREFIX" -DCMAKE_PREFIX_PATH="$MINGW_PREFIX" >/dev/null
cmake --build "$build" -j"$JOBS" --target Talvaron talvaronctl dist installer >/dev/null
unset WINEPREFIX DISPLAY WINE
E2E_SHOTS="$build/e2e-shots" "$ROOT/tests/e2e/run-e2e.sh" "$build" || true
ls "$build/e2e-shots"
