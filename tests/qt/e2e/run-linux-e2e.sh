#!/usr/bin/env bash
# End-to-end tests of the Linux program `talvaron` on a virtual X display (Xvfb, Qt's xcb
# platform) in a private D-Bus session with a StatusNotifierWatcher of the test's own, with the
# emulated receiver (TALVARON_DEMO=1), driven from outside like a user with xdotool and
# photographed.
#
#   tests/qt/e2e/run-linux-e2e.sh [BUILD_DIR]      (default build/native)
#
# Needs the build's dist/ (talvaron, talvaronctl) and tests/qt/sni-watcher. Screenshots go to
# BUILD_DIR/linux-e2e-shots (E2E_SHOTS overrides). Ends with "e2e: N passed, N failed"; the exit
# status is non-zero when a case failed.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
source "$ROOT/scripts/common.sh"

BUILD="$(cd "${1:-$ROOT/build/native}" && pwd)" || exit 2
DIST="$BUILD/dist"
WATCHER="$BUILD/tests/qt/sni-watcher"
require_files "build the targets talvaron, sni-watcher and dist first" "$DIST/talvaron" "$DIST/talvaronctl" "$WATCHER"
require_tools Xvfb xdotool xwininfo import convert dbus-run-session dbus-send

# start_display SIZE: a virtual X display of that size (WxH) on a free number; sets display and
# xvfb (its process).
start_display() {
  local n
  display=""
  for n in $(seq 70 99); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    display=":$n"; break
  done
  [[ -n "$display" ]] || { echo "e2e: no free X display number" >&2; return 1; }
  Xvfb "$display" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "e2e: Xvfb did not start on $display" >&2
  return 1
}

# The whole run inside a private session bus; the display is started here once.
if [[ -z "${TALVARON_E2E_INSIDE:-}" ]]; then
  start_display 1280x1024 || exit 2
  TALVARON_E2E_INSIDE=1 DISPLAY="$display" dbus-run-session -- "$0" "$BUILD"
  rc=$?
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  exit $rc
fi

export QT_QPA_PLATFORM=xcb
E2E_WORK="$(mktemp -d /tmp/talvaron-linux-e2e.XXXXXX)"
E2E_SHOTS="${E2E_SHOTS:-$BUILD/linux-e2e-shots}"
E2E_SKINS="$DIST/skins"
rm -rf "$E2E_SHOTS"
source "$ROOT/tests/e2e/lib.sh"
e2e_log() { printf '[linux-e2e] %s\n' "$*"; }

running_pids=()
cleanup() {
  local p
  for p in "${running_pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$E2E_WORK"
}
trap cleanup EXIT

# The program's folder: a copy of the build's (writable, so it keeps its settings there); the
# user's folders and runtime folder are the test's own.
PROG="$E2E_WORK/talvaron"
cp -r "$DIST" "$PROG"
export XDG_CONFIG_HOME="$E2E_WORK/config" XDG_RUNTIME_DIR="$E2E_WORK/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
FRAMES="$E2E_WORK/frames.log"
ARRIVE_MS=3000

process_alive() { kill -0 "$1" 2>/dev/null; }
window_line_exists() { visible_windows | awk -v id="${1%% *}" '$1 == id { found = 1 } END { exit !found }'; }

# Each window is photographed and looked at on the screen, where it opened (over the main window
# for the message box, the menu, the setup windows and the dialogs).
window_shot() { shot_window "$1" "$2"; }  # NAME WINDOW_LINE
window_painted() { painted "$1"; }         # WINDOW_LINE

# ---- the watcher and the program

"$WATCHER" >"$E2E_WORK/watcher.out" 2>&1 &
running_pids+=($!)
wait_for 10 grep -q '^watching' "$E2E_WORK/watcher.out" || { echo "e2e: the StatusNotifierWatcher did not start" >&2; exit 2; }

PROGRAM_PID=""
start_program() {
  # Qt's accessibility bridge is on as a screen reader's desktop asks for it.
  (cd "$PROG" && TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=$ARRIVE_MS TALVARON_DEMO_LOG="$FRAMES" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec ./talvaron "$@" >>"$E2E_WORK/program.log" 2>&1) &
  PROGRAM_PID=$!
  running_pids+=($PROGRAM_PID)
}
item_of_program() {
  local item
  item="$(sed -n 's/^registered \([^ ]*\) \([^ ]*\)$/\1 \2/p' "$E2E_WORK/watcher.out" | tail -1)"
  [[ -n "$item" ]] && echo "$item"
}

