#!/usr/bin/env bash
# End-to-end tests of the Linux program `talvaron` against the desktop parts users have, from
# Debian's packages: xfce4-panel's notification area (a StatusNotifierItem host that draws the
# program's exported menu), trayer (an XEmbed tray), no tray at all, and the dunst notification
# daemon in each case; and a receiver the user may not open, whose message box stops nothing.
# Each desktop runs on a virtual X display and a session bus of its own, with the emulated
# receiver (TALVARON_DEMO=1) reporting a low battery; dbus-monitor records what reaches the
# notification daemon and the program's menu. Clicks are plain xdotool clicks.
#
#   tests/qt/e2e/run-desktop-parts.sh [BUILD_DIR]      (default build/native)
#
# Screenshots go to BUILD_DIR/desktop-parts-shots (E2E_SHOTS overrides). Ends with
# "desktop-parts: N passed, N failed"; the exit status is non-zero when a case failed.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
SELF="$ROOT/tests/qt/e2e/run-desktop-parts.sh"
source "$ROOT/scripts/common.sh"

# Inside: --desktop NAME BUILD (one desktop in its session bus), --no-access VID PID BUILD.
MODE=""
case "${1:-}" in
  --desktop) MODE=desktop DESKTOP="$2"; shift 2 ;;
  --no-access) MODE=no-access VID="$2" PID="$3"; shift 3 ;;
esac
BUILD="$(cd "${1:-$ROOT/build/native}" && pwd)" || exit 2
DIST="$BUILD/dist"
require_files "build the targets talvaron and dist first" "$DIST/talvaron"
require_tools Xvfb xdotool xwininfo import convert dbus-run-session dbus-monitor dbus-send xfce4-panel dunst trayer \
  setpriv unshare

E2E_SHOTS="${E2E_SHOTS:-$BUILD/desktop-parts-shots}"
E2E_SKINS="$DIST/skins"
source "$ROOT/tests/e2e/lib.sh"
e2e_log() { printf '[desktop-parts] %s\n' "$*"; }
TITLE="Talvaron Wireless Gaming Mouse"
NO_TRAY_TEXT="There is no notification area on this desktop. Start Talvaron again to open its window."

# ---- inside one desktop's session bus (DESKTOP_WORK holds its files)

WORK="${DESKTOP_WORK:-}"
running=()
stop_running() {
  local p
  for p in "${running[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${running[@]}"; do wait "$p" 2>/dev/null; done
  running=()
}

# What the session bus carried to the notification daemon and to the program's menu.
start_monitor() {
  dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
    "type='method_call',interface='com.canonical.dbusmenu'" >"$WORK/bus.log" 2>&1 &
  running+=($!)
  sleep 0.5
}
start_dunst() {
  dunst >"$WORK/dunst.log" 2>&1 &
  running+=($!)
  wait_for 10 bus_name_owned org.freedesktop.Notifications || { echo "dunst did not take org.freedesktop.Notifications" >&2; return 1; }
}
bus_name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null |
    grep -q 'boolean true'
}

# The Notify calls seen so far, one a line: "APP|ICON|SUMMARY|BODY|IMAGE" (IMAGE 1 when the call
# carried the picture as image-data).
notifications() {
  awk '
    function flush() { if (inrec) print app "|" icon "|" summary "|" body "|" img }
    /^(method call|signal|method return|error) / { flush(); inrec = /member=Notify/; k = 0; img = 0; next }
    inrec && k < 5 { k++; v = $0; sub(/^ *[a-z0-9]+ /, "", v); gsub(/^"|"$/, "", v)
                     if (k == 1) app = v; if (k == 3) icon = v; if (k == 4) summary = v; if (k == 5) body = v; next }
    inrec && /"image-data"/ { img = 1 }
    END { flush() }' "$WORK/bus.log"
}
# notified BODY_PREFIX: one line of notifications whose body starts so.
notified() { notifications | awk -F'|' -v b="$1" 'index($4, b) == 1 { print; found = 1; exit } END { exit !found }'; }
notified_count() { notifications | awk -F'|' -v b="$1" 'index($4, b) == 1 { n++ } END { print n + 0 }'; }
# The program's name and icon: the installed icon's name, or the picture itself.
named_with_icon() {
  local app icon summary _ img
  IFS='|' read -r app icon summary _ img <<<"$1"
  [[ "$app" == Talvaron && "$summary" == "$TITLE" && ( "$icon" == talvaron || "$img" == 1 ) ]]
}

