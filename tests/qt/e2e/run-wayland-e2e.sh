#!/usr/bin/env bash
# End-to-end tests of the Linux program `talvaron` on a real Wayland compositor: a headless sway
# (wlroots' headless backend, software rendering), the program on Qt's Wayland platform with the
# emulated receiver, the pointer moved and clicked through a virtual pointer device
# (tests/qt/talvaron-wl-pointer), the screen read with grim, the windows with swaymsg, and what
# the program asked of the compositor read from its protocol log (WAYLAND_DEBUG=1).
#
#   tests/qt/e2e/run-wayland-e2e.sh [BUILD_DIR]      (default build/native)
#
# sway does not run as root: run as root, the test runs it as the system user talvaron-wl (made
# here when missing); the program, the pointer and the tools stay the caller's and reach sway's
# socket by its path. Screenshots go to BUILD_DIR/wayland-e2e-shots (E2E_SHOTS overrides; those of
# the 200 % screen start with scale200-). Each run ends with "e2e: N passed, N failed"; the exit
# status is non-zero when a case failed. E2E_ONLY=REGEX runs only the cases it names; E2E_KEEP=1
# keeps the logs.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
source "$ROOT/scripts/common.sh"

BUILD="$(cd "${1:-$ROOT/build/native}" && pwd)" || exit 2
DIST="$BUILD/dist"
POINTER="$BUILD/tests/qt/talvaron-wl-pointer"
require_files "build the targets talvaron, talvaron-wl-pointer and dist first" "$DIST/talvaron" "$POINTER"
require_tools sway swaymsg grim jq convert dbus-run-session setpriv

# Each run inside a private session bus with a compositor of its own: every case on a screen at
# 100 %, then the window, its corners and Btn5's menu on a screen at 200 % (sway's output scale:
# the program draws for twice the pixels, in the same surface coordinates).
E2E_SHOTS="${E2E_SHOTS:-$BUILD/wayland-e2e-shots}"
if [[ -z "${TALVARON_E2E_INSIDE:-}" ]]; then
  rm -rf "$E2E_SHOTS"
  export E2E_SHOTS TALVARON_E2E_INSIDE=1
  rc=0
  WL_SCALE=1 dbus-run-session -- "$0" "$BUILD" || rc=1
  WL_SCALE=2 E2E_SHOT_PREFIX=scale200- E2E_ONLY="${E2E_ONLY:-^(the main window shows|the window.s cut corners|Btn5|a click outside|.Destroy)}" \
    dbus-run-session -- "$0" "$BUILD" || rc=1
  exit $rc
fi

SCALE="${WL_SCALE:-1}"
SCREEN_W=1280 SCREEN_H=800  # in the surface coordinates (logical pixels)
BACKGROUND="32 96 160"  # the desktop's colour (#2060a0)
E2E_WORK="$(mktemp -d /tmp/talvaron-wayland-e2e.XXXXXX)"
E2E_SKINS="$DIST/skins"
source "$ROOT/tests/e2e/lib.sh"
e2e_log() { printf '[wayland-e2e] %s\n' "$*"; }
# The screen as the compositor shows it, one pixel per logical pixel for the checks (every SCALE-th
# pixel: no blending of neighbours), in its own pixels for the screenshots.
screen() { grim -t ppm - 2>/dev/null | convert ppm:- -sample $((100 / SCALE))% miff:- 2>/dev/null; }
shot() {
  mkdir -p "$E2E_SHOTS"
  grim "$E2E_SHOTS/${E2E_SHOT_PREFIX:-}$1.png" 2>/dev/null
}

running_pids=()
cleanup() {
  local p
  for p in "${running_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${running_pids[@]}"; do wait "$p" 2>/dev/null; done
  # E2E_KEEP=1 keeps the logs (the program's protocol log among them).
  if [[ -n "${E2E_KEEP:-}" ]]; then echo "e2e: logs kept in $E2E_WORK" >&2; else rm -rf "$E2E_WORK"; fi
}
trap cleanup EXIT
# Ended from outside (a timeout, Ctrl-C): the compositor and the program end with the run.
trap 'exit 130' INT TERM HUP

