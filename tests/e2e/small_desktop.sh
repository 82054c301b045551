# End-to-end cases of a screen too small for the program's windows at its scale: a 1400x900 Wine
# virtual desktop with the prefix's LogPixels at 144 and 192 (a laptop at 150 and 200 %). Every
# window must lie wholly inside the desktop, drawn at the screen's scale when it fits there and
# at the largest scale at which it fits otherwise, and take plain clicks where it shows. Sourced
# by run-e2e.sh, which gives the helpers (lib.sh), PROG, DIST and E2E_DPI.

SMALL_NAME=talvaron-small
SMALL_W=1400 SMALL_H=900

# scaled_at DPI N: a length of the skin set drawn at DPI, rounded as the program rounds it.
scaled_at() { echo $((($2 * $1 + 48) / 96)); }

# fitting_dpi: the dpi the main window must be drawn at on the small desktop at E2E_DPI.
fitting_dpi() {
  local d
  for ((d = E2E_DPI; d > 24; d--)); do
    (($(scaled_at $d "$MAIN_W") <= SMALL_W && $(scaled_at $d "$MAIN_H") <= SMALL_H)) && break
  done
  echo $d
}

# inside_desktop WINDOW_LINE: the window lies wholly inside the desktop (Wine's virtual desktop has
# no taskbar: all of it is work area).
inside_desktop() {
  local x y w h
  read -r _ x y w h _ <<<"$1"
  ((x >= 0 && y >= 0 && x + w <= SMALL_W && y + h <= SMALL_H))
}

