#!/usr/bin/env bash
# The Debian package end to end, from the build in BUILD-DIR: builds it (--target deb), runs
# lintian on it (no errors; only the warnings kept in lintian-kept.txt), compares its files with
# contents.txt and the assembled skin set, checks the udev rule with udev on fake devices and the
# desktop entry and AppStream metainfo with their validators, then installs it on this machine
# with dpkg -i, runs the installed programs (talvaronctl also as a user without access to a fake
# receiver, talvaron under Xvfb with the emulated receiver when the package has it) and purges it
# again, checking that nothing of it is left.
#
#   tests/deb/run-deb.sh BUILD-DIR
# Needs root (dpkg). Refuses to run when a talvaron package is installed already.
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
HERE="$ROOT/tests/deb"
build="$(cd "${1:?usage: run-deb.sh BUILD-DIR}" && pwd)"
work="$(mktemp -d /tmp/talvaron-deb.XXXXXX)"
failed=0
installed_by_us=0
xvfb=""

ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failed=1; }
cleanup() {
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  if ((installed_by_us)); then dpkg_run --purge talvaron >/dev/null 2>&1; fi
  rm -rf "$work"
}
trap cleanup EXIT

# dpkg, waiting while another installation holds its lock (up to five minutes).
dpkg_run() {
  local out rc
  for _ in $(seq 150); do
    out="$(dpkg "$@" 2>&1)"; rc=$?
    grep -q 'dpkg frontend lock\|dpkg status database is locked' <<<"$out" || { printf '%s\n' "$out"; return $rc; }
    sleep 2
  done
  printf '%s\n' "$out"; return 1
}

# Whether dpkg knows a talvaron package in any state but "not installed".
package_present() {
  local status
  status="$(dpkg-query -W -f='${db:Status-Status}' talvaron 2>/dev/null)"
  [[ -n "$status" && "$status" != not-installed ]]
}

# --- the package -------------------------------------------------------------------------------
rm -f "$build"/package/talvaron_*.deb
if ! cmake --build "$build" -j"$JOBS" --target deb >"$work/build.log" 2>&1; then
  tail -30 "$work/build.log"; fail "the package does not build"; exit 1
fi
debs=("$build"/package/talvaron_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || { fail "expected one talvaron_*.deb in $build/package, found: ${debs[*]}"; exit 1; }
deb="${debs[0]}"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
arch="$(dpkg --print-architecture)"
if [[ "$(basename "$deb")" == "talvaron_${version}_${arch}.deb" && "$(dpkg-deb -f "$deb" Version)" == "$version" ]]; then
  ok "$(basename "$deb"), version $version"
else
  fail "$(basename "$deb") (Version $(dpkg-deb -f "$deb" Version)) does not carry the project's version $version"
fi
read -r -a programs <"$build/packaging/linux/package-programs"
has_gui=0; [[ " ${programs[*]} " == *" talvaron "* ]] && has_gui=1
depends="$(dpkg-deb -f "$deb" Depends)"
if [[ "$depends" == *libc6* && "$depends" == *libstdc++6* ]]; then ok "Depends: $depends"; else fail "Depends not computed from the libraries: '$depends'"; fi
if ((has_gui)); then
  recommends="$(dpkg-deb -f "$deb" Recommends)"
  [[ ", $recommends," == *", qt6-wayland,"* ]] && ok "Recommends: $recommends" ||
    fail "the package does not recommend Qt's Wayland plugin (Recommends: '$recommends')"
  [[ "$depends" == *qt6-qpa-plugins* ]] || fail "the package does not depend on Qt's platform plugins (qt6-qpa-plugins)"
fi

# --- lintian -----------------------------------------------------------------------------------
lintian_out="$(lintian --fail-on none --tag-display-limit 0 "$deb" 2>&1)"
kept="$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$HERE/lintian-kept.txt" | awk '{print $1}')"
errors="$(grep '^E: ' <<<"$lintian_out")"
[[ -z "$errors" ]] && ok "lintian: no errors" || { printf '%s\n' "$errors"; fail "lintian reports errors"; }
while read -r line; do
  [[ -z "$line" ]] && continue
  tag="$(awk '{print $3}' <<<"$line")"
  if grep -qxF "$tag" <<<"$kept"; then echo "   kept lintian warning: $line"; else echo "$line"; fail "lintian warning $tag is not among the kept ones"; fi
