#!/usr/bin/env bash
# Installs everything the build and the tests need. Safe to run again: it only installs what is
# missing. Needs root (apt-get) on a fresh machine.
set -euo pipefail
source "$(dirname "$0")/common.sh"

PACKAGES=(
  cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libjpeg-dev libpng-dev libfreetype-dev
  fonts-dejavu-core fonts-wqy-microhei
  clang libclang-rt-dev
  # coverage of the fuzz targets (llvm-profdata, llvm-cov)
  llvm
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 xvfb xauth imagemagick xdotool x11-apps x11-utils nsis dpkg-dev nasm
  # the installer's tests compile the locales of the languages they run it in
  locales
  # the Debian package and its checks
  fakeroot lintian desktop-file-utils appstream udev man-db dbus-daemon
  # gio launch: the autostart entry started the way a session starts it
  libglib2.0-bin
  # the Linux desktop program
  qt6-base-dev qt6-base-private-dev libudev-dev dbus
  # ... on Wayland, and its test on a headless compositor (sway, its background, grim, jq, and the
  # test's virtual pointer built with libwayland-dev)
  qt6-wayland sway swaybg grim jq libwayland-dev
  # ... with GIO's GSettings, and its test against real desktop parts: xfce4-panel's notification
  # area, the trayer XEmbed tray, the dunst notification daemon, dbus-monitor
  libglib2.0-dev xfce4-panel trayer dunst dbus-bin
  # ... and its screen-reader interface, tested through the real accessibility bus
  at-spi2-core python3-pyatspi
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  log "installing: ${missing[*]}"
  SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Libraries of the Windows build that Debian ships for Linux only (libjpeg-turbo, libpng), made
# from Debian's own source packages into $MINGW_PREFIX, each once.
SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO=sudo
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# mingw_from_source PACKAGE DIRGLOB CMAKE-ARGS...: configure, build and install the source package.
mingw_from_source() {
  local package="$1" glob="$2" srcdir src_list=/etc/apt/sources.list.d/talvaron-deb-src.sources
  shift 2
  log "building $package for mingw-w64 into $MINGW_PREFIX"
  if ! apt-get source --print-uris "$package" >/dev/null 2>&1; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$src_list" >/dev/null
    $SUDO apt-get update -qq
  fi
  (cd "$work" && apt-get source -qq "$package" >/dev/null 2>&1)
  srcdir="$(find "$work" -maxdepth 1 -type d -name "$glob" | head -1)"
  [[ -n "$srcdir" ]] || { echo "$package source not found" >&2; exit 1; }
  cmake -S "$srcdir" -B "$work/build-$package" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$MINGW_PREFIX" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    "$@" >/dev/null
  cmake --build "$work/build-$package" -j"$JOBS" >/dev/null
  mkdir -p "$MINGW_PREFIX"
  cmake --install "$work/build-$package" >/dev/null
}
if [[ ! -f "$MINGW_PREFIX/lib/libjpeg.a" ]]; then
  mingw_from_source libjpeg-turbo 'libjpeg-turbo-*' -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=ON
fi
# libpng finds the cross zlib of libz-mingw-w64-dev through the toolchain's search root.
if [[ ! -f "$MINGW_PREFIX/lib/libpng.a" ]]; then
  mingw_from_source libpng1.6 'libpng1.6-*' -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
fi
log "setup complete"