# ---- the cases

case_start_to_tray() {
  start_program
  wait_for 15 item_of_program || fail "the tray icon did not register with the StatusNotifierWatcher" || return 1
  SNI="$WAITED"
  # Until the receiver arrives the program shows nothing but its tray icon.
  main_window >/dev/null && fail "a window showed before the receiver arrived"
  return 0
}

case_window_shows_on_arrival() {
  wait_for 15 main_window || fail "the main window did not open when the receiver arrived" || return 1
  sleep 1
  window_shot main-window "$(main_window)"
  window_painted "$(main_window)" || fail "the main window shows one flat colour"
  shows_skin "$(main_window)" $MAIN_INI skin_button_control.ini || fail "the main window does not show its skin and button page"
}

sni_call() {  # METHOD: calls the tray item as the panel does on a click
  local service path
  read -r service path <<<"$SNI"
  dbus-send --session --type=method_call --dest="$service" "$path" "org.kde.StatusNotifierItem.$1" int32:0 int32:0
}

case_tray_click_opens_the_window() {
  main_click BUTTON_EXIT
  wait_gone 10 main_window || fail "the close button did not hide the window" || return 1
  sni_call Activate || fail "the tray item did not take Activate" || return 1
  wait_for 10 main_window || fail "Activate did not open the window" || return 1
}

# (Minimising needs a window manager, which the bare Xvfb has not: the window goes to the tray.)
case_second_start_brings_it_to_front() {
  main_click BUTTON_EXIT
  wait_gone 10 main_window || fail "the close button did not hide the window" || return 1
  local first=$PROGRAM_PID
  (cd "$PROG" && timeout 20 ./talvaron) || fail "the second copy did not end by itself" || return 1
  PROGRAM_PID=$first
  wait_for 10 main_window || fail "the second start did not bring the window back" || return 1
}

# With the factory profile Btn1 is the only button that clicks: it cannot be reassigned, and the
# program's message box says so, over the main window.
case_message_box() {
  main_click "Button Page"
  page_click skin_button_control.ini Btn1
  wait_for 10 window_sized "$HINT_W" "$HINT_H" || fail "no message box after a click on Btn1" || return 1
  local box="$WAITED"
  sleep 0.5
  window_shot message-box "$box"
  window_painted "$box" || fail_later "the message box shows one flat colour"
  shows_skin "$box" skin_message_hint.ini || fail_later "the message box does not show its skin's picture"
  OFFSET_X=0 OFFSET_Y=0 click_item "$box" skin_message_hint.ini BUTTON_OK1
  wait_gone 10 window_sized "$HINT_W" "$HINT_H" || fail "OK did not close the message box"
}

case_skinned_menu() {
  open_button_menu 2 || fail "no menu opened on Btn2" || return 1
  sleep 0.5
  window_shot menu "$MENU"
  window_painted "$MENU" || fail_later "the menu shows one flat colour"
  frame_and_text "$MENU" 255 0 0 || fail_later "the menu lacks its red frame or its item texts"
}

# The menu opened by the case before: "Left click" for button 2; Apply then writes the profile,
# and what the receiver took must be what talvaronctl prints for the saved profile.
case_button_reassigned_and_applied() {
  choose_menu_row $MENU_ROW_MouseBtnLeft
  wait_gone 10 window_line_exists "$MENU" || fail "the menu stayed open after the choice" || return 1
  # The write is done when the receiver has taken nothing new for two seconds.
  apply_frames "$E2E_WORK/applied.txt" || fail "Apply sent no frame to the receiver" || return 1
  [[ -f "$PROG/config/Default1.pro" ]] || fail "Apply saved no config/Default1.pro" || return 1
  "$PROG/talvaronctl" profile frames "$PROG/config/Default1.pro" >"$E2E_WORK/expected.txt"
  diff -u "$E2E_WORK/expected.txt" "$E2E_WORK/applied.txt" >"$E2E_WORK/frames.diff" ||
    fail "the frames Apply wrote differ from talvaronctl profile frames: $(head -20 "$E2E_WORK/frames.diff" | tr '\n' '|')" || return 1
  "$PROG/talvaronctl" profile show "$PROG/config/Default1.pro" | grep -qx 'Btn2: Click' ||
    fail "the saved profile does not show button 2 as Click"
}