PROG=""
PROGRAM_PID=""
PROGRAM_STARTED=0
start_program() {  # ARGS...: the program in the background (PROGRAM_PID), with the emulated receiver
  PROGRAM_STARTED=$SECONDS
  (cd "$PROG" && TALVARON_DEBUG=1 TALVARON_DEMO=1 TALVARON_DEMO_BATTERY=216 TALVARON_DEMO_ARRIVE_MS="${ARRIVE_MS:-0}" \
    exec ./talvaron "$@" >>"$WORK/program.log" 2>&1) &
  PROGRAM_PID=$!
}
program_ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null; }
# The program's own visible top-level windows but its main window (a Qt balloon would be one).
own_windows() {
  local id
  for id in $(xdotool search --onlyvisible --maxdepth 1 --classname '^talvaron$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    ((WIDTH == MAIN_W && HEIGHT == MAIN_H)) || echo "$id ${WIDTH}x$HEIGHT"
  done
}

# The low-battery notice reached the daemon once, with the program's name and icon, and no window
# of the program showed it (no Qt balloon).
low_battery_case() {
  wait_for 15 notified "Mouse battery low: " || fail "no low-battery Notify reached the daemon" || return 1
  named_with_icon "$WAITED" || fail "the notice lacks the program's name or icon: $WAITED" || return 1
  sleep 1
  shot "$DESKTOP-notification"
  [[ "$(notified_count "Mouse battery low: ")" == 1 ]] || fail "the notice was sent more than once" || return 1
  [[ -z "$(own_windows)" ]] || fail "a window of the program showed: $(own_windows | tr '\n' ' ') (a Qt balloon?)"
}

# Where a tray shows the icon, the program never says that there is none (it would after 4 s).
case_no_notice_about_a_missing_tray() {
  local wait=$((PROGRAM_STARTED + 6 - SECONDS))
  ((wait > 0)) && sleep "$wait"
  [[ "$(notified_count "$NO_TRAY_TEXT")" == 0 ]] || fail "it said there is no notification area"
}

sni_property() {  # NAME: a property of the program's StatusNotifierItem
  local item service path
  item="$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems 2>/dev/null |
    sed -n 's/^ *string "\(.*\)"$/\1/p' | head -1)"
  [[ -n "$item" ]] || return 1
  service="${item%%/*}" path="/${item#*/}"
  dbus-send --session --print-reply --dest="$service" "$path" org.freedesktop.DBus.Properties.Get \
    string:org.kde.StatusNotifierItem "string:$1" 2>/dev/null | sed -n '2,$p' | tr -s ' \n' ' '
}

# The windows that are new since the list BEFORE (ids), front first.
new_windows() {
  visible_windows | awk -v before=" $1 " 'index(before, " " $1 " ") == 0 && $2 >= 0 && $3 >= 0 && $4 > 20 && $5 > 20 { print; found = 1 }
    END { exit !found }'
}
window_ids() { visible_windows | cut -d' ' -f1 | tr '\n' ' '; }

# open_icon_menu X Y: a right click on the program's icon in a tray there; MENU holds the window
# that opened ("id x y w h", front first).
open_icon_menu() {
  local before
  before="$(window_ids)"
  xdotool mousemove "$1" "$2" click 3
  wait_for 10 new_windows "$before" || return 1
  MENU="$(head -1 <<<"$WAITED")"
}
# choose_exit X Y WHERE: a click on Exit there in the menu (WHERE says whose menu) ends the
# program, with status 0.
choose_exit() {
  xdotool mousemove "$1" "$2" click 1
  wait_for 10 program_ended || fail "choosing Exit in $3 did not end the program" || return 1
  wait "$PROGRAM_PID"
  local status=$?
  ((status == 0)) || fail_later "the program ended with status $status"
}

