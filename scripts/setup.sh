#!/usr/bin/env bash
# Installs everything the build and the tests need. Safe to run again: it only installs what is
# missing. Needs root (apt-get) on a fresh machine.
set -euo pipefail
source "$(dirname "$0")/common.sh"

PACKAGES=(
  cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libjpeg-dev libfreetype-dev
  fonts-dejavu-core fonts-wqy-microhei
  clang libclang-rt-dev
  # coverage of the fuzz targets (llvm-profdata, llvm-cov)
  llvm
  g++-mingw-w64-x86-64-posix wine64 xvfb xauth imagemagick xdotool x11-apps x11-utils nsis dpkg-dev nasm
  # the installer's tests compile the locales of the languages they run it in
  locales
  # the Debian package and its checks
  fakeroot lintian desktop-file-utils appstream udev man-db dbus-daemon
  # gio launch: the autostart entry started the way a session starts it
  libglib2.0-bin
  # the Linux desktop program
  qt6-base-dev libudev-dev dbus
  # ... on Wayland, and its test on a headless compositor (sway, its background, grim, jq, and the
  # test's virtual pointer built with libwayland-dev)
  qt6-wayland sway swaybg grim jq libwayland-dev
  # ... with GIO's GSettings, and its test against real desktop parts: xfce4-panel's notification
  # area, the trayer XEmbed tray, the dunst notification daemon, dbus-monitor
  libglib2.0-dev xfce4-panel trayer dunst dbus-bin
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

# libjpeg-turbo for the Windows build, made from Debian's own source package.
if [[ ! -f "$MINGW_PREFIX/lib/libjpeg.a" ]]; then
  log "building libjpeg-turbo for mingw-w64 into $MINGW_PREFIX"
  SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO=sudo
  src_list=/etc/apt/sources.list.d/talvaron-deb-src.sources
  if ! apt-get source --print-uris libjpeg-turbo >/dev/null 2>&1; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$src_list" >/dev/null
    $SUDO apt-get update -qq
  fi
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && apt-get source -qq libjpeg-turbo >/dev/null 2>&1)
  srcdir="$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)"
  [[ -n "$srcdir" ]] || { echo "libjpeg-turbo source not found" >&2; exit 1; }
  cmake -S "$srcdir" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$MINGW_PREFIX" -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DCMAKE_POSITION_INDEPENDENT_CODE=ON >/dev/null
  cmake --build "$work/build" -j"$JOBS" >/dev/null
  mkdir -p "$MINGW_PREFIX"
  cmake --install "$work/build" >/dev/null
fi
log "setup complete"
