# Shared settings of the project scripts.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-2}"
# Third-party builds that are not Debian packages (the MinGW libjpeg-turbo) live outside the
# repository and survive between runs.
DEPS_DIR="${TALVARON_DEPS_DIR:-/var/cache/talvaron-deps}"
MINGW_PREFIX="$DEPS_DIR/mingw-w64"
log() { printf '== %s\n' "$*" >&2; }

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