done <<<"$(grep '^W: ' <<<"$lintian_out")"

# --- contents ----------------------------------------------------------------------------------
# Files and links as "path" (links as "path -> target"), with their mode, owner and group.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); line = $1 " " $2 " /" $6; for (i = 7; i <= NF; i++) line = line " " $i; print line }' |
  sort >"$work/actual"
{
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$HERE/contents.txt" | while read -r mode who path rest; do
    if [[ "$path" == "gui:"* ]]; then ((has_gui)) || continue; path="${path#gui:}"; fi
    echo "$mode $who $path${rest:+ $rest}"
  done
  # The skin set and help page exactly as the build assembled them for the program folder.
  (cd "$build/dist" && find skins help -type f) | sed -e 's|^|-rw-r--r-- root/root /usr/share/talvaron/|'
} | sort >"$work/expected"
if diff -u "$work/expected" "$work/actual" >"$work/contents.diff"; then
  ok "contents: $(wc -l <"$work/actual") files as expected"
else
  cat "$work/contents.diff"; fail "the package's files differ from the expected list (- expected, + packaged)"
fi

# --- the rule, the desktop entry, the metainfo, the manual pages --------------------------------
dpkg-deb -x "$deb" "$work/root"
vid="$(sed -n 's/^.*kReceiverVendorId = 0x\([0-9A-F]*\);/\1/p' "$build/generated/version/version.h")"
pid="$(sed -n 's/^.*kReceiverProductId = 0x\([0-9A-F]*\);/\1/p' "$build/generated/version/version.h")"
if out="$("$HERE/check-udev-rule.sh" "$work/root/usr/lib/udev/rules.d/70-talvaron.rules" "$vid" "$pid" 2>&1)"; then
  ok "udev rule on fake devices:"; sed -e 's/^/   /' <<<"$out"
else
  printf '%s\n' "$out"; fail "the udev rule"
