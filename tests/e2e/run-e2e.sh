#!/usr/bin/env bash
# End-to-end tests of Talvaron.exe under Wine on a virtual X display, with the emulated receiver
# (TALVARON_DEMO=1), driven from outside like a user: xdotool moves the pointer to the items the
# skin files place, clicks and types; the tests look at the windows, the frames the emulated
# receiver records, the files the program writes, and take screenshots.
#
#   tests/e2e/run-e2e.sh [BUILD_DIR]        (default build/mingw)
#
# Uses WINE, WINEPREFIX and DISPLAY when the caller has them (the Windows leg of scripts/test.sh);
# otherwise starts a throwaway prefix and Xvfb of its own. Screenshots go to BUILD_DIR/e2e-shots
# (E2E_SHOTS overrides). E2E_ONLY=REGEX runs only the cases whose names match. Ends with "e2e: N
# passed, N failed"; the exit status is non-zero when a case failed.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/common.sh"

BUILD="$(cd "${1:-$ROOT/build/mingw}" && pwd)" || exit 2
DIST="$BUILD/dist"
SETUP="$BUILD/Talvaron-Setup.exe"
require_files "build the Windows targets Talvaron, dist, installer, window-texts and msaa-tree first" "$DIST/Talvaron.exe" "$DIST/talvaronctl.exe" "$SETUP" "$BUILD/tests/e2e/window-texts.exe" "$BUILD/tests/e2e/msaa-tree.exe"
require_tools xdotool xwininfo import convert localedef

own_wine=0
if [[ -z "${WINEPREFIX:-}" || -z "${DISPLAY:-}" || -z "${WINE:-}" ]]; then
  start_wine || { echo "e2e: cannot start Wine: $wine_problem" >&2; exit 2; }
  own_wine=1
fi
export WINEDEBUG=-all

E2E_WORK="$(mktemp -d /tmp/talvaron-e2e.XXXXXX)"
E2E_SHOTS="${E2E_SHOTS:-$BUILD/e2e-shots}"
E2E_SKINS="$DIST/skins"
rm -rf "$E2E_SHOTS"
source "$ROOT/tests/e2e/lib.sh"
source "$ROOT/tests/e2e/small_desktop.sh"

running_pids=()
cleanup() {
  local p
  for p in "${running_pids[@]}"; do kill "$p" 2>/dev/null; done
  ((own_wine)) && stop_wine
  rm -rf "$E2E_WORK"
}
trap cleanup EXIT

# The program folder of the tests: a copy of the build's, so the build's stays as shipped.
PROG="$E2E_WORK/Talvaron"
cp -r "$DIST" "$PROG"
FRAMES="$E2E_WORK/frames.log"
ARRIVE_MS=6000
CTL="$PROG/talvaronctl.exe"

tray_window() { window_named '^Wine System Tray$'; }
ctl() { WINEDEBUG=-all timeout 60 "$WINE" "$CTL" "$@" 2>>"$E2E_WORK/wine.log" | tr -d '\r'; }

# ---- the cases

# look_at NAME WINDOW_LINE WHAT [INI]: screenshot NAME of the window where it opened, which must
# show a picture; a skinned window (INI) must show its skin's picture.
look_at() {
  local name="$1" line="$2" what="$3" ini="${4:-}"
  shot_window "$name" "$line"
  painted "$line" || fail_later "$what shows nothing (one flat colour)"
  [[ -z "$ini" ]] || shows_skin "$line" "$ini" || fail_later "$what does not show its skin's picture"
}

# look_and_close W H NAME WHAT INI ITEM: the W x H window the last action opens is looked at as
# NAME, then ITEM of its skin INI is clicked, which must close it.
look_and_close() {
  local w="$1" h="$2" name="$3" what="$4" ini="$5" item="$6"
  wait_for 10 window_sized "$w" "$h" || fail "$what did not open" || return 1
  local win="$WAITED"
  sleep 0.5
  look_at "$name" "$win" "$what" "$ini"
  OFFSET_X=0 OFFSET_Y=0 click_item "$win" "$ini" "$item"
  wait_gone 10 window_sized "$w" "$h" || fail "$item did not close $what"
}

PROGRAM_PID=""
TRAY_SEEN_AT=0
TRAY_BEFORE=none

# The picture of the tray window (empty when there is none): a new icon changes it.
tray_picture() {
  local t
  t="$(tray_window)" || { echo none; return 0; }
  picture_id "$t"
}
tray_changed_from() { local now; now="$(tray_picture)"; [[ "$now" != none && "$now" != "$1" ]]; }

case_start_to_tray() {
  # Wine shows a tray window of its own while any program has an icon; earlier tests of the same
  # prefix may have left one, so what counts is that the program's icon changes it.
  local before
  before="$(tray_picture)"
  TRAY_BEFORE="$before"
  local start=$SECONDS
  TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=$ARRIVE_MS TALVARON_DEMO_LOG="$(winepath_w "$FRAMES")" \
    wine_start PROGRAM_PID "$PROG/Talvaron.exe"
  running_pids+=("$PROGRAM_PID")
  wait_for 40 tray_changed_from "$before" || fail "no tray icon within 40 s of the start" || return 1
  TRAY_SEEN_AT=$((SECONDS - start))
  shot tray-only
  if main_window >/dev/null; then
    ((TRAY_SEEN_AT * 1000 < ARRIVE_MS)) && fail "the main window shows before the receiver arrived" && return 1
    e2e_log "note: the start took ${TRAY_SEEN_AT} s, longer than the arrival delay; the hidden start was not seen"
  fi
  kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended"
}

case_window_shows_on_arrival() {
  wait_for $((ARRIVE_MS / 1000 + 30)) main_window || fail "the main window did not show after the receiver's arrival" || return 1
  local name
  name="$(cut -d' ' -f6- <<<"$WAITED")"
  [[ "$name" == "Talvaron Wireless Gaming Mouse" ]] || fail "the main window is titled '$name'" || return 1
  sleep 1
  shot_window main-buttons "$(main_window)"
  painted "$(main_window)" || fail_later "the main window shows nothing (one flat colour)"
}