# xfce4-panel with its notification area alone: it hosts StatusNotifierItems and draws their menus.
panel_config() {
  local dir="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  mkdir -p "$dir"
  cat >"$dir/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=640;y=16"/>
      <property name="length" type="uint" value="30"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
EOF
}
sni_host_registered() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:IsStatusNotifierHostRegistered 2>/dev/null |
    grep -q 'boolean true'
}
panel_window() {  # the panel's own window: "id x y w h"
  local id best="" area=0 x y w h
  for id in $(xdotool search --onlyvisible --classname '^xfce4-panel$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/\1=/p')"
    if ((WIDTH * HEIGHT > area)); then area=$((WIDTH * HEIGHT)); best="$id $X $Y $WIDTH $HEIGHT"; fi
  done
  [[ -n "$best" ]] && echo "$best"
}
# The middle of the program's icon in the panel: the dark pixels on the panel's light ground (its
# border lines are light too).
panel_icon_point() {
  local id x y w h bw bh bx by
  read -r id x y w h <<<"$(panel_window)" || return 1
  read -r bw bh bx by < <(screen | convert miff:- -crop "${w}x${h}+$x+$y" +repage -colorspace Gray -threshold 40% -trim \
    -format '%w %h %X %Y' info: 2>/dev/null)
  [[ -n "${bw:-}" ]] && ((bw > 4 && bw < w && bh > 4)) || return 1
  echo "$((x + ${bx#+} + bw / 2)) $((y + ${by#+} + bh / 2))"
}

# The exported menu's entry with that label: "enabled" true or false (Qt leaves the properties in
# name order, "enabled" before "label").
menu_entry_enabled() {
  local item service
  item="$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems 2>/dev/null |
    sed -n 's/^ *string "\(.*\)"$/\1/p' | head -1)"
  service="${item%%/*}"
  dbus-send --session --print-reply --dest="$service" /MenuBar com.canonical.dbusmenu.GetLayout int32:0 int32:-1 array:string: \
    2>/dev/null | awk -v label="$1" '
      /string "enabled"/ { getline; enabled = $NF }
      /string "label"/ { getline; sub(/^ *variant *string "/, ""); sub(/"$/, ""); if ($0 == label) { print enabled; found = 1; exit } }
      END { exit !found }'
}

case_xfce_item_names_its_menu() {
  wait_for 15 sni_property Menu || fail "the program's item did not register with the panel" || return 1
  [[ "$WAITED" == *"object path"* && "$WAITED" != *NO_DBUSMENU* ]] || fail "the item exports no menu: Menu is $WAITED" || return 1
  # Before the receiver arrives: the tooltip says so and "Control panel" cannot be chosen.
  [[ "$(sni_property ToolTip)" == *"Receiver not connected"* ]] || fail_later "the tooltip does not say that no receiver is connected"
  [[ "$(menu_entry_enabled "Control panel")" == false ]] || fail_later "'Control panel' is enabled without a receiver"
}

case_xfce_menu_follows_the_receiver() {
  wait_for 10 test "$(menu_entry_enabled "Control panel")" == true || fail "'Control panel' stayed disabled after the receiver arrived"
}