fi
# The desktop program's files as packaged, or as built while the package does not hold it.
files="$build/packaging/linux"
desktop="$files/talvaron.desktop"
metainfo="$files/com.talvaron.Talvaron.metainfo.xml"
pages=("$work"/root/usr/share/man/man1/*.1.gz "$files/talvaron.1.gz")
icons="$files/icons"
if ((has_gui)); then
  desktop="$work/root/usr/share/applications/talvaron.desktop"
  metainfo="$work/root/usr/share/metainfo/com.talvaron.Talvaron.metainfo.xml"
  pages=("$work"/root/usr/share/man/man1/*.1.gz)
  icons="$work/root/usr/share/icons/hicolor"
fi
if out="$(desktop-file-validate "$desktop" 2>&1)" && [[ -z "$out" ]]; then ok "desktop-file-validate $(basename "$desktop")"; else printf '%s\n' "$out"; fail "desktop-file-validate"; fi
if out="$(appstreamcli validate --no-net --explain "$metainfo" 2>&1)"; then ok "appstreamcli validate: $(tail -1 <<<"$out")"; else printf '%s\n' "$out"; fail "appstreamcli validate"; fi
for page in "${pages[@]}"; do
  if out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)" && [[ -z "$out" ]]; then
    ok "man page $(basename "$page") renders without warnings"
  else
    printf '%s\n' "$out"; fail "man page $(basename "$page")"
  fi
done
for size in 16 32 48 64 128 256; do
  got="$(identify -format '%wx%h %[channels]' "$icons/${size}x${size}/apps/talvaron.png" 2>&1)"
  [[ "$got" == "${size}x${size} srgba"* ]] && ok "icon ${size}x${size}: $got" || fail "icon ${size}x${size}: $got"
done

# --- install, run, purge -----------------------------------------------------------------------
if package_present; then
  fail "a talvaron package is installed on this machine already; not touching it (dpkg --purge talvaron first)"
  exit 1
fi
if out="$(dpkg_run -i "$deb")"; then
  installed_by_us=1; ok "dpkg -i"
else
  printf '%s\n' "$out"; installed_by_us=1; fail "dpkg -i"; exit 1
fi
dpkg-query -L talvaron | sort >"$work/listed"
for p in "${programs[@]}"; do
  got="$(cd "$work" && "/usr/bin/$p" --version 2>&1)"
  [[ "$got" == "$p $version" ]] && ok "/usr/bin/$p --version: $got" || fail "/usr/bin/$p --version printed '$got', expected '$p $version'"
done
if (cd "$work" && talvaronctl profile new p.pro >/dev/null && talvaronctl profile check p.pro | grep -qx valid); then
  ok "the installed talvaronctl writes and checks a profile"
else
  fail "the installed talvaronctl cannot write and check a profile"
fi
if out="$("$HERE/check-access-message.sh" /usr/bin/talvaronctl "$vid" "$pid" 2>&1)"; then
  sed -e 's/^ok: /ok: installed /' <<<"$out"
else
  printf '%s\n' "$out"; fail "the installed talvaronctl without access to the receiver"
fi
[[ "$(man -w talvaronctl 2>&1)" == /usr/share/man/man1/talvaronctl.1.gz ]] && ok "man talvaronctl" || fail "man -w talvaronctl: $(man -w talvaronctl 2>&1)"

if ((has_gui)); then
  # The installed program, started from an unrelated folder, must take its skins from the installed
  # data folder and put its settings in the user's folder.
  home="$work/home"; mkdir -p "$home/config" "$home/run"; chmod 700 "$home/run"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" HOME="$home"
  (cd "$home" && TALVARON_DEMO=1 QT_QPA_PLATFORM=xcb exec dbus-run-session -- /usr/bin/talvaron >"$work/talvaron.log" 2>&1) &
  gui=$!
  for _ in $(seq 300); do [[ -f "$home/config/talvaron/config.ini" ]] && break; sleep 0.1; done
  if [[ -f "$home/config/talvaron/config.ini" && -f "$home/config/talvaron/config-set.ini" ]]; then
    ok "talvaron under Xvfb wrote its settings to \$XDG_CONFIG_HOME/talvaron/: $(cd "$home/config/talvaron" && ls | tr '\n' ' ')"
  else
    cat "$work/talvaron.log"; fail "talvaron under Xvfb: no settings in \$XDG_CONFIG_HOME/talvaron/"
  fi
  kill -0 "$gui" 2>/dev/null && ok "talvaron is running" || fail "talvaron ended early: $(tail -5 "$work/talvaron.log")"
  (cd "$home" && /usr/bin/talvaron Destroy >/dev/null 2>&1)
  for _ in $(seq 100); do kill -0 "$gui" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$gui" 2>/dev/null; then fail "talvaron Destroy did not end the running copy"; kill "$gui"; fi
  wait "$gui" 2>/dev/null
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; xvfb=""
fi

if out="$(dpkg_run --purge talvaron)"; then installed_by_us=0; ok "dpkg --purge"; else printf '%s\n' "$out"; fail "dpkg --purge"; fi
left=""
while read -r path; do
  [[ -z "$path" || "$path" == "/." ]] && continue
  # Folders shared with other packages stay; the package's own files and folders must not.
  if [[ -e "$path" || -L "$path" ]] && { [[ ! -d "$path" ]] || [[ "$path" == /usr/share/talvaron* || "$path" == /usr/share/doc/talvaron ]]; }; then
    left+="$path "
  fi
done <"$work/listed"
package_present && left+="(dpkg still lists talvaron) "
[[ -z "$left" ]] && ok "nothing of the package is left after the purge" || fail "left after the purge: $left"

exit $failed