case_second_start_brings_it_to_front() {
  main_click BUTTON_EXIT
  wait_gone 10 main_window || fail "the window's close button did not hide the window" || return 1
  wine_run 40 "$PROG/Talvaron.exe"
  local rc=$?
  ((rc == 124)) && fail "the second copy did not end within 40 s" && return 1
  wait_for 10 main_window || fail "the second start did not bring the window back" || return 1
  kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the first copy ended"
}

case_message_box() {
  main_click "Button Page"
  # With the factory profile Btn1 is the only button that clicks: it cannot be reassigned, and a
  # message box says so.
  page_click skin_button_control.ini Btn1
  look_and_close "$HINT_W" "$HINT_H" message-box "the message box" skin_message_hint.ini BUTTON_OK1
}

# A screen reader through MSAA, from another process (msaa-tree.exe, a COM client as readers are):
# the main window lists its controls with their roles and names, the focus it reports and the
# focus events it hears follow Tab, a press on "Restore" through the reader opens the message box, whose buttons it reads too;
# and the entries of a skinned menu with their captions and check marks.
MSAA_TREE="$BUILD/tests/e2e/msaa-tree.exe"
msaa() { WINEDEBUG=-all timeout 30 "$WINE" "$MSAA_TREE" "$@" 2>>"$E2E_WORK/msaa.err" | tr -d '\r'; }
# The name of the one focused element of the main window's tree (the tree on stdin).
msaa_focused() { awk -F '\t' '$1 == "window" { n++ } n == 1 && $4 ~ /(^|,)focused(,|$)/ { print $3 }'; }
case_screen_reader() {
  main_click "Button Page"
  local tree
  tree="$(msaa "Talvaron Wireless Gaming Mouse")"
  printf '%s\n' "$tree" >"$E2E_WORK/msaa-tree.txt"
  grep -q $'^object\t0x00000000$' <<<"$tree" ||
    fail "the reader got no accessible object of the main window: $(head -3 <<<"$tree" | tr '\n\t' '| ') $(tail -2 "$E2E_WORK/msaa.err")" || return 1
  local want
  for want in $'push button\tClose' $'push button\tMinimise' $'push button\tWebsite' $'page tab\tGENERAL' \
    $'page tab\tProfile1' $'push button\tMiddle Button' $'radio button\t125 Hz' $'check button\tEnhance Pointer Precision' \
    $'slider\tMouse Point Speed' $'spin box\tMouse Point Speed' $'static text\tPOLLING RATE' $'progress bar\tBattery' \
    $'push button\tRestore' $'push button\tApply'; do
    grep -q $'^1\t'"$want"$'\t' <<<"$tree" || fail_later "the reader's tree has no '${want//$'\t'/ }': $(head -c 300 <<<"$tree" | tr '\n\t' '| ')"
  done
  grep -q $'^1\tpage tab\tProfile1\tchecked' <<<"$tree" || fail_later "the shown profile's tab does not read as checked"
  grep -qE $'^1\tprogress bar\tBattery\t[^\t]*\t[0-9]+%$' <<<"$tree" || fail_later "the battery reads no percentage"
  grep -qE $'^1\tslider\tMouse Point Speed\t[^\t]*\t-?[0-9]+$' <<<"$tree" || fail_later "the pointer speed slider reads no value"
  # The focus, as the reader sees it, follows Tab: in the tree, and in the focus events it hears.
  local events="$E2E_WORK/msaa-events.txt" listener
  WINEDEBUG=-all "$WINE" "$MSAA_TREE" --events 6000 >"$events" 2>>"$E2E_WORK/msaa.err" &
  listener=$!
  wait_for 10 grep -q '^listening' "$events" || fail_later "the reader's event hook did not start"
  # The click on the page's tab put the focus there; Tab goes on to the profile tabs (one stop, the
  # checked Profile1), then to the page's first button.
  local before
  before="$(msaa_focused <<<"$tree")"
  [[ "$before" == "GENERAL" ]] || fail_later "after the click on the page's tab the reader sees the focus on '$before', not GENERAL"
  xdotool windowfocus --sync "$(main_window | cut -d' ' -f1)" 2>/dev/null
  # The reader's answer, once the program has handled the key.
  focus_read() { msaa "Talvaron Wireless Gaming Mouse" | msaa_focused; }
  focus_reads() { [[ "$(focus_read)" == "$1" ]]; }
  xdotool key Tab
  wait_for 5 focus_reads Profile1 || fail_later "after Tab the reader sees the focus on '$(focus_read)', not Profile1"
  xdotool key Tab
  wait_for 5 focus_reads Click || fail_later "after Tab and Tab the reader sees the focus on '$(focus_read)', not Click"
  wait "$listener"
  [[ "$(tr -d '\r' <"$events" | awk -F '\t' '$2 == "focus" { printf "%s,", $3 }')" == "Profile1,Click," ]] ||
    fail_later "the reader heard other focus events than Profile1 and Click: $(tr -d '\r' <"$events" | tr '\n\t' '| ')"
  # A press through the reader on Restore asks first, in the message box.
  local pressed
  pressed="$(msaa "Talvaron Wireless Gaming Mouse" --press Restore | grep '^pressed')"
  [[ "$pressed" == $'pressed\t0x00000000' ]] || fail "the reader could not press Restore: '$pressed' $(tail -2 "$E2E_WORK/msaa.err")" || return 1
  wait_for 10 window_sized "$HINT_W" "$HINT_H" || fail "no message box after the reader pressed Restore" || return 1
  local box="$WAITED"
  box_read() {
    msaa "" | awk -F '\t' -v size="${HINT_W}x$HINT_H" '$1 == "window" { on = $3 == size } on && $2 == "push button" { b = b $3 "," } END { print b }' |
      grep -q 'OK,Cancel,'
  }
  wait_for 10 box_read || fail_later "the reader does not read the message box's buttons OK and Cancel: $(msaa "" | tr '\n\t' '| ' | head -c 400)"
  xdotool windowfocus --sync "${box%% *}" 2>/dev/null
  xdotool key Escape
  wait_gone 10 window_sized "$HINT_W" "$HINT_H" || fail "Esc did not close the message box" || return 1
  # A skinned menu: Btn2's menu, its entries with their captions and the check mark on the
  # function the button has.
  open_button_menu 2 || fail "no menu opened on Btn2" || return 1
  sleep 0.5
  local menus
  menus="$(msaa --menus)"
  printf '%s\n' "$menus" >"$E2E_WORK/msaa-menus.txt"
  xdotool key Escape; sleep 0.5
  if grep -q $'^entries\tunreadable\tGetMenuItemCount of the window\'s menu answered -1' <<<"$menus"; then
    # Wine keeps a program's menus to that program: another process gets the menu's handle but
    # no entries (Windows' readers read them from any process). The entries are read in the
    # program's process by the backend's test (MenuPainterOnWindows.ScreenReaders...).
    e2e_log "note: Wine gives no process another's menu entries; what the reader got: $(tr '\n\t' '| ' <<<"$menus")"
  else
    (($(grep -c $'^entry\t[^\t]' <<<"$menus") >= MENU_ROWS - 2)) || fail_later "the reader does not read the menu's entries by name: $(tr '\n\t' '| ' <<<"$menus" | head -c 400)"
    grep -qE $'^entry\t[^\t]+\t([^\t]*,)?checked' <<<"$menus" || fail_later "the reader reads no checked entry in the menu"
  fi
  wait_gone 10 window_line_exists "$MENU" || fail "Escape did not close the menu"
}