# What the test starts in the background keeps none of the caller's open files: a lock the caller
# holds (the landing lock of a worktree, say) would otherwise stay held while any of them lives.
drop_inherited_fds() {
  local fd
  for fd in /proc/$BASHPID/fd/*; do
    fd="${fd##*/}"
    ((fd > 2)) && eval "exec $fd>&-" 2>/dev/null
  done
  return 0
}

# ---- the compositor

SWAY_USER=""
if (($(id -u) == 0)); then
  SWAY_USER=talvaron-wl
  # (Another run may make it at the same moment.)
  id "$SWAY_USER" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$SWAY_USER" 2>/dev/null ||
    id "$SWAY_USER" >/dev/null 2>&1 || { echo "e2e: cannot make the user $SWAY_USER for sway" >&2; exit 2; }
fi
SWAY_RUNTIME="$E2E_WORK/sway-runtime"
mkdir -p "$SWAY_RUNTIME"
chmod 755 "$E2E_WORK"
chmod 700 "$SWAY_RUNTIME"
[[ -n "$SWAY_USER" ]] && chown "$SWAY_USER" "$SWAY_RUNTIME"
cat >"$E2E_WORK/sway.config" <<EOF
xwayland disable
output HEADLESS-1 resolution $((SCREEN_W * SCALE))x$((SCREEN_H * SCALE)) scale $SCALE position 0 0 bg #2060a0 solid_color
EOF
chmod 644 "$E2E_WORK/sway.config"
# setpriv changes the user and runs the command in its own process (runuser would stay as its
# parent and not pass the end of the run on): the pid kept is sway's own.
as_sway_user() {
  if [[ -n "$SWAY_USER" ]]; then
    exec setpriv --reuid="$(id -u "$SWAY_USER")" --regid="$(id -g "$SWAY_USER")" --init-groups "$@"
  else
    exec "$@"
  fi
}
(drop_inherited_fds; as_sway_user env -i PATH="$PATH" HOME="$SWAY_RUNTIME" XDG_RUNTIME_DIR="$SWAY_RUNTIME" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$E2E_WORK/sway.config" >"$E2E_WORK/sway.log" 2>&1) &
SWAY_PID=$!
running_pids+=($SWAY_PID)
sway_socket() { compgen -G "$SWAY_RUNTIME/sway-ipc.*.sock" | head -1; }
wait_for 15 sway_socket || { echo "e2e: sway did not start: $(tail -5 "$E2E_WORK/sway.log")" >&2; exit 2; }
export SWAYSOCK="$WAITED" WAYLAND_DISPLAY="$SWAY_RUNTIME/wayland-1"
wait_for 10 test -S "$WAYLAND_DISPLAY" || { echo "e2e: sway made no Wayland socket" >&2; exit 2; }
# The program's own runtime folder, apart from the compositor's.
export XDG_RUNTIME_DIR="$E2E_WORK/runtime" XDG_CONFIG_HOME="$E2E_WORK/config"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
wait_for 10 grim -t ppm /dev/null || { echo "e2e: grim cannot read sway's screen" >&2; exit 2; }

# ---- the pointer: one virtual pointer device for the whole run (the seat has no other)

mkfifo "$E2E_WORK/pointer.in"
(drop_inherited_fds; exec "$POINTER" "${SCREEN_W}x$SCREEN_H" <"$E2E_WORK/pointer.in" >"$E2E_WORK/pointer.out" 2>&1) &
running_pids+=($!)
exec 7>"$E2E_WORK/pointer.in"
pointer_lines=0
pointer() {  # ACTION: one line to the pointer, done when it says so
  echo "$*" >&7
  pointer_lines=$((pointer_lines + 1))
  answered() { (($(grep -c '^\(ok\|error\) ' "$E2E_WORK/pointer.out") >= pointer_lines)); }
  wait_for 10 answered || { echo "e2e: the pointer did not answer '$*': $(tail -2 "$E2E_WORK/pointer.out")" >&2; return 1; }
  tail -1 "$E2E_WORK/pointer.out" | grep -q '^ok ' || { echo "e2e: the pointer refused '$*'" >&2; return 1; }
}
# A plain click: there, a moment's rest, then the button down and up together.
click_at() {  # X Y [right]
  pointer move "$1" "$2" && sleep 0.15 && pointer click "${3:-left}" && sleep 0.3
}

# ---- the program

PROG="$E2E_WORK/talvaron"
cp -r "$DIST" "$PROG"
PROTOCOL="$E2E_WORK/protocol.log"
PROGRAM_PID=""
(drop_inherited_fds; cd "$PROG" && QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=1000 \
  exec ./talvaron >"$PROTOCOL" 2>&1) &
PROGRAM_PID=$!
running_pids+=($PROGRAM_PID)

# The program's visible windows as sway places them: "x y w h title" per line (the content, inside
# any border sway draws).
sway_windows() {
  swaymsg -t get_tree -r 2>/dev/null | jq -r '.. | objects | select(.app_id? == "talvaron" and .visible == true)
    | "\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height) \(.name)"'
}
window_of_size() {  # W H
  sway_windows | awk -v w="$1" -v h="$2" '$3 == w && $4 == h { print; found = 1; exit } END { exit !found }'
}
main_window() { window_of_size "$MAIN_W" "$MAIN_H"; }
# protocol_count PATTERN: how many lines of the program's protocol log match.
protocol_count() { grep -cE -- "$1" "$PROTOCOL"; }
# How many toplevels the program has made children of the main window (a dialog is one).
children_of_main() { protocol_count "-> xdg_toplevel@[0-9]+\.set_parent\($MAIN_TOPLEVEL\)"; }
# Clicks on skin items, as lib.sh's click_item and page_click, in sway's window lines ("x y w h
# title", where lib.sh's have an id first): window_click WINDOW INI ITEM, and page_click INI ITEM
# on the button page of the main window where it now is (MAIN_X, MAIN_Y).
window_click() { OFFSET_X=0 OFFSET_Y=0 click_item "sway $1" "${@:2}"; }
page_click() { OFFSET_X=$PAGE_X OFFSET_Y=$PAGE_Y click_item "sway $MAIN_X $MAIN_Y" "$@"; }
# The xdg_surface and xdg_toplevel of the main window: the toplevel titled as sway shows it.
main_surfaces() {
  local title toplevel surface
  read -r _ _ _ _ title <<<"$MAIN"
  toplevel="$(grep -F "set_title(\"$title\")" "$PROTOCOL" | sed -n 's/.*-> \(xdg_toplevel@[0-9]*\)\.set_title.*/\1/p' | head -1)"
  [[ -n "$toplevel" ]] || return 1
  surface="$(grep -F "get_toplevel(new id $toplevel)" "$PROTOCOL" | sed -n 's/.*-> \(xdg_surface@[0-9]*\)\.get_toplevel.*/\1/p' | head -1)"
  [[ -n "$surface" ]] && echo "$surface $toplevel"
}

# ---- the cases

case_window_shows() {
  wait_for 20 main_window || fail "no ${MAIN_W}x$MAIN_H window of talvaron in sway: $(sway_windows | tr '\n' '|')" || return 1
  MAIN="$WAITED"
  read -r MAIN_X MAIN_Y _ _ _ <<<"$MAIN"
  read -r MAIN_SURFACE MAIN_TOPLEVEL <<<"$(main_surfaces)"
  [[ -n "${MAIN_TOPLEVEL:-}" ]] || fail "the protocol log shows no toplevel for the main window" || return 1
  sleep 1
  shot wayland-main-window
}

# The skin's mask cuts the window's top-left and bottom-right corners: there the desktop shows
# through, inside the window's rectangle, while the window's own pixels are drawn.
case_corners_show_the_desktop() {
  local at
  for at in "1 1" "$((MAIN_W - 2)) $((MAIN_H - 2))"; do
    read -r dx dy <<<"$at"
    [[ "$(pixel $((MAIN_X + dx)) $((MAIN_Y + dy)))" == "$BACKGROUND" ]] ||
      fail_later "the corner pixel ($dx, $dy) of the window is $(pixel $((MAIN_X + dx)) $((MAIN_Y + dy))), not the desktop's $BACKGROUND"
  done
  [[ "$(pixel $((MAIN_X + MAIN_W / 2)) $((MAIN_Y + MAIN_H / 2)))" != "$BACKGROUND" ]] ||
    fail_later "the middle of the window shows the desktop"
}

# The popup the program made last: "popup surface parent x y w h" (x y relative to the parent's
# surface, as the compositor placed it).
last_popup() {
  local line popup surface parent conf
  line="$(grep -E -- '-> xdg_surface@[0-9]+\.get_popup\(' "$PROTOCOL" | tail -1)"
  [[ -n "$line" ]] || return 1
  surface="$(sed -n 's/.*-> \(xdg_surface@[0-9]*\)\.get_popup.*/\1/p' <<<"$line")"
  popup="$(sed -n 's/.*get_popup(new id \(xdg_popup@[0-9]*\), \(xdg_surface@[0-9]*\),.*/\1/p' <<<"$line")"
  parent="$(sed -n 's/.*get_popup(new id \(xdg_popup@[0-9]*\), \(xdg_surface@[0-9]*\),.*/\2/p' <<<"$line")"
  conf="$(grep -F "$popup.configure(" "$PROTOCOL" | tail -1 | sed -n 's/.*configure(\(-\?[0-9]*\), \(-\?[0-9]*\), \([0-9]*\), \([0-9]*\)).*/\1 \2 \3 \4/p')"
  [[ -n "$conf" ]] && echo "$popup $surface $parent $conf"
}
popups_made() { protocol_count '-> xdg_surface@[0-9]+\.get_popup\('; }
popup_gone() { grep -qF -- "-> $1.destroy()" "$PROTOCOL"; }

# A click on Btn5 of the button page opens its menu beside the item: an xdg_popup whose parent is
# the main window's surface, one pixel right of the item and one below its top.
BTN5_X=0 BTN5_Y=0 POPUP=""
open_btn5_menu() {
  local before x y w h
  before="$(popups_made)"
  read -r x y w h <<<"$(item_rect skin_button_control.ini Btn5)"
  BTN5_X=$((PAGE_X + x + w)) BTN5_Y=$((PAGE_Y + y))
  page_click skin_button_control.ini Btn5 || return 1
  new_popup() { (($(popups_made) > before)) && last_popup; }
  wait_for 10 new_popup || return 1
  POPUP="$WAITED"
}
case_btn5_menu_is_a_popup_of_the_window() {
  open_btn5_menu || fail "a click on Btn5 made no xdg_popup: $(grep -E 'xdg_toplevel@[0-9]+\.set_title' "$PROTOCOL" | tail -3 | tr '\n' '|')" || return 1
  local popup surface parent px py pw ph
  read -r popup surface parent px py pw ph <<<"$POPUP"
  [[ "$parent" == "$MAIN_SURFACE" ]] || fail_later "the menu's parent is $parent, not the main window's $MAIN_SURFACE"
  ((px == BTN5_X + 1 && py == BTN5_Y + 1)) ||
    fail_later "the menu lies at ($px, $py) of the window, not beside Btn5 at ($((BTN5_X + 1)), $((BTN5_Y + 1)))"
  ((pw > 100 && ph > 100)) || fail_later "the menu is only ${pw}x$ph"
  sleep 0.5
  shot wayland-btn5-menu
  # What the screen shows there is the menu: its red frame, its entries' light text.
  frame_and_text "x $((MAIN_X + px)) $((MAIN_Y + py)) $pw $ph" 255 0 0 || fail_later "the menu shows no frame and entries on the screen"
}

# Resting the pointer on a submenu's entry opens the submenu beside it, inside the same popup.
case_submenu_opens_beside_its_entry() {
  local popup px py pw ph row_h
  read -r popup _ _ px py pw ph <<<"$POPUP"
  MENU="menu $((MAIN_X + px)) $((MAIN_Y + py)) $pw $ph" MENU_ROWS="$(menu_rows_of_button 5)"
  local before
  before="$(picture_id "x $((MAIN_X + px + pw)) $((MAIN_Y + py)) 150 $ph")"
  read -r x y <<<"$(menu_row_point $MENU_ROW_Editor)"
  pointer move "$x" "$y" || return 1
  sleep 1
  shot wayland-submenu
  [[ "$(picture_id "x $((MAIN_X + px + pw)) $((MAIN_Y + py)) 150 $ph")" != "$before" ]] ||
    fail "nothing showed beside the menu when the pointer rested on its Edit entry"
}

# A click on the window outside the menu closes it (and only closes it); so does a click on the
# desktop, which the compositor tells the program (popup_done).
case_click_outside_closes_the_menu() {
  local popup
  read -r popup _ <<<"$POPUP"
  # The empty strip between the title and the page tabs.
  click_at $((MAIN_X + MAIN_W / 2)) $((MAIN_Y + 60)) || return 1
  wait_for 10 popup_gone "$popup" || fail "a click on the window beside the menu did not close it" || return 1
  sleep 0.5
  shot wayland-menu-closed
  open_btn5_menu || fail "Btn5 opened no menu the second time" || return 1
  read -r popup _ <<<"$POPUP"
  click_at 40 $((SCREEN_H - 40)) || return 1
  wait_for 10 popup_gone "$popup" || fail "a click on the desktop did not close the menu" || return 1
  grep -qF "$popup.popup_done()" "$PROTOCOL" || fail_later "the compositor sent no popup_done for the menu"
}

# A press on the bare surface and a move drag the window: the program hands the move to the
# compositor at the pointer's first step, and from there the window follows the pointer.
case_window_dragged_by_its_surface() {
  local sx=$((MAIN_X + MAIN_W / 2)) sy=$((MAIN_Y + 60)) x y i
  pointer move "$sx" "$sy" && sleep 0.15 && pointer press && sleep 0.2 || return 1
  pointer move $((sx - 4)) $((sy - 2)) && sleep 0.2 || return 1
  for i in 1 2 3 4 5 6 7 8; do pointer move $((sx - 4 - 12 * i)) $((sy - 2 - 6 * i)) && sleep 0.03; done
  sleep 0.2
  pointer release || return 1
  sleep 0.5
  local old_x=$MAIN_X old_y=$MAIN_Y
  MAIN="$(main_window)"
  read -r MAIN_X MAIN_Y _ <<<"$MAIN"
  grep -qE -- "-> $MAIN_TOPLEVEL\.move\(" "$PROTOCOL" || fail "the program did not ask the compositor to move the window" || return 1
  ((MAIN_X == old_x - 96 && MAIN_Y == old_y - 48)) ||
    fail "the window went from ($old_x, $old_y) to ($MAIN_X, $MAIN_Y), not by the pointer's (-96, -48) after its first step" || return 1
  shot wayland-dragged
  # The window takes clicks where it now is.
  open_btn5_menu || fail "after the drag Btn5 opened no menu" || return 1
  local popup
  read -r popup _ <<<"$POPUP"
  pointer move 40 $((SCREEN_H - 40)) && pointer click || return 1
  wait_for 10 popup_gone "$popup" || fail "the menu opened after the drag did not close"
}

# dialog_is_transient_and_closes WHAT INI CLOSE SHOT BEFORE: the window of the skin INI (WHAT names
# it) that the step before opened shows, its toplevel has been made a child of the main window
# since there were BEFORE such children, the screenshot SHOT, and its item CLOSE closes it.
dialog_is_transient_and_closes() {
  local what="$1" ini="$2" close="$3" shot_name="$4" before="$5" w h win
  read -r w h <<<"$(skin_size "$ini")"
  wait_for 10 window_of_size "$w" "$h" || fail "no $what opened" || return 1
  win="$WAITED"
  (($(children_of_main) > before)) || fail_later "the $what's toplevel has not the main window as its parent"
  sleep 0.5
  shot "$shot_name"
  window_click "$win" "$ini" "$close" || return 1
  wait_gone 10 window_of_size "$w" "$h" || fail "$close did not close the $what"
}

# A choice in a menu: "Combo Key" of Btn3's menu opens the key-combination window, which is a child
# of the main window for the compositor; its Cancel closes it.
case_menu_choice_opens_a_transient_setup_window() {
  local before px py pw ph
  before="$(popups_made)"
  page_click skin_button_control.ini Btn3 || return 1
  new_popup() { (($(popups_made) > before)) && last_popup; }
  wait_for 10 new_popup || fail "a click on Btn3 made no xdg_popup" || return 1
  read -r _ _ _ px py pw ph <<<"$WAITED"
  MENU="menu $((MAIN_X + px)) $((MAIN_Y + py)) $pw $ph" MENU_ROWS="$(menu_rows_of_button 3)"
  before="$(children_of_main)"
  choose_menu_row $MENU_ROW_HotKey
  dialog_is_transient_and_closes "key-combination window" skin_combo.ini BUTTON_CANCEL wayland-setup-combination "$before"
}

# The message box is transient for the main window (the compositor keeps it above it): Btn1, the
# only button that clicks, cannot be reassigned, and the box says so.
case_message_box_is_transient() {
  local before
  # Counted from here: the key-combination window of the case before is such a child too.
  before="$(children_of_main)"
  page_click skin_button_control.ini Btn1 || return 1
  dialog_is_transient_and_closes "message box" skin_message_hint.ini BUTTON_OK1 wayland-message-box "$before"
}

# The close button hides the window to the tray; a second start of the program shows it again.
case_second_start_shows_the_window() {
  window_click "$MAIN_X $MAIN_Y" $MAIN_INI BUTTON_EXIT || return 1
  wait_gone 10 main_window || fail "the close button did not hide the window" || return 1
  (cd "$PROG" && timeout 20 ./talvaron) || fail "the second copy did not end by itself" || return 1
  wait_for 10 main_window || fail "the second start did not show the window again" || return 1
  MAIN="$WAITED"
  read -r MAIN_X MAIN_Y _ <<<"$MAIN"
}

# The second copy is started as from a Wayland session's menu (no QT_QPA_PLATFORM): it is a
# Wayland client of its own accord.
case_destroy_ends_the_program() {
  (cd "$PROG" && unset QT_QPA_PLATFORM DISPLAY && WAYLAND_DEBUG=1 timeout 20 ./talvaron Destroy >"$E2E_WORK/destroy.log" 2>&1) ||
    fail "the Destroy copy did not end" || return 1
  grep -q 'wl_display@1\.get_registry' "$E2E_WORK/destroy.log" || fail_later "the copy started without QT_QPA_PLATFORM did not connect to the compositor"
  process_alive() { kill -0 "$1" 2>/dev/null; }
  wait_gone 10 process_alive "$PROGRAM_PID" || fail "the program did not end"
}

e2e_log "talvaron from $DIST on sway $(sway --version 2>/dev/null | awk '{print $3}') (headless, screen at $((SCALE * 100)) %), Qt's Wayland platform"
run_case "the main window shows" case_window_shows
program_cases=(
  "the window's cut corners show the desktop" case_corners_show_the_desktop
  "Btn5's menu is an xdg_popup of the main window beside the item" case_btn5_menu_is_a_popup_of_the_window
  "a submenu opens beside its entry" case_submenu_opens_beside_its_entry
  "a click outside the menu closes it" case_click_outside_closes_the_menu
  "the window is dragged by its surface through the compositor" case_window_dragged_by_its_surface
  "a menu choice opens the key-combination window, transient for the main window" case_menu_choice_opens_a_transient_setup_window
  "the message box is transient for the main window" case_message_box_is_transient
  "a second start shows the hidden window again" case_second_start_shows_the_window
  "'Destroy' ends the program" case_destroy_ends_the_program
)
run_program_cases "${program_cases[@]}"

((E2E_FAILED)) && e2e_log "failed: $(printf '%s; ' "${E2E_FAILURES[@]}")"
echo "e2e: $E2E_PASSED passed, $E2E_FAILED failed"
((E2E_FAILED == 0))