case_xfce_right_click_shows_the_menu_and_exit_ends() {
  wait_for 15 panel_icon_point || fail "no icon in the panel" || return 1
  local ix iy mx my mw mh
  read -r ix iy <<<"$WAITED"
  shot xfce-panel
  open_icon_menu "$ix" "$iy" || fail "a right click on the icon opened no menu" || return 1
  sleep 0.5
  shot xfce-menu
  shot_window xfce-menu-close "$MENU" 20
  [[ -z "$(own_windows)" ]] || fail_later "the program drew a menu of its own instead of the panel"
  grep -q 'member=GetLayout\|member=AboutToShow' "$WORK/bus.log" || fail_later "the panel did not read the program's menu"
  # "Exit" is the menu's last row.
  read -r _ mx my mw mh _ <<<"$MENU"
  choose_exit "$((mx + mw / 2))" "$((my + mh - 14))" "the panel's menu" || return 1
  grep -q '"clicked"' "$WORK/bus.log" || fail_later "no dbusmenu click event was seen"
}

desktop_xfce() {
  start_monitor
  start_dunst || return 1
  panel_config
  xfce4-panel --disable-wm-check >"$WORK/panel.log" 2>&1 &
  running+=($!)
  wait_for 20 sni_host_registered || { echo "xfce4-panel registered no StatusNotifierItem host" >&2; return 1; }
  ARRIVE_MS=5000 start_program Hide
  run_case "xfce4-panel: the item names its exported menu, 'Control panel' disabled without a receiver" case_xfce_item_names_its_menu
  run_case "xfce4-panel: the low-battery notice reaches dunst" low_battery_case
  run_case "xfce4-panel: 'Control panel' enabled once the receiver arrived" case_xfce_menu_follows_the_receiver
  run_case "xfce4-panel: no notice about a missing notification area" case_no_notice_about_a_missing_tray
  run_case "xfce4-panel: a right click shows the program's menu, Exit ends it" case_xfce_right_click_shows_the_menu_and_exit_ends
}