# plain_click X Y: the pointer goes there, and one click as xdotool makes it, press and release
# together.
plain_click() {
  [[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$1 y:$2 "* ]] || xdotool mousemove --sync "$1" "$2"
  xdotool click 1
  sleep 0.4
}

# plain_click_item WINDOW_LINE INI ITEM: a plain click in the middle of a skin item of a window (or
# of a page of the main window, with OFFSET_X and OFFSET_Y), at the scale E2E_DPI.
plain_click_item() {
  local rect x y w h wx wy
  rect="$(item_rect "$2" "$3")" || { echo "no item '$3' in $2" >&2; return 1; }
  read -r x y w h <<<"$rect"
  read -r _ wx wy _ <<<"$1"
  plain_click $((wx + $(scaled $((${OFFSET_X:-0} + x + w / 2))))) $((wy + $(scaled $((${OFFSET_Y:-0} + y + h / 2)))))
}

# new_window_after BEFORE: the first visible window that is not among the ids BEFORE.
new_window_after() {
  visible_windows | awk -v before=" $(tr '\n' ' ' <<<"$1") " 'index(before, " " $1 " ") == 0 { print; found = 1; exit } END { exit !found }'
}

# look_inside NAME WINDOW_LINE WHAT: a screenshot of the window; it must lie inside the desktop and
# show a picture.
look_inside() {
  shot_window "$1" "$2"
  inside_desktop "$2" || fail_later "$3 at $(cut -d' ' -f2-5 <<<"$2") is not wholly inside the ${SMALL_W}x$SMALL_H desktop"
  painted "$2" || fail_later "$3 shows nothing (one flat colour)"
}

case_small_desktop() {
  PROG="$E2E_WORK/TalvaronSmall$E2E_DPI"
  cp -r "$DIST" "$PROG"
  TALVARON_DEMO=1 TALVARON_DEMO_ARRIVE_MS=2000 wine_start PROGRAM_PID explorer "/desktop=$SMALL_NAME,${SMALL_W}x$SMALL_H" "$PROG/Talvaron.exe"
  running_pids+=("$PROGRAM_PID")
  wait_for 40 window_named "^$SMALL_NAME - Wine desktop\$" || fail "no Wine virtual desktop within 40 s" || return 1
  local E2E_DESKTOP="${WAITED%% *}"
  local E2E_DPI fit
  fit="$(E2E_DPI=$E2E_SCREEN_DPI fitting_dpi)"
  E2E_DPI=$fit  # what the windows are drawn at: scaled() and the clicks follow it
  wait_for 60 main_window ||
    fail "no main window of $(scaled "$MAIN_W")x$(scaled "$MAIN_H") (drawn at $fit dpi) on the ${SMALL_W}x$SMALL_H desktop at $E2E_SCREEN_DPI dpi ($(visible_windows | head -3 | tr '\n' ';'))" ||
    return 1
  local main="$WAITED" before
  sleep 1
  look_inside small-main "$main" "the main window"
  shows_skin "$main" $MAIN_INI skin_button_control.ini || fail_later "the main window does not show its skin"

  # Btn5's menu opens on a plain click where the item shows.
  OFFSET_X=0 OFFSET_Y=0 plain_click_item "$main" $MAIN_INI "Button Page"
  before="$(visible_windows | cut -d' ' -f1)"
  OFFSET_X=$PAGE_X OFFSET_Y=$PAGE_Y plain_click_item "$main" skin_button_control.ini Btn5
  wait_for 10 new_window_after "$before" || fail "a plain click on Btn5 opened no menu" || return 1
  sleep 0.5
  look_inside small-menu "$WAITED" "Btn5's menu"
  frame_on_bottom_edge "$WAITED" || fail_later "the menu's frame line is not on its bottom edge"
  xdotool key Escape; sleep 0.5

  # The message box (Btn1 cannot be given away) and its OK.
  before="$(visible_windows | cut -d' ' -f1)"
  OFFSET_X=$PAGE_X OFFSET_Y=$PAGE_Y plain_click_item "$main" skin_button_control.ini Btn1
  wait_for 10 new_window_after "$before" || fail "a plain click on Btn1 opened no message box" || return 1
  local box="$WAITED"
  sleep 0.5
  look_inside small-message-box "$box" "the message box"
  OFFSET_X=0 OFFSET_Y=0 plain_click_item "$box" skin_message_hint.ini BUTTON_OK1
  wait_gone 10 window_named_id "${box%% *}" || fail "a plain click on OK did not close the message box" || return 1

  # The macro manager from Btn3's menu, and its close control.
  before="$(visible_windows | cut -d' ' -f1)"
  OFFSET_X=$PAGE_X OFFSET_Y=$PAGE_Y plain_click_item "$main" skin_button_control.ini Btn3
  wait_for 10 new_window_after "$before" || fail "a plain click on Btn3 opened no menu" || return 1
  MENU="$WAITED" MENU_ROWS="$(menu_rows_of_button 3)"
  before="$(visible_windows | cut -d' ' -f1)"
  plain_click $(menu_row_point $MENU_ROW_MacroManagement)
  wait_for 10 window_near "$(scaled "$MACRO_W")" "$(scaled "$MACRO_H")" || fail "the macro manager did not open" || return 1
  local macros="$WAITED"
  sleep 0.5
  look_inside small-macro-manager "$macros" "the macro manager"
  OFFSET_X=0 OFFSET_Y=0 plain_click_item "$macros" skin_macro_manager.ini BUTTON_EXIT
  wait_gone 10 window_named_id "${macros%% *}" || fail "a plain click on its close control did not close the macro manager" || return 1

  # The main window's close control hides it to the tray.
  OFFSET_X=0 OFFSET_Y=0 plain_click_item "$main" $MAIN_INI BUTTON_EXIT
  wait_gone 10 main_window || fail "a plain click on the close control did not close the main window" || return 1
  wine_run 40 explorer "/desktop=$SMALL_NAME,${SMALL_W}x$SMALL_H" "$PROG/Talvaron.exe" Destroy
  wait_exit "$PROGRAM_PID" 15 || fail "the program did not end after 'Destroy'"
}

# frame_on_bottom_edge MENU_LINE: the menu's bottom row is its red frame line and the two rows above
# it are not (the line lies on the window's edge, not inside it), along the middle of the menu.
frame_on_bottom_edge() {
  local x y w h row means
  read -r _ x y w h _ <<<"$1"
  means="$(screen | convert miff:- -crop "$((w - 16))x3+$((x + 8))+$((y + h - 3))" +repage -crop "$((w - 16))x1" +repage \
    -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]\n' info: 2>/dev/null)"
  awk 'NR <= 2 { if ($1 > 0.5 && $2 < 0.2 && $3 < 0.2) bad = 1 } NR == 3 { last = ($1 > 0.9 && $2 < 0.1 && $3 < 0.1) }
       END { exit !(NR == 3 && last && !bad) }' <<<"$means" || { e2e_log "the menu's bottom rows (r g b): $(tr '\n' ';' <<<"$means")"; return 1; }
}

# window_named_id ID: the window with that id while it is visible.
window_named_id() { visible_windows | awk -v id="$1" '$1 == id { print; found = 1; exit } END { exit !found }'; }