case_menu_with_submenu() {
  open_button_menu 5 || fail "no menu opened on Btn5" || return 1
  local first="$MENU" p
  p="$(menu_row_point $MENU_ROW_Editor)"
  # Resting on a submenu entry opens the submenu.
  local before
  before="$(visible_windows | cut -d' ' -f1)"
  xdotool mousemove --sync $p
  submenu() { visible_windows | awk -v before=" $(tr '\n' ' ' <<<"$before") " 'index(before, " " $1 " ") == 0 { print; found = 1; exit } END { exit !found }'; }
  wait_for 10 submenu || { xdotool key Escape; fail "resting on 'Editor' opened no submenu"; return 1; }
  local sub="$WAITED"
  sleep 0.5
  painted "$first" || fail_later "the menu shows nothing (one flat colour)"
  painted "$sub" || fail_later "the submenu shows nothing (one flat colour)"
  # The skinned look: the red frame and the light item texts on the panel.
  frame_and_text "$first" 255 0 0 || fail_later "the menu lacks its red frame or its item texts"
  frame_and_text "$sub" 255 0 0 || fail_later "the submenu lacks its red frame or its item texts"
  shot menu-submenu
  local x y w h
  read -r _ x y w h _ <<<"$first"
  local sx sy sw sh
  read -r _ sx sy sw sh _ <<<"$sub"
  local right=$((sx + sw > x + w ? sx + sw : x + w)) bottom=$((sy + sh > y + h ? sy + sh : y + h))
  if [[ -n "$E2E_SHOTS" ]]; then
    screen | convert miff:- -crop "$((right - x + 20))x$((bottom - y + 20))+$((x - 10))+$((y - 10))" +repage \
      "$E2E_SHOTS/${E2E_SHOT_PREFIX:-}menu-submenu-close.png" 2>/dev/null
  fi
  xdotool key Escape; sleep 0.3; xdotool key Escape; sleep 0.5
  wait_gone 10 window_line_exists "$first" || fail "Escape did not close the menus"
}
window_line_exists() { visible_windows | awk -v id="${1%% *}" '$1 == id { found = 1 } END { exit !found }'; }

case_button_reassigned_and_applied() {
  open_button_menu 2 || fail "no menu opened on Btn2" || return 1
  choose_menu_row $MENU_ROW_MouseBtnLeft
  wait_gone 10 window_line_exists "$MENU" || fail "the menu stayed open after the choice" || return 1
  # The write is done when the receiver has taken nothing new for two seconds.
  apply_frames "$E2E_WORK/applied.txt" || fail "Apply sent no frame to the receiver" || return 1
  [[ -f "$PROG/config/Default1.pro" ]] || fail "Apply saved no config\\Default1.pro" || return 1
  ctl profile frames "$(winepath_w "$PROG/config/Default1.pro")" >"$E2E_WORK/expected.txt"
  [[ -s "$E2E_WORK/expected.txt" ]] || fail "talvaronctl printed no frames for the saved profile" || return 1
  if ! diff -u "$E2E_WORK/expected.txt" "$E2E_WORK/applied.txt" >"$E2E_WORK/frames.diff"; then
    fail "the frames Apply wrote differ from what talvaronctl prints for the saved profile: $(head -20 "$E2E_WORK/frames.diff" | tr '\n' '|')"
    return 1
  fi
  # Button 2 now clicks: the profile says so.
  ctl profile show "$(winepath_w "$PROG/config/Default1.pro")" >"$E2E_WORK/profile.txt"
  grep -qx 'Btn2: Click' "$E2E_WORK/profile.txt" ||
    fail "the saved profile does not show button 2 as Click: $(head -30 "$E2E_WORK/profile.txt" | tr '\n' '|')"
}

case_setup_window_combination() {
  open_button_menu 3 || fail "no menu opened on Btn3" || return 1
  choose_menu_row $MENU_ROW_HotKey
  look_and_close "$COMBO_W" "$COMBO_H" setup-combination "the key-combination window" skin_combo.ini BUTTON_CANCEL
}