# trayer: an XEmbed tray. The icon is a window of the program inside the tray's; its menu is the
# program's own skinned one.
tray_icon_point() {
  local id
  id="$(xdotool search --onlyvisible --classname '^talvaron$' 2>/dev/null | while read -r w; do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Width: 2[0-9]$' && echo "$w"; done | head -1)"
  [[ -n "$id" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}

case_trayer_menu_is_the_programs_and_exit_ends() {
  wait_for 15 tray_icon_point || fail "the icon did not appear in trayer" || return 1
  local ix iy mx my mw mh
  read -r ix iy <<<"$WAITED"
  open_icon_menu "$ix" "$iy" || fail "a right click on the icon opened no menu" || return 1
  sleep 0.5
  shot trayer-menu
  frame_and_text "$MENU" 255 0 0 || fail_later "the menu lacks the program's red frame or its texts"
  # A screen reader reads the same menu: its entries with their captions (Down highlights the
  # first one, whose focus leads the reader to the menu).
  local read
  read="$(/usr/bin/python3 "$ROOT/tests/qt/e2e/atspi_read.py" "$PROGRAM_PID" menu Down 2>>"$WORK/atspi.err")" ||
    fail_later "the reader finds no tray menu: $(tail -2 "$WORK/atspi.err")"
  printf '%s\n' "$read" >"$WORK/atspi-tray-menu.txt"
  grep -qE $'^menu item\tExit\tenabled' <<<"$read" || fail_later "the reader does not read Exit in the tray menu: $(tr '\n\t' '| ' <<<"$read")"
  grep -qE $'^menu item\t[^\t]+\tenabled focused' <<<"$read" || fail_later "the reader's focus is on no entry after Down: $(tr '\n\t' '| ' <<<"$read")"
  read -r _ mx my mw mh _ <<<"$MENU"
  choose_exit "$((mx + mw / 2))" "$((my + mh - 12))" "the menu"
}

desktop_trayer() {
  start_monitor
  start_dunst || return 1
  trayer --edge top --align right --widthtype pixel --width 120 --height 24 >"$WORK/trayer.log" 2>&1 &
  running+=($!)
  sleep 1
  # With its accessibility on, for the reader that reads the tray menu.
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_program Hide
  run_case "trayer: the low-battery notice reaches dunst, not a balloon" low_battery_case
  run_case "trayer: no notice about a missing notification area" case_no_notice_about_a_missing_tray
  run_case "trayer: a right click shows the program's menu, Exit ends it" case_trayer_menu_is_the_programs_and_exit_ends
}

# No notification area: the program says so once, a second start opens the window, and without
# the receiver it says that instead.
case_none_says_there_is_no_tray() {
  wait_for 10 notified "$NO_TRAY_TEXT" || fail "no notice that there is no notification area" || return 1
  named_with_icon "$WAITED" || fail "the notice lacks the program's name or icon: $WAITED" || return 1
  shot none-notice
}
case_none_second_start_without_the_receiver() {
  (cd "$PROG" && timeout 20 ./talvaron) || fail "the second copy did not end by itself" || return 1
  wait_for 10 notified "Receiver not connected" || fail "the second start without the receiver said nothing"
}
case_none_second_start_opens_the_window() {
  # Started with Hide, after the receiver's arrival (the battery notice came): the arrival opened
  # nothing, a second start does.
  main_window >/dev/null && fail "the window opened on the receiver's arrival although started with Hide" && return 1
  (cd "$PROG" && timeout 20 ./talvaron) || fail "the second copy did not end by itself" || return 1
  wait_for 10 main_window || fail "the second start did not open the window" || return 1
  sleep 0.5
  shot none-second-start
}

desktop_none() {
  start_monitor
  start_dunst || return 1
  ARRIVE_MS=8000 start_program Hide
  run_case "no tray: the notice that there is no notification area" case_none_says_there_is_no_tray
  run_case "no tray: a second start without the receiver says it is not connected" case_none_second_start_without_the_receiver
  run_case "no tray: the low-battery notice reaches dunst" low_battery_case
  run_case "no tray: a second start opens the window" case_none_second_start_opens_the_window
  [[ "$(notified_count "$NO_TRAY_TEXT")" == 1 ]] || run_case "no tray: the notice is given once" fail "given $(notified_count "$NO_TRAY_TEXT") times"
  (cd "$PROG" && timeout 20 ./talvaron Destroy)
}

# A receiver whose node only root may open (as on a system without the package's udev rule): the
# program says so in a box, and with the box open a later copy's Destroy ends it at once, by itself.
case_access_box_then_destroy() {
  (cd "$PROG" && TALVARON_DEBUG=1 exec ./talvaron >>"$WORK/program.log" 2>&1) &
  PROGRAM_PID=$!
  wait_for 20 window_named '^talvaron$' || fail "no message box about the receiver that cannot be opened" || return 1
  local box="$WAITED" start status
  sleep 0.5
  shot_window access-box "$box"
  start=$(date +%s%N)
  (cd "$PROG" && TALVARON_DEBUG=1 timeout 20 ./talvaron Destroy >"$WORK/destroy.log" 2>&1) || fail_later "the Destroy copy failed"
  wait_for 3 program_ended || fail "the running copy did not end within 2 s of Destroy, with the box open" || return 1
  wait "$PROGRAM_PID"
  status=$?
  e2e_log "the running copy ended $((($(date +%s%N) - start) / 1000000)) ms after Destroy started, status $status"
  ((status == 0)) || fail_later "the running copy ended with status $status (killed?)"
  grep -q 'WAIT_OBJECT_0' "$WORK/destroy.log" ||
    fail_later "the Destroy copy did not see the running copy end by itself: $(tr '\n' '|' <"$WORK/destroy.log")"
}
desktop_access() {
  run_case "no access to the receiver: the box open, Destroy ends the program within 2 s" case_access_box_then_destroy
}

if [[ "$MODE" == desktop ]]; then
  E2E_PASSED=0 E2E_FAILED=0 E2E_FAILURES=()
  PROG="$WORK/talvaron"
  trap stop_running EXIT
  "desktop_$DESKTOP" || run_case "$DESKTOP: the desktop's parts" fail "they did not start"
  stop_running
  echo "$E2E_PASSED $E2E_FAILED" >"$WORK/counts"
  exit 0
fi

# ---- one desktop: a display, a program folder and a session bus of its own

# The fake receiver that only root may open, in this mount namespace only: its sysfs identity and
# report descriptor on a /sys of its own, the node on a /dev of its own (as tests/deb does). Then
# the desktop runs as the user "nobody".
if [[ "$MODE" == no-access ]]; then
  set -e
  old_dev="$(mktemp -d)"
  mount --rbind /dev "$old_dev"
  mount -t tmpfs -o mode=755 none /dev
  for n in null zero urandom random; do touch "/dev/$n"; mount --bind "$old_dev/$n" "/dev/$n"; done
  mkdir -p /dev/shm && mount -t tmpfs -o mode=1777 none /dev/shm
  mount -t tmpfs -o mode=755 none /sys
  node=/sys/class/hidraw/hidraw7/device
  mkdir -p "$node"
  printf 'HID_ID=0003:0000%s:0000%s\nHID_NAME=Talvaron Receiver\n' "$VID" "$PID" >"$node/uevent"
  printf '%b' '\x06\xF2\xF1\x0A\xF2\xF1\xA1\x01\x85\x05\x09\x01\x15\x00\x26\xFF\x00\x75\x08\x95\x05\x81\x02' \
              '\x09\x02\x95\x06\x91\x02\xC0' >"$node/report_descriptor"
  install -m 600 /dev/null /dev/hidraw7
  set +e
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- env HOME="$DESKTOP_WORK" dbus-run-session -- "$SELF" --desktop access "$BUILD"
fi

total_passed=0 total_failed=0
run_desktop() {  # NAME
  local name="$1" work display_file xvfb
  work="$(mktemp -d /tmp/talvaron-desktop-parts.XXXXXX)"
  chmod 755 "$work"
  cp -r "$DIST" "$work/talvaron"
  mkdir -p "$work/config" "$work/runtime" "$work/cache"
  chmod 700 "$work/runtime"
  display_file="$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -s "$display_file" ]] && break; sleep 0.1; done
  local vars=(DISPLAY=":$(cat "$display_file")" DESKTOP_WORK="$work" XDG_CONFIG_HOME="$work/config"
              XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=xcb E2E_SHOTS="$E2E_SHOTS")
  if [[ "$name" == access ]]; then
    local vid pid
    vid="$(tr -d '\r' <"$DIST/config-set.ini" | sed -n 's/^VID=//p')" pid="$(tr -d '\r' <"$DIST/config-set.ini" | sed -n 's/^PID=//p')"
    chown -R nobody:nogroup "$work"
    mkdir -p "$E2E_SHOTS" && chmod 777 "$E2E_SHOTS"
    env "${vars[@]}" unshare -m --propagation private "$SELF" --no-access "$vid" "$pid" "$BUILD" 2>"$work/session.log"
  else
    env "${vars[@]}" dbus-run-session -- "$SELF" --desktop "$name" "$BUILD" 2>"$work/session.log"
  fi
  local passed=0 failed=1
  [[ -s "$work/counts" ]] && read -r passed failed <"$work/counts"
  total_passed=$((total_passed + passed)) total_failed=$((total_failed + failed))
  if ((failed)); then
    for f in session.log program.log destroy.log; do [[ -s "$work/$f" ]] && sed -e "s/^/[desktop-parts] $name $f: /" "$work/$f" | tail -20; done
  fi
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}

rm -rf "$E2E_SHOTS"
e2e_log "talvaron from $DIST with $(dpkg-query -W -f='xfce4-panel ${Version}, ' xfce4-panel)$(dpkg-query -W -f='trayer ${Version}, ' trayer)$(dpkg-query -W -f='dunst ${Version}' dunst)"
for desktop in ${DESKTOP_PARTS:-xfce trayer none access}; do run_desktop "$desktop"; done
echo "desktop-parts: $total_passed passed, $total_failed failed"
((total_failed == 0))
