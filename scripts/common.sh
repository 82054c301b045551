# Shared settings of the project scripts.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-2}"
# Third-party builds that are not Debian packages (the MinGW libjpeg-turbo) live outside the
# repository and survive between runs.
DEPS_DIR="${TALVARON_DEPS_DIR:-/var/cache/talvaron-deps}"
MINGW_PREFIX="$DEPS_DIR/mingw-w64"
log() { printf '== %s\n' "$*" >&2; }