# open_setup_window ROW W H SHOT WHAT: chooses ROW of button 3's menu, waits for the W x H window
# it opens (in SETUP_WIN) and photographs it as SHOT.
open_setup_window() {
  open_button_menu 3 || fail "no menu opened on Btn3" || return 1
  choose_menu_row "$1"
  wait_for 10 window_sized "$2" "$3" || fail "$5 did not open" || return 1
  SETUP_WIN="$WAITED"
  sleep 0.5
  window_shot "$4" "$SETUP_WIN"
  window_painted "$SETUP_WIN" || fail_later "$5 shows one flat colour"
}

case_setup_window_combination() {
  open_setup_window $MENU_ROW_HotKey "$COMBO_W" "$COMBO_H" setup-combination "the key-combination window" || return 1
  OFFSET_X=0 OFFSET_Y=0 click_item "$SETUP_WIN" skin_combo.ini BUTTON_CANCEL
  wait_gone 10 window_sized "$COMBO_W" "$COMBO_H" || fail "Cancel did not close the key-combination window"
}

# Keys typed while the macro window has the focus are recorded (no global capture on Linux).
case_macro_recorded_in_the_focused_window() {
  open_setup_window $MENU_ROW_MacroManagement "$MACRO_W" "$MACRO_H" setup-macros "the macro window" || return 1
  record_macro "$SETUP_WIN" E2eBurst a b
  window_shot setup-macros-recorded "$SETUP_WIN"
  OFFSET_X=0 OFFSET_Y=0 click_item "$SETUP_WIN" skin_macro_manager.ini BUTTON_OK
  wait_gone 10 window_sized "$MACRO_W" "$MACRO_H" || fail "OK did not close the macro window" || return 1
  [[ -f "$PROG/config/macro.ruv" ]] || fail "OK wrote no config/macro.ruv" || return 1
  "$PROG/talvaronctl" macro show "$PROG/config/macro.ruv" >"$E2E_WORK/macros.txt"
  grep -Eq '"E2eBurst".*events 4: \+A -A \+B -B$' "$E2E_WORK/macros.txt" ||
    fail "the macro did not record the keys A and B typed into the window: $(tr '\n' '|' <"$E2E_WORK/macros.txt")"
}

# dialog_answered TITLE_REGEX SHOT KEYS...: the dialog now open (Qt's, titled TITLE_REGEX) is
# photographed as SHOT, then typed KEYS (xdotool key names) must close it, leaving the main window.
dialog_answered() {
  local title="$1" name="$2"; shift 2
  wait_for 10 window_named "$title" || fail "no dialog titled $title opened" || return 1
  sleep 0.5
  window_shot "$name" "$WAITED"
  window_painted "$WAITED" || fail_later "the dialog $title shows one flat colour"
  xdotool key --delay 50 "$@"
  wait_gone 10 window_named "$title" || fail "the dialog $title did not close on $*" || return 1
  main_window >/dev/null || fail "the main window went away" || return 1
  # The bare X server has no window manager to hand the focus back on a click: the program gives
  # it back to the main window itself when the dialog closes, and a press that reaches the window
  # before it is the active one is not a click (as on any desktop). A person sees the window become
  # active before clicking again; so does the next step.
  local main; main="$(main_window | cut -d' ' -f1)"
  focus_on_main() { [[ "$(printf '0x%x' "$(xdotool getwindowfocus 2>/dev/null)")" == "$main" ]]; }
  wait_for 10 focus_on_main || fail "the input focus did not come back to the main window after $title closed"
}

case_colour_dialog() {
  main_click "DPI Page"
  sleep 0.5
  window_shot main-dpi "$(main_window)"
  page_click skin_dpi_control.ini DPIColor2
  dialog_answered 'Colou?r' colour-dialog Escape || return 1
  page_click skin_dpi_control.ini DPIColor2
  dialog_answered 'Colou?r' colour-dialog-again Return
}

case_file_dialogs() {
  main_click Save
  wait_for 10 window_named '^Save' || fail "no save dialog after Save" || return 1
  xdotool type --delay 50 e2e-saved
  dialog_answered '^Save' save-dialog Return || return 1
  wait_for 10 test -f "$PROG/config/e2e-saved.pro" || fail "the save dialog's answer wrote no config/e2e-saved.pro" || return 1
  main_click Load
  wait_for 10 window_named '^Open' || fail "no open dialog after Load" || return 1
  xdotool type --delay 50 e2e-saved.pro
  dialog_answered '^Open' open-dialog Return
}