case_macro_recorded_through_the_keyboard_hook() {
  open_button_menu 3 || fail "no menu opened on Btn3" || return 1
  choose_menu_row $MENU_ROW_MacroManagement
  wait_for 10 window_sized "$MACRO_W" "$MACRO_H" || fail "the macro window did not open" || return 1
  local win="$WAITED"
  sleep 0.5
  look_at setup-macros "$win" "the macro window" skin_macro_manager.ini
  record_macro "$win" E2eBurst a b
  look_at setup-macros-recorded "$win" "the macro window after the recording" skin_macro_manager.ini
  OFFSET_X=0 OFFSET_Y=0 click_item "$win" skin_macro_manager.ini BUTTON_OK
  wait_gone 10 window_sized "$MACRO_W" "$MACRO_H" || fail "OK did not close the macro window" || return 1
  [[ -f "$PROG/config/macro.ruv" ]] || fail "OK wrote no config\\macro.ruv" || return 1
  ctl macro show "$(winepath_w "$PROG/config/macro.ruv")" >"$E2E_WORK/macros.txt"
  grep -q 'E2eBurst' "$E2E_WORK/macros.txt" || fail "the macro file has no macro 'E2eBurst': $(tr '\n' '|' <"$E2E_WORK/macros.txt")" || return 1
  grep -Eq '"E2eBurst".*events 4: \+A -A \+B -B$' "$E2E_WORK/macros.txt" ||
    fail "the macro did not record the keys A and B typed with xdotool: $(tr '\n' '|' <"$E2E_WORK/macros.txt")"
}

case_colour_dialog() {
  main_click "DPI Page"
  sleep 0.5
  shot_window main-dpi "$(main_window)"
  local answer
  for answer in Escape Return; do
    page_click skin_dpi_control.ini DPIColor2
    wait_for 10 window_named '^Colou?r$' || fail "no colour dialog after a click on a DPI colour" || return 1
    sleep 0.5
    [[ $answer == Escape ]] && look_at colour-dialog "$WAITED" "the colour dialog"
    xdotool key $answer
    wait_gone 10 window_named '^Colou?r$' || fail "the colour dialog did not close on $answer" || return 1
    main_window >/dev/null || fail "the main window went away" || return 1
  done
}

case_file_dialogs() {
  main_click Save
  wait_for 10 window_named '^Save' || fail "no save dialog after Save" || return 1
  sleep 0.5
  look_at save-dialog "$WAITED" "the save dialog"
  xdotool type --delay 50 e2e-saved; sleep 0.2; xdotool key Return
  wait_gone 10 window_named '^Save' || fail "the save dialog did not close on Return" || return 1
  wait_for 10 test -f "$PROG/config/e2e-saved.pro" || fail "the save dialog's answer wrote no config\\e2e-saved.pro" || return 1
  main_click Load
  wait_for 10 window_named '^Open' || fail "no open dialog after Load" || return 1
  sleep 0.5
  look_at open-dialog "$WAITED" "the open dialog"
  xdotool type --delay 50 e2e-saved.pro; sleep 0.2; xdotool key Return
  wait_gone 10 window_named '^Open' || fail "the open dialog did not close on Return" || return 1
  main_window >/dev/null || fail "the main window went away"
}

case_destroy_ends_the_running_copy() {
  wine_run 40 "$PROG/Talvaron.exe" Destroy
  (($? == 124)) && fail "'Talvaron.exe Destroy' did not end within 40 s" && return 1
  wait_exit "$PROGRAM_PID" 15 || fail "the running copy did not end after 'Destroy'" || return 1
  wait_gone 10 main_window || fail "the main window is still shown" || return 1
  wait_for 10 tray_gone || fail "the tray icon is still shown"
}
# The tray shows what it showed before the program started (or is gone).
tray_gone() { [[ "$(tray_picture)" == "$TRAY_BEFORE" ]] || ! tray_window >/dev/null; }

# A mouse whose battery runs low: the program, started hidden, raises the tray icon's balloon
# once. The program says so on the debugger output after the shell took the balloon; Wine writes
# that line (channel warn+seh) into wine.log, which is what the case checks. The screen of that
# moment is kept as a screenshot (Wine 8's own tray window on a bare X server draws no balloon
# there, so the picture shows only the icon). No window of the program opens for it.
LOW_BATTERY_LINE='notification: Talvaron Wireless Gaming Mouse | Mouse battery low: 9 %'
balloon_lines() { grep -ac "OutputDebugStringA \"$LOW_BATTERY_LINE" "$E2E_WORK/wine.log"; }
case_low_battery_balloon() {
  local pid
  # 216 is 9 % with the factory battery settings; the mouse reports it every 5 seconds.
  E2E_WINEDEBUG=-all,warn+seh TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=0 TALVARON_DEMO_BATTERY=216 \
    wine_start pid "$PROG/Talvaron.exe" Hide
  running_pids+=("$pid")
  wait_for 40 balloon_lines || fail "no balloon within 40 s of the start: $(grep -a 'OutputDebugString' "$E2E_WORK/wine.log" | tail -3 | tr '\n' '|')"
  local ok=$?
  sleep 1
  shot low-battery-balloon
  if ((ok == 0)); then
    main_window >/dev/null && fail_later "the main window opened for the notification"
    # The next report of the same level (5 seconds on) raises no second balloon.
    sleep 6
    (($(balloon_lines) == 1)) || fail_later "the balloon was raised $(balloon_lines) times"
  fi
  wine_run 40 "$PROG/Talvaron.exe" Destroy
  wait_exit "$pid" 15 || fail_later "the program did not end after 'Destroy'"
  return "$ok"
}

# ---- the installer

