#!/usr/bin/env bash
# Runs a Windows executable under Wine (CTest's cross-compiling emulator). Uses $WINEPREFIX when
# the caller made one; otherwise a throwaway prefix that is removed afterwards.
set -uo pipefail
source "$(dirname "$0")/common.sh"
if ! find_wine; then
  echo "wine-run.sh: cannot start Wine: $WINE_MISSING" >&2
  exit 127
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ -z "${WINEPREFIX:-}" ]]; then
  WINEPREFIX="$(mktemp -d /tmp/talvaron-wine.XXXXXX)"
  export WINEPREFIX
  trap '"$WINESERVER" -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
fi
"$WINE" "$@"