# The language box's menu lists English, Simplified Chinese, Traditional Chinese and Russian. A
# choice redraws the window in that language at once and is saved; English comes back the same way.
choose_language() {  # ROW VALUE
  local before
  before="$(visible_windows | cut -d' ' -f1)"
  main_click Language
  new_window() { visible_windows | awk -v before=" $(tr '\n' ' ' <<<"$before") " 'index(before, " " $1 " ") == 0 { print; found = 1; exit } END { exit !found }'; }
  wait_for 10 new_window || fail "the language box opened no menu" || return 1
  MENU="$WAITED" MENU_ROWS=4
  choose_menu_row "$1"
  WANTED_LANGUAGE="$2"
  language_saved() { grep -qx "Language=$WANTED_LANGUAGE" <(tr -d '\r' <"$PROG/config.ini"); }
  wait_for 10 language_saved || fail "choosing row $1 of the language menu did not save Language=$2"
}
# The window's picture below its title strip (whose battery gauge follows the emulated receiver's
# readings), with the pointer away from it (no control shows its hover look).
window_picture() { xdotool mousemove 1 1; sleep 0.3; picture_id "$1" 60; }
case_language_switching() {
  local english
  english="$(window_picture "$(main_window)")"
  choose_language 3 5 || return 1
  sleep 0.5
  window_shot main-russian "$(main_window)"
  [[ "$(window_picture "$(main_window)")" != "$english" ]] || fail_later "the window looks the same in Russian"
  choose_language 0 0 || return 1
  sleep 0.5
  [[ "$(window_picture "$(main_window)")" == "$english" ]] || fail_later "the window does not look as before after English was chosen again"
}

# A screen reader on the session's accessibility bus (at-spi2-core, read with pyatspi): the main
# window lists its controls with their roles and names, the focus it reports follows Tab, and a
# press on "Restore" through the reader opens the message box, whose buttons it reads as well.
ATSPI="$ROOT/tests/qt/e2e/atspi_read.py"
atspi() { /usr/bin/python3 "$ATSPI" "$PROGRAM_PID" "$@" 2>>"$E2E_WORK/atspi.err"; }
case_screen_reader() {
  main_click BUTTON_EXIT
  wait_gone 10 main_window || fail "the close button did not hide the window" || return 1
  sni_call Activate || fail "the tray item did not take Activate" || return 1
  wait_for 10 main_window || fail "Activate did not open the window" || return 1
  local tree
  tree="$(atspi tree)" || fail "the reader found no main window: $(tail -2 "$E2E_WORK/atspi.err")" || return 1
  printf '%s\n' "$tree" >"$E2E_WORK/atspi-tree.txt"
  local want
  for want in $'push button\tClose' $'push button\tMinimise' $'push button\tWebsite' $'page tab\tGENERAL' \
    $'page tab\tProfile1' $'push button\tMiddle Button' $'radio button\t125 Hz' $'check box\tEnhance Pointer Precision' \
    $'slider\tMouse Point Speed' $'spin button\tMouse Point Speed' $'label\tPOLLING RATE' $'progress bar\tBattery' \
    $'push button\tRestore' $'push button\tApply'; do
    grep -q "^$want"$'\t' <<<"$tree" || fail_later "the reader's tree has no '${want//$'\t'/ }': $(head -c 300 <<<"$tree" | tr '\n\t' '| ')"
  done
  grep -q $'^page tab\tGENERAL\t.*checked' <<<"$tree" || fail_later "the shown page's tab does not read as checked"
  # The focus, as the reader sees it, follows Tab.
  xdotool windowfocus --sync "$(main_window | cut -d' ' -f1)" 2>/dev/null
  xdotool key Tab; sleep 0.5
  [[ "$(atspi focused)" == "Website" ]] || fail_later "after Tab the reader sees the focus on '$(atspi focused)', not Website"
  xdotool key Tab; sleep 0.5
  [[ "$(atspi focused)" == "English" ]] || fail_later "after a second Tab the reader sees the focus on '$(atspi focused)', not the language"
  # A press through the reader on Restore asks first, in the message box.
  atspi press Restore || fail "the reader could not press Restore: $(tail -2 "$E2E_WORK/atspi.err")" || return 1
  wait_for 10 window_sized "$HINT_W" "$HINT_H" || fail "no message box after the reader pressed Restore" || return 1
  local box="$WAITED"
  box_read() { atspi windows | grep -v "^Talvaron Wireless Gaming Mouse: " | grep -q 'push button OK, push button Cancel'; }
  wait_for 10 box_read || fail_later "the reader does not read the message box's buttons: $(atspi windows | tr '\n' '|')"
  xdotool windowfocus --sync "${box%% *}" 2>/dev/null
  xdotool key Escape
  wait_gone 10 window_sized "$HINT_W" "$HINT_H" || fail "Esc did not close the message box"
}

