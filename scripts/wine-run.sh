#!/usr/bin/env bash
# Runs a Windows executable under Wine (CTest's cross-compiling emulator). Uses $WINEPREFIX when
# the caller made one; otherwise a throwaway prefix that is removed afterwards.
set -uo pipefail
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ -z "${WINEPREFIX:-}" ]]; then
  WINEPREFIX="$(mktemp -d /tmp/talvaron-wine.XXXXXX)"
  export WINEPREFIX
  trap '"$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
fi
WINE="$(command -v wine64 || command -v wine)"
"$WINE" "$@"
