# Shared settings of the project scripts.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-2}"
# Third-party builds that are not Debian packages (the MinGW libjpeg-turbo) live outside the
# repository and survive between runs.
DEPS_DIR="${TALVARON_DEPS_DIR:-/var/cache/talvaron-deps}"
MINGW_PREFIX="$DEPS_DIR/mingw-w64"
log() { printf '== %s\n' "$*" >&2; }

# require_files WHAT FILE...: stops (status 2) naming the first file that is missing, and WHAT
# would make it. require_tools TOOL...: the same for programs on PATH.
require_files() {
  local what="$1" f; shift
  for f in "$@"; do [[ -e "$f" ]] || { echo "$(basename "$0"): $f is missing ($what)" >&2; exit 2; }; done
}
require_tools() {
  local t
  for t in "$@"; do command -v "$t" >/dev/null || { echo "$(basename "$0"): $t is missing (scripts/setup.sh installs it)" >&2; exit 2; }; done
}

# Wine's tools. Debian's wine64 package installs its loader as /usr/lib/wine/wine64 with
# wineserver beside it and puts neither on PATH (the wine package adds wrappers in /usr/bin). A Wine
# on PATH is used when there is one, otherwise the one in WINE_DIR.
WINE_DIR="${TALVARON_WINE_DIR:-/usr/lib/wine}"

# Sets WINE (the loader, for 64-bit programs) and WINESERVER, the server of the same Wine. Returns 1
# with WINE_MISSING naming what could not be found and where it was looked for. Also sets a UTF-8
# locale: Wine stores Windows file names in the locale's character set, and in the C locale (a
# bare environment) a name outside ASCII cannot be created at all.
find_wine() {
  export LC_ALL=C.UTF-8
  WINE="" WINESERVER="" WINE_MISSING=""
  local name
  for name in wine64 wine; do
    WINE="$(command -v "$name")" && break
  done
  if [[ -n "$WINE" ]]; then
    WINESERVER="$(command -v wineserver)"
  else
    for name in wine64 wine; do
      [[ -x "$WINE_DIR/$name" ]] && { WINE="$WINE_DIR/$name"; break; }
    done
  fi
  # A loader found either way keeps its server next to it.
  [[ -z "$WINESERVER" && -n "$WINE" && -x "$(dirname "$WINE")/wineserver" ]] && WINESERVER="$(dirname "$WINE")/wineserver"
  if [[ -z "$WINE" ]]; then
    WINE_MISSING="no wine64 or wine"
  elif [[ -z "$WINESERVER" ]]; then
    WINE_MISSING="no wineserver for $WINE"
  else
    return 0
  fi
  WINE_MISSING="$WINE_MISSING on PATH or in $WINE_DIR (install Debian's wine64 package, or name Wine's folder in TALVARON_WINE_DIR)"
  return 1
}

# A throwaway Wine prefix on a virtual display of its own (Xvfb, 2560x1440 unless
# TALVARON_XVFB_SCREEN says otherwise: room for a window beside another): exports WINEPREFIX and
# DISPLAY, sets WINE and WINESERVER. Sets wine_problem and returns 1 when Wine cannot run a program.
start_wine() {
  wine_problem=""
  if ! find_wine; then wine_problem="$WINE_MISSING"; return 1; fi
  export WINE WINESERVER
  command -v Xvfb >/dev/null || { wine_problem="no Xvfb on PATH (Debian's xvfb package)"; return 1; }
  export WINEPREFIX="$(mktemp -d /tmp/talvaron-wine.XXXXXX)"
  # A display of its own: the first free number, so that runs side by side do not share one.
  local display_file="$WINEPREFIX.display"
  Xvfb -displayfd 3 -screen 0 "${TALVARON_XVFB_SCREEN:-2560x1440x24}" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s "$display_file" ]] && break; sleep 0.1; done
  if [[ ! -s "$display_file" ]]; then wine_problem="Xvfb did not start"; rm -f "$display_file"; return 1; fi
  export DISPLAY=":$(cat "$display_file")"
  rm -f "$display_file"
  local out
  WINEDEBUG=-all "$WINE" wineboot -i >/dev/null 2>&1
  if ! out="$(WINEDEBUG=-all "$WINE" cmd /c exit 0 2>&1)"; then
    wine_problem="$WINE cannot run a Windows program (cmd /c exit): $(printf '%s' "$out" | tail -3 | tr '\n' ' ')"
    return 1
  fi
  log "Wine is $WINE ($("$WINE" --version 2>/dev/null)), display $DISPLAY"
}
stop_wine() {
  [[ -n "${WINESERVER:-}" && -n "${WINEPREFIX:-}" ]] && "$WINESERVER" -k >/dev/null 2>&1
  [[ -n "${xvfb_pid:-}" ]] && kill "$xvfb_pid" >/dev/null 2>&1
  [[ -n "${WINEPREFIX:-}" ]] && rm -rf "$WINEPREFIX"
  unset WINEPREFIX xvfb_pid
}