# The skinned menus to the reader: a popup menu whose entries are read with their captions, their
# submenus (a button item's menu) and the check mark of the current choice (the language menu);
# the focus it reports follows the arrow keys, and choosing an entry through the reader works.
menu_line() {  # PATTERN: a line of the open menu as the reader reads it
  grep -qE "$1" <<<"$MENU_READ"
}
case_screen_reader_reads_the_menus() {
  open_button_menu 2 || fail "no menu opened on Btn2" || return 1
  # Down highlights the first entry: the reader hears its focus and finds the menu from it.
  MENU_READ="$(atspi menu Down)" || fail "the reader finds no open menu: $(tail -2 "$E2E_WORK/atspi.err")" || return 1
  printf '%s\n' "$MENU_READ" >"$E2E_WORK/atspi-button-menu.txt"
  local want
  for want in $'^popup menu\t' $'^menu item\tMacro Manager\tenabled focused' $'^menu item\tClick\tenabled$' \
    $'^menu item\tRight Click\t' $'^menu item\tEdit\tenabled' $'^  menu item\tCopy\tenabled$' \
    $'^  menu item\tVolume \\+\t' $'^menu item\tDisable\t'; do
    menu_line "$want" || fail_later "the reader does not read '$want' in the button menu: $(tr '\n\t' '| ' <<<"$MENU_READ" | head -c 400)"
  done
  xdotool key Escape
  wait_gone 10 window_line_exists "$MENU" || fail "Esc did not close the button menu" || return 1
  local before
  before="$(visible_windows | cut -d' ' -f1)"
  main_click Language
  new_window() { visible_windows | awk -v before=" $(tr '\n' ' ' <<<"$before") " 'index(before, " " $1 " ") == 0 { print; found = 1; exit } END { exit !found }'; }
  wait_for 10 new_window || fail "the language box opened no menu" || return 1
  MENU="$WAITED"
  # Read, then English chosen through the reader (the language stays, the menu closes).
  MENU_READ="$(atspi menu Down English)" || fail "the reader finds no open language menu or cannot choose English: $(tail -2 "$E2E_WORK/atspi.err")" || return 1
  printf '%s\n' "$MENU_READ" >"$E2E_WORK/atspi-language-menu.txt"
  menu_line $'^menu item\tEnglish\tchecked enabled' || fail_later "the reader does not read the check mark of English: $(tr '\n\t' '| ' <<<"$MENU_READ")"
  menu_line $'\t(Russian|Русский)\tenabled' || fail_later "the reader does not read Russian as an unchecked entry: $(tr '\n\t' '| ' <<<"$MENU_READ")"
  wait_gone 10 window_line_exists "$MENU" || fail "the menu stayed open after the reader chose an entry"
}

case_destroy_ends_the_running_copy() {
  (cd "$PROG" && timeout 20 ./talvaron Destroy) || fail "the Destroy copy did not end" || return 1
  wait_gone 10 process_alive "$PROGRAM_PID" || fail "the running copy did not end"
}

# Ends the copy a case started on a display of its own, then that display, and goes back to
# the leg's display.
end_on_own_display() {
  (cd "$PROG" && timeout 20 ./talvaron Destroy) || fail_later "the Destroy copy did not end"
  wait_gone 10 process_alive "$PROGRAM_PID" || fail_later "the scaled copy did not end"
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  export DISPLAY="$1"
}

# A screen at twice the scale (Qt's scale factor, as a desktop set to 200 % gives it), on a display
# of its own that holds the doubled window: the main window is drawn for the screen's pixels, twice
# its size in each direction, from the skin's pictures resampled for that scale.
window_about() {  # W H: the first visible window of that size, give or take a pixel
  visible_windows | awk -v w="$1" -v h="$2" '($4 - w) ^ 2 <= 1 && ($5 - h) ^ 2 <= 1 { print; found = 1; exit } END { exit !found }'
}
case_window_on_a_doubled_screen() {
  local plain_display="$DISPLAY" rc=0
  start_display 2400x1600 || fail "no display for the scaled screen" || return 1
  running_pids+=($xvfb)
  export DISPLAY="$display"
  export QT_SCALE_FACTOR=2
  start_program
  unset QT_SCALE_FACTOR
  if wait_for 20 window_about $((MAIN_W * 2)) $((MAIN_H * 2)); then
    local win="$WAITED"
    sleep 1
    window_shot main-window-200 "$win"
    shows_skin "$win" $MAIN_INI skin_button_control.ini ||
      fail_later "the doubled window does not show its skin and button page at twice the size"
  else
    fail "no ${MAIN_W}x$MAIN_H window at twice the size ($((MAIN_W * 2))x$((MAIN_H * 2))) on the doubled screen: $(visible_windows | tr '\n' '|')"
    rc=1
  fi
  end_on_own_display "$plain_display"
  return $rc
}