local_appdata() { find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -path '*/AppData/Local' | head -1; }
reg_has() { WINEDEBUG=-all "$WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -F "$2"; }
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Talvaron'

case_installer() {
  wine_run 180 "$SETUP" /S || fail "the silent install failed ($?)" || return 1
  local dir
  dir="$(local_appdata)/Talvaron"
  local f
  for f in Talvaron.exe talvaronctl.exe Uninstall.exe config-set.ini Icon.ico IconUnplug.ico skins/skin_config.ini; do
    [[ -f "$dir/$f" ]] || fail "the install has no $f in $dir" || return 1
  done
  [[ -e "$dir/config.ini" || -e "$dir/config" ]] && fail "the install brought settings of its own" && return 1
  local run
  run="$(reg_has "$RUN_KEY" Talvaron)" || fail "no Run value 'Talvaron'" || return 1
  [[ "$run" == *'Talvaron.exe" Hide'* ]] || fail "the Run value reads '$run'" || return 1
  reg_has "$UNINSTALL_KEY" UninstallString >/dev/null || fail "the uninstaller is not registered" || return 1
  find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Talvaron.lnk' | grep -q . || fail "no Start-menu shortcut" || return 1

  # The installed program runs from its folder and keeps its settings there.
  local pid
  TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=0 wine_start pid "$dir/Talvaron.exe"
  running_pids+=("$pid")
  wait_for 40 main_window || fail "the installed program showed no window" || return 1
  shot_window installed-program "$WAITED"
  [[ -f "$dir/config.ini" && -d "$dir/config" ]] || fail "the installed program wrote no settings next to itself" || return 1

  # The uninstaller ends the running copy, removes the program and keeps the settings.
  wine_run 60 "$dir/Uninstall.exe" /S || fail "the silent uninstall failed ($?)" || return 1
  wait_gone 60 test -e "$dir/Talvaron.exe" || fail "the uninstaller left Talvaron.exe" || return 1
  wait_exit "$pid" 15 || fail "the uninstaller did not end the running copy" || return 1
  wait_gone 30 test -e "$dir/Uninstall.exe" || fail "the uninstaller left itself" || return 1
  [[ -e "$dir/skins" ]] && fail "the uninstaller left skins\\" && return 1
  [[ -d "$dir/config" && -f "$dir/config.ini" ]] || fail "the uninstaller removed the user's settings" || return 1
  reg_has "$RUN_KEY" Talvaron >/dev/null && fail "the uninstaller left the Run value" && return 1
  reg_has "$UNINSTALL_KEY" UninstallString >/dev/null && fail "the uninstaller left its registration" && return 1

  # Asked to, it removes the settings too: then nothing is left.
  local custom="$WINEPREFIX/drive_c/TalvaronE2E"
  wine_run 180 "$SETUP" /S '/D=C:\TalvaronE2E' || fail "the silent install into C:\\TalvaronE2E failed" || return 1
  [[ -f "$custom/Talvaron.exe" ]] || fail "/D= did not choose the folder" || return 1
  wine_run 60 "$custom/Uninstall.exe" /S /REMOVECONFIG || fail "the uninstall with /REMOVECONFIG failed" || return 1
  wait_gone 60 test -e "$custom" || fail "the uninstall with /REMOVECONFIG left $(ls -A "$custom" | tr '\n' ' ')" || return 1
}

# ---- the installer in the user's language, and over a running program

WINDOW_TEXTS="$BUILD/tests/e2e/window-texts.exe"
# The texts the installer's (or the program's) windows show, one "kind<TAB>text" a line.
setup_texts() { WINEDEBUG=-all timeout 20 "$WINE" "$WINDOW_TEXTS" "Talvaron Wireless Gaming Mouse" 2>/dev/null | tr -d '\r'; }
# shows TEXT: the lines of the windows that show TEXT (in one of their texts), or fails.
shows() { setup_texts | SHOWN="$1" awk -F '\t' 'index($2, ENVIRON["SHOWN"]) { print; found = 1 } END { exit !found }'; }

# The user's language of a Windows program is the one of its Unix locale: the test's own locales,
# compiled into the work folder (Debian's locales package has their sources), so that nothing of
# the machine's changes.
LOCALES="$E2E_WORK/locales"
make_locale() {  # NAME (ru_RU, zh_CN...)
  [[ -d "$LOCALES/$1.UTF-8" ]] && return 0
  mkdir -p "$LOCALES"
  localedef -i "$1" -f UTF-8 "$LOCALES/$1.UTF-8" >/dev/null 2>&1
  [[ -d "$LOCALES/$1.UTF-8" ]]
}
# The environment of a Windows program whose user language is that of E2E_LOCALE (none: the
# test's own).
locale_env() { [[ -z "${E2E_LOCALE:-}" ]] || printf '%s\n' "LOCPATH=$LOCALES" "LC_ALL=$E2E_LOCALE.UTF-8"; }

# The lines the "Destroy" hand-over writes on the debugger output (Wine's warn+seh channel) tell
# how the running copy ended: WAIT_OBJECT_0 when it closed itself on the exit message, WAIT_TIMEOUT
# when it had to be ended by force.
DESTROY_LOG="$E2E_WORK/destroy.log"
handed_over_cleanly() {
  grep -aq 'RuvWindow_IsProcessExist---return WAIT_OBJECT_0' "$DESTROY_LOG" &&
    ! grep -aq 'RuvWindow_IsProcessExist---return WAIT_TIMEOUT' "$DESTROY_LOG"
}
# run_logged SECONDS EXE [ARGS...]: wine_run with the debugger output of the program and of the
# programs it starts in DESTROY_LOG (written anew).
run_logged() {
  local secs="$1"; shift
  local env; mapfile -t env < <(locale_env)
  env "${env[@]}" WINEDEBUG=-all,warn+seh timeout "$secs" "$WINE" "$@" >"$DESTROY_LOG" 2>&1
}

# page LOCALE NAME TEXT: waits until the installer shows TEXT, then keeps the screenshot
# installer-LOCALE-NAME of its window.
page() {
  wait_for 30 shows "$3" || fail "the $1 installer's $2 page does not show '$3': $(setup_texts | cut -f2 | tr '\n' '|')" || return 1
  sleep 0.5
  shot_window "installer-$1-$2" "$(window_named "Talvaron Wireless Gaming Mouse" | head -1)"
}

# interactive_install LOCALE CAPTION FOLDER_PAGE COMPONENT FINISH_NOTE: the installer, started by a user of that language,
# shows its caption, the folder page, the component "Start with Windows" and the finish page in the
# language (each looked at); Enter takes every page's default, so the finish page runs the program.
interactive_install() {
  local l="$1" caption="$2" folder_page="$3" component="$4" finish_note="$5" pid
  local env; mapfile -t env < <(E2E_LOCALE="$l" locale_env)
  env "${env[@]}" TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=0 WINEDEBUG=-all "$WINE" "$SETUP" >>"$E2E_WORK/wine.log" 2>&1 &
  pid=$!
  running_pids+=("$pid")
  wait_for 30 window_named "^$caption ?\$" || fail "no installer window titled '$caption' for $l: $(visible_windows | cut -d' ' -f6- | tr '\n' '|')" || return 1
  page "$l" directory "$folder_page" || return 1
  xdotool key Return
  page "$l" components "$component" || return 1
  xdotool key Return
  page "$l" finish "$finish_note" || return 1
  xdotool key Return
  wait_exit "$pid" 30 || fail "the $l installer did not end on Finish" || return 1
  wait_for 40 main_window || fail "the finish page did not start the program" || return 1
}

RU_NOTE='Программа ждёт в области уведомлений и открывает своё окно, когда подключён приёмник мыши.'
ZH_NOTE='程序在通知区域中等待，插入鼠标接收器时会打开其窗口。'

# Russian: install by hand, then uninstall by hand while the program runs; the uninstaller speaks
# Russian too, ends the running copy, and with the settings chosen for removal leaves nothing
# behind. (On a bare X server the copy's own exit takes Wine some 2 s, as it waits for a window
# manager to take its windows away, so the hand-over ends it by force here; the virtual desktop
# case below sees the clean end.)
case_installer_in_russian() {
  make_locale ru_RU || fail "cannot make the ru_RU locale (Debian's locales package)" || return 1
  interactive_install ru_RU "Установка Talvaron Wireless Gaming Mouse" "Выбор папки установки" "Запускать вместе с Windows" "$RU_NOTE" || return 1
  local dir
  dir="$(local_appdata)/Talvaron"
  [[ -f "$dir/config.ini" ]] || fail "the program the installer started wrote no settings" || return 1

  E2E_LOCALE=ru_RU run_logged 60 "$dir/Uninstall.exe" /REMOVECONFIG
  wait_for 30 window_named '^Удаление Talvaron Wireless Gaming Mouse ?$' || fail "no Russian uninstaller window" || return 1
  page ru_RU uninstall-confirm "Удаление Talvaron Wireless Gaming Mouse" || return 1
  xdotool key Return
  page ru_RU uninstall-components "Удалить настройки (профили, макросы, параметры)" || return 1
  xdotool key Return
  wait_gone 30 main_window || fail "the uninstaller did not end the running program" || return 1
  page ru_RU uninstall-done "Готово" || return 1
  xdotool key Return
  wait_gone 30 window_named '^Удаление Talvaron' || fail "the uninstaller did not close" || return 1
  grep -aq 'RuvWindow_IsProcessExist---return' "$DESTROY_LOG" || fail "the uninstaller did not hand over to the running copy" || return 1
  wait_gone 30 test -e "$dir" || fail "the uninstall left $(cd "$dir" && find . -mindepth 1 | tr '\n' ' ')" || return 1
}

# Simplified Chinese: install by hand; installing again over the running program ends it first and
# replaces it; a language stored in the program's settings wins over the system's (the
# uninstaller then speaks Russian); a silent uninstall with the settings leaves nothing.
case_installer_in_simplified_chinese() {
  make_locale zh_CN || fail "cannot make the zh_CN locale (Debian's locales package)" || return 1
  interactive_install zh_CN "Talvaron Wireless Gaming Mouse 安装" "选择安装位置" "随 Windows 启动" "$ZH_NOTE" || return 1
  local dir
  dir="$(local_appdata)/Talvaron"
  # The installed executable made different (as an older one would be, written from outside Wine,
  # which does not stop it): the install over the running copy must replace it.
  printf 'older' >>"$dir/Talvaron.exe"
  E2E_LOCALE=zh_CN run_logged 180 "$SETUP" /S || fail "the install over the running program failed ($?)" || return 1
  wait_gone 20 main_window || fail "the install did not end the running program" || return 1
  cmp -s "$dir/Talvaron.exe" "$DIST/Talvaron.exe" || fail "the install over the running program did not replace Talvaron.exe" || return 1

  # The stored language: Russian.
  sed -i 's/^Language=.*/Language=5/' "$dir/config.ini"
  grep -q '^Language=5' "$dir/config.ini" || printf 'Language=5\r\n' >>"$dir/config.ini"
  E2E_LOCALE=zh_CN run_logged 60 "$dir/Uninstall.exe"
  wait_for 30 window_named '^Удаление Talvaron Wireless Gaming Mouse ?$' ||
    fail "with Language=5 stored, the uninstaller on a Chinese system is not in Russian: $(visible_windows | cut -d' ' -f6- | tr '\n' '|')" || return 1
  page zh_CN uninstall-stored-russian "Удаление Talvaron Wireless Gaming Mouse" || return 1
  xdotool key Escape
  wait_gone 30 window_named '^Удаление Talvaron' || fail "the uninstaller did not close on Cancel" || return 1
  [[ -f "$dir/Talvaron.exe" ]] || fail "a cancelled uninstall removed the program" || return 1

  E2E_LOCALE=zh_CN run_logged 60 "$dir/Uninstall.exe" /S /REMOVECONFIG || fail "the silent uninstall failed ($?)" || return 1
  wait_gone 30 test -e "$dir" || fail "the uninstall left $(cd "$dir" && find . -mindepth 1 | tr '\n' ' ')" || return 1
}

# In a Wine virtual desktop (where a program's windows go away at once, as on Windows): installing
# over the running program and uninstalling it while it runs both end it by its own hand-over
# (it closes within the 2 s it is given, not by force); the install replaces Talvaron.exe, the
# uninstall with the settings leaves nothing.
SETUP_DESKTOP_ARG="/desktop=talvaron-setup,1280x900"
in_setup_desktop() { local secs="$1"; shift; run_logged "$secs" explorer "$SETUP_DESKTOP_ARG" "$@"; }
case_installer_over_the_running_program() {
  local custom="$WINEPREFIX/drive_c/TalvaronRunning" pid
  rm -rf "$custom"
  in_setup_desktop 180 "$SETUP" /S '/D=C:\TalvaronRunning'
  wait_for 60 test -f "$custom/Uninstall.exe" || fail "the silent install into C:\\TalvaronRunning failed" || return 1
  TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=0 wine_start pid explorer "$SETUP_DESKTOP_ARG" 'C:\TalvaronRunning\Talvaron.exe'
  running_pids+=("$pid")
  wait_for 40 window_named '^talvaron-setup - Wine desktop$' || fail "no Wine virtual desktop" || return 1
  local E2E_DESKTOP="${WAITED%% *}"
  wait_for 40 main_window || fail "the program did not show its window in the virtual desktop" || return 1
  shot_window desktop-before-reinstall "$(main_window)"

  printf 'older' >>"$custom/Talvaron.exe"
  in_setup_desktop 180 "$SETUP" /S '/D=C:\TalvaronRunning'
  wait_gone 30 main_window || fail "the install did not end the running program" || return 1
  wait_for 60 cmp -s "$custom/Talvaron.exe" "$DIST/Talvaron.exe" || fail "the install over the running program did not replace Talvaron.exe" || return 1
  handed_over_cleanly || fail "the install ended the running copy by force: $(grep -a RuvWindow "$DESTROY_LOG" | tr '\n' '|')" || return 1

  TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=0 wine_start pid explorer "$SETUP_DESKTOP_ARG" 'C:\TalvaronRunning\Talvaron.exe'
  running_pids+=("$pid")
  wait_for 40 main_window || fail "the reinstalled program did not show its window" || return 1
  [[ -f "$custom/config.ini" ]] || fail "the program wrote no settings" || return 1
  in_setup_desktop 60 'C:\TalvaronRunning\Uninstall.exe' /S /REMOVECONFIG
  wait_gone 30 main_window || fail "the uninstall did not end the running program" || return 1
  wait_gone 60 test -e "$custom" || fail "the uninstall of the running program left $(cd "$custom" && find . -mindepth 1 | tr '\n' ' ')" || return 1
  handed_over_cleanly || fail "the uninstall ended the running copy by force: $(grep -a RuvWindow "$DESTROY_LOG" | tr '\n' '|')" || return 1
}

# A running copy the hand-over cannot reach (its windows are on another desktop): the silent
# install waits for Talvaron.exe to be free, then stops with an error and changes nothing.
case_installer_stops_when_the_program_stays() {
  local custom="$WINEPREFIX/drive_c/TalvaronLocked" pid
  rm -rf "$custom"
  wine_run 180 "$SETUP" /S '/D=C:\TalvaronLocked' || fail "the silent install into C:\\TalvaronLocked failed" || return 1
  printf 'older' >>"$custom/Talvaron.exe"
  local before; before="$(md5sum <"$custom/Talvaron.exe")"
  TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=0 wine_start pid explorer "$SETUP_DESKTOP_ARG" 'C:\TalvaronLocked\Talvaron.exe'
  running_pids+=("$pid")
  wait_for 40 window_named '^talvaron-setup - Wine desktop$' || fail "no Wine virtual desktop" || return 1
  local E2E_DESKTOP="${WAITED%% *}"
  wait_for 40 main_window || fail "the program did not show its window in the virtual desktop" || return 1
  wine_run 120 "$SETUP" /S '/D=C:\TalvaronLocked'
  local rc=$?
  ((rc != 0 && rc != 124)) || fail "the install over a copy it cannot end reported $rc" || return 1
  [[ "$(md5sum <"$custom/Talvaron.exe")" == "$before" ]] || fail "the stopped install changed Talvaron.exe" || return 1
  in_setup_desktop 40 'C:\TalvaronLocked\Talvaron.exe' Destroy
  wait_gone 20 main_window || fail "'Destroy' in the virtual desktop did not end the program" || return 1
  rm -rf "$custom"
}

winepath_w() { WINEDEBUG=-all "$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

e2e_log "Talvaron.exe from $DIST under $("$WINE" --version 2>/dev/null) on display $DISPLAY"
run_case "start to the tray" case_start_to_tray
program_cases=(
  "the window shows on the receiver's arrival" case_window_shows_on_arrival
  "a second start brings the window to the front and ends" case_second_start_brings_it_to_front
  "the message box" case_message_box
  "a screen reader reads the main window, follows Tab, presses Restore and reads a menu" case_screen_reader
  "a skinned menu with a submenu" case_menu_with_submenu
  "a button reassigned through the menu and Apply write the expected frames" case_button_reassigned_and_applied
  "the key-combination window" case_setup_window_combination
  "the macro window records keys through the keyboard hook" case_macro_recorded_through_the_keyboard_hook
  "the colour dialog opens and returns" case_colour_dialog
  "the save and open dialogs open and return" case_file_dialogs
  "'Destroy' ends the running copy" case_destroy_ends_the_running_copy
)
run_program_cases "${program_cases[@]}"

# The windows that open over the main window once more, in a Wine virtual desktop: there every
# window of the program is a child of the desktop's one X window.
# A program folder of its own, so that the program starts as new (the profiles the first run
# changed would change what the cases see); and a second copy goes to the same desktop, or it
# would not find the first one.
DESKTOP_NAME=talvaron-e2e
DESKTOP_ARG="/desktop=$DESKTOP_NAME,${E2E_DESKTOP_SIZE:-1600x1000}"
case_desktop_start() {
  PROG="$E2E_WORK/TalvaronDesktop"
  cp -r "$DIST" "$PROG"
  TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=$ARRIVE_MS wine_start PROGRAM_PID explorer "$DESKTOP_ARG" "$PROG/Talvaron.exe"
  running_pids+=("$PROGRAM_PID")
  wait_for 40 window_named "^$DESKTOP_NAME - Wine desktop\$" || fail "no Wine virtual desktop within 40 s" || return 1
  E2E_DESKTOP="${WAITED%% *}"
  wait_for $((ARRIVE_MS / 1000 + 40)) main_window || fail "the main window did not show in the virtual desktop" || return 1
  sleep 1
  shot_window main-buttons "$(main_window)"
  painted "$(main_window)" || fail_later "the main window shows nothing (one flat colour)"
}
case_desktop_destroy() {
  wine_run 40 explorer "$DESKTOP_ARG" "$PROG/Talvaron.exe" Destroy
  (($? == 124)) && fail "'Talvaron.exe Destroy' did not end within 40 s" && return 1
  wait_gone 15 main_window || fail "the main window is still shown after 'Destroy'"
}
E2E_SHOT_PREFIX=desktop-
run_case "virtual desktop: the window shows on the receiver's arrival" case_desktop_start
desktop_cases=(
  "virtual desktop: the message box" case_message_box
  "virtual desktop: a skinned menu with a submenu" case_menu_with_submenu
  "virtual desktop: the key-combination window" case_setup_window_combination
  "virtual desktop: the macro window records keys through the keyboard hook" case_macro_recorded_through_the_keyboard_hook
  "virtual desktop: the colour dialog opens and returns" case_colour_dialog
  "virtual desktop: the save and open dialogs open and return" case_file_dialogs
  "virtual desktop: 'Destroy' ends the program" case_desktop_destroy
)
for ((i = 0; i < ${#desktop_cases[@]}; i += 2)); do
  if [[ -n "${E2E_DESKTOP:-}" ]] && main_window >/dev/null; then
    run_case "${desktop_cases[i]}" "${desktop_cases[i + 1]}"
  else
    run_case "${desktop_cases[i]}" fail "not run: the program's window is not shown in the virtual desktop"
  fi
done
kill "$PROGRAM_PID" 2>/dev/null; wait "$PROGRAM_PID" 2>/dev/null
E2E_DESKTOP="" E2E_SHOT_PREFIX=""

# High-DPI screens: the prefix's dpi (LogPixels) at 96, 144 and 192, each with a fresh program
# folder. The main window is 940x620 scaled (within a pixel) and shows its skin resampled, a click
# at the scaled place of Btn5 opens its menu, and the menu's rows and text grow with the system
# menu font of that dpi. Wine reads LogPixels when a program starts; the server is restarted so
# that no program of the old dpi lives on.
set_prefix_dpi() {
  "$WINESERVER" -k 2>/dev/null; "$WINESERVER" -w 2>/dev/null
  WINEDEBUG=-all "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  "$WINESERVER" -k 2>/dev/null; "$WINESERVER" -w 2>/dev/null
}
case_screen_at_dpi() {
  PROG="$E2E_WORK/TalvaronDpi$E2E_DPI"
  cp -r "$DIST" "$PROG"
  TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=2000 wine_start PROGRAM_PID "$PROG/Talvaron.exe"
  running_pids+=("$PROGRAM_PID")
  wait_for 60 main_window ||
    fail "no main window of $(scaled "$MAIN_W")x$(scaled "$MAIN_H") at $E2E_DPI dpi ($(visible_windows | head -3 | tr '\n' ';'))" || return 1
  local main="$WAITED"
  sleep 1
  shot_window main "$main"
  shows_skin "$main" $MAIN_INI skin_button_control.ini || fail_later "the main window does not show its skin at $E2E_DPI dpi"
  main_click "Button Page"
  open_button_menu 5 || fail "a click at the scaled place of Btn5 opened no menu" || return 1
  sleep 0.5
  shot menu
  frame_and_text "$MENU" 255 0 0 || fail_later "the menu lacks its red frame or its item texts"
  frame_on_bottom_edge "$MENU" || fail_later "the menu's frame line is not on its bottom edge at $E2E_DPI dpi"
  local h text
  read -r _ _ _ _ h _ <<<"$MENU"
  ((h >= MENU_ROWS * ($(scaled 19) - 2) && h <= MENU_ROWS * $(scaled 19) + $(scaled 12))) ||
    fail_later "the menu is $h high, not $MENU_ROWS rows of about $(scaled 19)"
  text="$(menu_text_height "$MENU")"
  ((${text:-0} >= $(scaled 9) && ${text:-0} <= $(menu_item_h))) ||
    fail_later "the menu's text is ${text:-?} pixels high, not the menu font's at $E2E_DPI dpi"
  xdotool key Escape; sleep 0.5
  wine_run 40 "$PROG/Talvaron.exe" Destroy
  wait_exit "$PROGRAM_PID" 15 || fail "the program did not end after 'Destroy'"
}
for E2E_DPI in 96 144 192; do
  set_prefix_dpi "$E2E_DPI"
  E2E_SHOT_PREFIX="dpi$E2E_DPI-" run_case "at $E2E_DPI dpi: the window, its clicks and the menu font are scaled" case_screen_at_dpi
done
# The same screens on a small desktop: every window inside it, drawn at the largest scale that fits.
for E2E_SCREEN_DPI in 144 192; do
  set_prefix_dpi "$E2E_SCREEN_DPI"
  E2E_DPI=$E2E_SCREEN_DPI E2E_SHOT_PREFIX="small$E2E_SCREEN_DPI-" \
    run_case "a ${SMALL_W}x$SMALL_H desktop at $E2E_SCREEN_DPI dpi: every window inside it, plain clicks work" case_small_desktop
done
set_prefix_dpi 96
E2E_DPI=96 E2E_SHOT_PREFIX=""

run_case "a low battery raises the tray icon's balloon once" case_low_battery_balloon
run_case "the installer installs, the program runs from its folder, the uninstaller removes it" case_installer
run_case "the installer in Russian, and uninstalling the running program leaves nothing" case_installer_in_russian
run_case "the installer in Simplified Chinese, over the running program, and in the stored language" case_installer_in_simplified_chinese
run_case "virtual desktop: installing over and uninstalling the running program end it by its own hand-over" case_installer_over_the_running_program
run_case "the installer stops, changing nothing, when a running copy cannot be ended" case_installer_stops_when_the_program_stays

((E2E_FAILED)) && e2e_log "failed: $(printf '%s; ' "${E2E_FAILURES[@]}")"
echo "e2e: $E2E_PASSED passed, $E2E_FAILED failed"
((E2E_FAILED == 0))