# A screen too small for the main window at its scale (a 1400x900 laptop at 200 %): the window is
# drawn at the largest scale at which it fits, wholly inside the screen, and a plain click (press
# and release together, as xdotool makes it) on its close control where it shows hides it.
case_window_on_a_small_doubled_screen() {
  local plain_display="$DISPLAY" rc=0 d E2E_DPI
  start_display 1400x900 || fail "no display for the small scaled screen" || return 1
  running_pids+=($xvfb)
  export DISPLAY="$display"
  for ((d = 192; d > 24; d--)); do
    E2E_DPI=$d
    (($(scaled "$MAIN_W") <= 1400 && $(scaled "$MAIN_H") <= 900)) && break
  done
  export QT_SCALE_FACTOR=2
  start_program
  unset QT_SCALE_FACTOR
  if wait_for 20 main_window; then
    local win="$WAITED" x y w h
    sleep 1
    window_shot main-window-small-200 "$win"
    read -r _ x y w h _ <<<"$win"
    ((x >= 0 && y >= 0 && x + w <= 1400 && y + h <= 900)) ||
      fail_later "the main window at $x,$y ${w}x$h is not wholly inside the 1400x900 screen"
    shows_skin "$win" $MAIN_INI skin_button_control.ini ||
      fail_later "the main window drawn at $E2E_DPI dpi does not show its skin and button page"
    local ix iy iw ih
    read -r ix iy iw ih <<<"$(item_rect $MAIN_INI BUTTON_EXIT)"
    xdotool mousemove --sync $((x + $(scaled $((ix + iw / 2))))) $((y + $(scaled $((iy + ih / 2)))))
    xdotool click 1
    wait_gone 10 main_window || fail_later "a plain click on the close control did not hide the main window"
  else
    fail "no main window drawn at $E2E_DPI dpi ($(scaled "$MAIN_W")x$(scaled "$MAIN_H")) on the 1400x900 screen at 200 %: $(visible_windows | tr '\n' '|')"
    rc=1
  fi
  end_on_own_display "$plain_display"
  return $rc
}

e2e_log "talvaron from $DIST on display $DISPLAY ($(qtpaths6 --qt-version 2>/dev/null || echo Qt 6))"
run_case "start to the tray, registered as a StatusNotifierItem" case_start_to_tray
program_cases=(
  "the window shows on the receiver's arrival" case_window_shows_on_arrival
  "a click on the tray icon (Activate) opens the window" case_tray_click_opens_the_window
  "a second start brings the window to the front and ends" case_second_start_brings_it_to_front
  "the message box over the main window" case_message_box
  "a skinned menu" case_skinned_menu
  "a button reassigned through the menu and Apply write the expected frames" case_button_reassigned_and_applied
  "the key-combination window" case_setup_window_combination
  "a macro recorded by typing into the focused macro window" case_macro_recorded_in_the_focused_window
  "the colour dialog opens and returns" case_colour_dialog
  "the save and open dialogs open and return" case_file_dialogs
  "the language switched to Russian and back" case_language_switching
  "a screen reader reads the main window, follows Tab and presses Restore" case_screen_reader
  "a screen reader reads the skinned menus' entries with their submenus and check marks" case_screen_reader_reads_the_menus
  "'Destroy' ends the running copy" case_destroy_ends_the_running_copy
)
run_program_cases "${program_cases[@]}"
run_case "the main window on a screen at twice the scale" case_window_on_a_doubled_screen
run_case "the main window on a small screen at twice the scale" case_window_on_a_small_doubled_screen

((E2E_FAILED)) && e2e_log "failed: $(printf '%s; ' "${E2E_FAILURES[@]}")"
echo "e2e: $E2E_PASSED passed, $E2E_FAILED failed"
((E2E_FAILED == 0))
