# Helpers of the end-to-end tests: Talvaron.exe under Wine on an X display, driven from outside
# with xdotool like a user, observed through its windows, screenshots and files.
#
# Needs WINE, WINEPREFIX and DISPLAY (a running Xvfb and an initialised prefix), and xdotool,
# xwininfo and ImageMagick's import and convert.

E2E_SKINS="${E2E_SKINS:?}"           # the skin set the program folder carries
E2E_SHOTS="${E2E_SHOTS:-}"           # where screenshots go (none when empty)
E2E_TIMEOUT="${E2E_TIMEOUT:-20}"     # seconds any single wait may take

e2e_log() { printf '[e2e] %s\n' "$*"; }

# ---- running the program

# wine_start NAME EXE [ARGS...]: starts a Windows program in the background; its pid (the Wine
# process that is the Windows process) in the variable NAME. E2E_WINEDEBUG, when set, is Wine's
# debug channel choice for it (its lines go to wine.log too).
wine_start() {
  local var="$1"; shift
  WINEDEBUG="${E2E_WINEDEBUG:--all}" "$WINE" "$@" >>"$E2E_WORK/wine.log" 2>&1 &
  printf -v "$var" '%s' "$!"
}

# wine_run SECONDS EXE [ARGS...]: runs a Windows program to its end; its exit status, or 124 when
# it did not end in time.
wine_run() {
  local secs="$1"; shift
  WINEDEBUG=-all timeout "$secs" "$WINE" "$@" >>"$E2E_WORK/wine.log" 2>&1
}

# wait_exit PID SECONDS: true when the process ended within the time.
wait_exit() {
  local pid="$1" secs="$2" i
  for ((i = 0; i < secs * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# ---- windows

# Visible top-level X windows: "id x y width height name" per line, front first. Two calls for the
# whole screen (the X server's tree, and which of its windows are viewable), so that waits can poll.
# With E2E_DESKTOP set to the X window of a Wine virtual desktop, the program's windows are that
# window's children.
visible_windows() {
  local ids="" id tree=(-root) found listing try
  [[ -n "${E2E_DESKTOP:-}" ]] && tree=(-id "$E2E_DESKTOP")
  # A window destroyed while either tool asks the server about it (a dialog just closed) makes the
  # whole query fail with an X error (BadWindow) and print no window at all, which is no answer:
  # both are asked again. (xdotool's status 1 alone means that no window matched.)
  for ((try = 0; try < 10; try++)); do
    found="$(xdotool search --onlyvisible --maxdepth $((${#tree[@]} == 2 ? 2 : 1)) --classname '.*' 2>&1)"
    [[ "$found" == *"X Error"* ]] && continue
    listing="$(xwininfo "${tree[@]}" -tree 2>/dev/null)" && break
  done
  ((try < 10)) || { echo "visible_windows: the X server's window list could not be read" >&2; return 1; }
  for id in $(grep -E '^[0-9]+$' <<<"$found"); do
    ids+=" $(printf '0x%x' "$id")"
  done
  awk -v ids="$ids " '
    /^     0x[0-9a-f]+ / {
      if (index(ids, " " $1 " ") == 0) next
      name = ""
      if (match($0, /^     0x[0-9a-f]+ "/)) {
        rest = substr($0, RLENGTH + 1)
        name = substr(rest, 1, index(rest, "\": (") - 1)
      }
      geo = $(NF - 1); abs = $NF
      split(geo, g, /[x+-]/)
      n = split(abs, a, /[+]/)
      line = $1 " " a[2] " " a[3] " " g[1] " " g[2] (name == "" ? "" : " " name)
      lines[++count] = line
    }
    END { for (i = count; i >= 1; i--) print lines[i] }' <<<"$listing"
}

# window_sized W H: the first visible window of exactly that size ("id x y w h name"), or fails.
window_sized() {
  visible_windows | awk -v w="$1" -v h="$2" '$4 == w && $5 == h { print; found = 1; exit } END { exit !found }'
}

# window_near W H: the first visible window of that size within a pixel each way (a window scaled
# for a screen's dpi rounds its edges), or fails.
window_near() {
  visible_windows | awk -v w="$1" -v h="$2" '($4 - w) ^ 2 <= 1 && ($5 - h) ^ 2 <= 1 { print; found = 1; exit } END { exit !found }'
}

# window_named REGEX: the first visible window whose name matches, or fails.
window_named() {
  visible_windows | awk -v re="$1" '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ ?/, "", n) } n ~ re { print; found = 1; exit } END { exit !found }'
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds (its output is kept in WAITED).
wait_for() {
  local secs="$1" i; shift
  for ((i = 0; i < secs * 5; i++)); do
    if WAITED="$("$@")"; then return 0; fi
    sleep 0.2
  done
  return 1
}

# wait_gone SECONDS COMMAND...: waits until COMMAND fails.
wait_gone() {
  local secs="$1" i; shift
  for ((i = 0; i < secs * 5; i++)); do
    "$@" >/dev/null || return 0
    sleep 0.2
  done
  return 1
}

# ---- the skin set: where things are

# The screen's dpi (the prefix's LogPixels): the program lays its windows out in the skin set's
# pixels and shows them at E2E_DPI / 96 of that size. scaled N: a length of the skin set on the
# screen, rounded as the program rounds it.
E2E_DPI="${E2E_DPI:-96}"
scaled() { echo $((($1 * E2E_DPI + 48) / 96)); }

# picture_size FILE: "w h" of a skin picture.
picture_size() { convert "$E2E_SKINS/$1" -format '%w %h' info: 2>/dev/null; }

# skin_picture INI: the normal picture of a skin file.
skin_picture() { tr -d '\r' <"$E2E_SKINS/$1" | sed -n 's/^Normal=//p' | head -1; }

# skin_size INI: "w h" of the window or page a skin file draws.
skin_size() { picture_size "$(skin_picture "$1")"; }

# item_rect INI ITEM: "x y w h" of an item of a skin file.
item_rect() {
  awk -F'[=,]' -v item="$2" '/^\[BUTTONPOS\]/ { on = 1; next } /^\[/ { on = 0 } on && $2 == item { print $3, $4, $5, $6; found = 1; exit } END { exit !found }' \
    "$E2E_SKINS/$1" | tr -d '\r'
}

# ---- what the user does

# A plain click: the press and the release are sent in the same instant, as a fast click, a
# touchpad tap or another program's click reach the program; it must count as a click all the same.
# Then a moment for the program to show what the click did.
click_at() {  # X Y [BUTTON]
  # mousemove --sync waits for the pointer to move: when it is already there (a second click on
  # the same item) it waited some 15 s under Wine for a motion that never came.
  [[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$1 y:$2 "* ]] || xdotool mousemove --sync "$1" "$2"
  xdotool click "${3:-1}"
  sleep 0.3
}

# click_item WINDOW_LINE INI ITEM [DX DY]: clicks the middle of an item (or DX, DY into it) of a
# skin drawn at the window's origin plus OFFSET_X/OFFSET_Y (a page inside the main window).
click_item() {
  local win="$1" ini="$2" item="$3" rect x y w h wx wy
  rect="$(item_rect "$ini" "$item")" || { echo "no item '$item' in $ini" >&2; return 1; }
  read -r x y w h <<<"$rect"
  read -r _ wx wy _ <<<"$win"
  local px=$((wx + $(scaled $((${OFFSET_X:-0} + x + ${4:-$((w / 2))}))))) py=$((wy + $(scaled $((${OFFSET_Y:-0} + y + ${5:-$((h / 2))})))))
  click_at "$px" "$py"
}

# ---- the program's windows, from the skin set

MAIN_INI=skin_config.ini
read -r MAIN_W MAIN_H <<<"$(skin_size $MAIN_INI)"
read -r PAGE_X PAGE_Y _ <<<"$(item_rect $MAIN_INI "Page position")"
read -r HINT_W HINT_H <<<"$(skin_size skin_message_hint.ini)"
read -r COMBO_W COMBO_H <<<"$(skin_size skin_combo.ini)"
read -r MACRO_W MACRO_H <<<"$(skin_size skin_macro_manager.ini)"
main_window() { window_near "$(scaled "$MAIN_W")" "$(scaled "$MAIN_H")"; }
main_click() { OFFSET_X=0 OFFSET_Y=0 click_item "$(main_window)" $MAIN_INI "$@"; }
page_click() { OFFSET_X=$PAGE_X OFFSET_Y=$PAGE_Y click_item "$(main_window)" "$1" "${@:2}"; }

# ---- the skinned menus

# menu_item_h: the item height of the open menu (MENU): the rows share its height but for a thin
# frame. The system's menu metrics grow with the dpi, a little less than in proportion.
menu_item_h() {
  local h
  read -r _ _ _ _ h _ <<<"$MENU"
  echo $((h / MENU_ROWS))
}

# The button menu lists the functions in the order of the function table; three entries appear
# only on their own button (DPI + on Btn5, DPI - on Btn4, fire key on Btn10, DPI cycle on Btn13).
MENU_ROW_MacroManagement=0
MENU_ROW_MouseBtnLeft=1
MENU_ROW_HotKey=7
MENU_ROW_Editor=8
menu_rows_of_button() { case "$1" in 4 | 5 | 10 | 13) echo 13 ;; *) echo 12 ;; esac; }

# open_button_menu N: clicks BtnN on the button page and waits for its popup menu; MENU holds
# "id x y w h" of the menu window.
open_button_menu() {
  local before
  before="$(visible_windows | cut -d' ' -f1)"
  page_click skin_button_control.ini "Btn$1"
  new_window() { visible_windows | awk -v before=" $(tr '\n' ' ' <<<"$before") " 'index(before, " " $1 " ") == 0 { print; found = 1; exit } END { exit !found }'; }
  wait_for 10 new_window || return 1
  MENU="$WAITED"
  MENU_ROWS="$(menu_rows_of_button "$1")"
}

# menu_row_point ROW: the middle of a row of the open menu ("x y"). The frame takes what the rows
# leave of the window's height, half above and half below.
menu_row_point() {
  local x y w h
  read -r _ x y w h _ <<<"$MENU"
  local item_h border
  item_h="$(menu_item_h)"
  border=$(((h - MENU_ROWS * item_h) / 2))
  echo "$((x + w / 2)) $((y + border + $1 * item_h + item_h / 2))"
}

choose_menu_row() {
  local p
  p="$(menu_row_point "$1")"
  click_at $p
}

# record_macro WINDOW_LINE NAME KEY...: in the macro window, makes a new macro NAME and records the
# keys (xdotool key names) typed between the two clicks on its record button.
record_macro() {
  local win="$1" name="$2"; shift 2
  OFFSET_X=0 OFFSET_Y=0 click_item "$win" skin_macro_manager.ini BUTTON_New
  xdotool type --delay 80 "$name"; sleep 0.2; xdotool key Return; sleep 0.5
  OFFSET_X=0 OFFSET_Y=0 click_item "$win" skin_macro_manager.ini BUTTON_Start_Record
  sleep 0.5
  xdotool key --delay 150 "$@"
  sleep 0.5
  OFFSET_X=0 OFFSET_Y=0 click_item "$win" skin_macro_manager.ini BUTTON_Start_Record
}

# ---- observations

# screen: the whole screen as a picture (ImageMagick's MIFF) on standard output.
# Not xwd: Wine gives each of its X windows a colormap of its own, and xwd's reading of the root
# window then composes a window that lies over another one of the same program as black, although
# the screen shows it. import reads the screen as it is.
screen() { import -silent -window root miff:- 2>/dev/null; }

# picture_id WINDOW_LINE [SKIP_TOP]: a fingerprint of what the screen shows of the window (below
# its top SKIP_TOP rows); a change of what it shows changes it.
picture_id() {
  local x y w h top="${2:-0}"
  read -r _ x y w h _ <<<"$1"
  screen | convert miff:- -crop "${w}x$((h - top))+$x+$((y + top))" +repage rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# shot NAME: a screenshot of the whole screen into the shots folder.
shot() {
  [[ -n "$E2E_SHOTS" ]] || return 0
  mkdir -p "$E2E_SHOTS"
  screen | convert miff:- "$E2E_SHOTS/${E2E_SHOT_PREFIX:-}$1.png" 2>/dev/null
}

# shot_window NAME WINDOW_LINE [MARGIN]: a screenshot cut to a window (and MARGIN pixels around it).
shot_window() {
  [[ -n "$E2E_SHOTS" ]] || return 0
  local name="$1" m="${3:-0}" x y w h
  read -r _ x y w h _ <<<"$2"
  mkdir -p "$E2E_SHOTS"
  screen | convert miff:- -crop "$((w + 2 * m))x$((h + 2 * m))+$((x - m < 0 ? 0 : x - m))+$((y - m < 0 ? 0 : y - m))" +repage \
    "$E2E_SHOTS/${E2E_SHOT_PREFIX:-}$name.png" 2>/dev/null
}

# painted WINDOW_LINE: true when the window shows a picture, not one flat colour (a window the
# program never painted stays black under X). The inner part is looked at, so that the corners a
# window shape cuts away do not count.
painted() {
  local x y w h sd
  read -r _ x y w h _ <<<"$1"
  sd="$(screen | convert miff:- -crop "$((w * 3 / 4))x$((h * 3 / 4))+$((x + w / 8))+$((y + h / 8))" +repage \
    -colorspace Gray -format '%[fx:standard_deviation]' info: 2>/dev/null)"
  awk -v sd="${sd:-0}" 'BEGIN { exit !(sd > 0.02) }'
}

# shows_skin WINDOW_LINE INI [PAGE_INI]: true when the window on the screen is its skin's normal
# picture, save for what is drawn over it (captions, edits, lists, pressed buttons): at most a fifth
# of its pixels differ by more than a little (the JPEG pictures are not exact). The skins are dark,
# yet a black window differs in a third to three quarters of its pixels; the windows as drawn differ
# in 1 to 12 %. With PAGE_INI, that page's normal picture lies over the window's at the skin's
# "Page position" (the main window with a page). A window on a scaled screen is compared with the
# picture resized to the window's size.
shows_skin() {
  local x y w h pic page_x page_y expected differ
  read -r _ x y w h _ <<<"$1"
  pic="$E2E_SKINS/$(skin_picture "$2")"
  [[ -f "$pic" ]] || { e2e_log "no normal picture for $2"; return 1; }
  local make=(convert "$pic")
  if [[ -n "${3:-}" ]]; then
    read -r page_x page_y _ <<<"$(item_rect "$2" "Page position")"
    make+=("$E2E_SKINS/$(skin_picture "$3")" -geometry "+$page_x+$page_y" -composite)
  fi
  [[ "$(picture_size "$(skin_picture "$2")")" == "$w $h" ]] || make+=(-resize "${w}x${h}!")
  expected="$(mktemp --suffix=.png)"
  "${make[@]}" "$expected" 2>/dev/null
  differ="$(screen | convert miff:- -crop "${w}x${h}+$x+$y" +repage png:- 2>/dev/null |
    compare -metric AE -fuzz 12% png:- "$expected" null: 2>&1)"
  rm -f "$expected"
  awk -v d="${differ%% *}" -v all=$((w * h)) 'BEGIN { exit !(d ~ /^[0-9.e+]+$/ && d <= all / 5) }'
}

# frame_and_text WINDOW_LINE R G B: true when a skinned menu shows what its look puts there: its
# frame in the colour R G B (most of the top row) and light item text inside (enough pixels with
# every channel above 200), on a panel that is not that text colour all over.
frame_and_text() {
  local x y w h img
  read -r _ x y w h _ <<<"$1"
  img="$(screen | convert miff:- -crop "${w}x${h}+$x+$y" +repage -depth 8 txt:- 2>/dev/null)"
  awk -v w="$w" -v h="$h" -v r="$2" -v g="$3" -v b="$4" '
    match($0, /^[0-9]+,[0-9]+: *\([0-9]+,[0-9]+,[0-9]+/) {
      split(substr($0, 1, RLENGTH), f, /[,:() ]+/)
      px = f[1]; py = f[2]; cr = f[3]; cg = f[4]; cb = f[5]
      if (py == 0 && cr == r && cg == g && cb == b) top++
      if (px > 2 && py > 2 && px < w - 3 && py < h - 3) {
        inner++
        if (cr > 200 && cg > 200 && cb > 200) light++
      }
    }
    END { exit !(top >= w * 0.8 && light >= 50 && light < inner * 0.5) }' <<<"$img"
}

# menu_text_height WINDOW_LINE: the height in pixels of the light item text of the open menu's first
# row (every channel above 200), which grows with the menu font.
menu_text_height() {
  local x y w h item_h border
  read -r _ x y w h _ <<<"$1"
  item_h="$(menu_item_h)"
  border=$(((h - MENU_ROWS * item_h) / 2))
  screen | convert miff:- -crop "$((w - 2 * border))x${item_h}+$((x + border))+$((y + border))" +repage \
    -channel RGB -separate -evaluate-sequence min -threshold 78% -bordercolor black -border 1 -trim \
    -format '%h' info: 2>/dev/null
}

# pixel X Y: the colour of one screen pixel as "r g b".
pixel() {
  screen | convert miff:- -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# ---- results

E2E_PASSED=0
E2E_FAILED=0
E2E_FAILURES=()
# run_case NAME FUNCTION...: runs one case and reports it; the case signals failure with
# `fail MESSAGE` (which returns 1, so `|| return 1` ends the case there) or `fail_later MESSAGE`.
fail() { E2E_REASON="$*"; return 1; }
# fail_later MESSAGE: the case fails, but goes on (so that it closes what it opened).
fail_later() { E2E_LATER="${E2E_LATER:+$E2E_LATER; }$*"; }
run_case() {
  local name="$1"; shift
  # E2E_ONLY=REGEX runs only the cases whose names match (for working on a few).
  [[ -n "${E2E_ONLY:-}" && ! "$name" =~ $E2E_ONLY ]] && return 0
  local start=$SECONDS
  E2E_REASON=""
  E2E_LATER=""
  if "$@" && [[ -z "$E2E_LATER" ]]; then
    E2E_PASSED=$((E2E_PASSED + 1))
    e2e_log "PASS $name ($((SECONDS - start)) s)"
  else
    E2E_FAILED=$((E2E_FAILED + 1))
    E2E_FAILURES+=("$name")
    e2e_log "FAIL $name: ${E2E_REASON:-$E2E_LATER} ($((SECONDS - start)) s)"
    shot "failed-$name"
  fi
}

# run_program_cases NAME FUNCTION [NAME FUNCTION ...]: runs each case while the program
# (PROGRAM_PID) runs; once it has ended, the cases left fail as not run.
run_program_cases() {
  while (($# >= 2)); do
    if [[ -n "$PROGRAM_PID" ]] && kill -0 "$PROGRAM_PID" 2>/dev/null; then
      run_case "$1" "$2"
    else
      run_case "$1" fail "not run: the program is not running"
    fi
    shift 2
  done
}

# ---- the emulated receiver

# frame_count: how many frames the receiver's log (FRAMES) holds.
frame_count() { [[ -f "$FRAMES" ]] && wc -l <"$FRAMES" || echo 0; }

# frames_written BEFORE OUT: waits until the receiver's frame log (FRAMES) has taken nothing new for
# two seconds after its first BEFORE lines, and writes the new lines to OUT; fails when none came.
frames_written() {
  local before="$1" n=-1 same=0 now
  for _ in $(seq 100); do
    now=$(frame_count)
    if ((now == n && now > before)); then same=$((same + 1)); ((same >= 10)) && break; else same=0; fi
    n=$now
    sleep 0.2
  done
  ((n > before)) || return 1
  tail -n +"$((before + 1))" "$FRAMES" >"$2"
}

# apply_frames OUT: clicks the main window's Apply (main_click, the caller's) and writes the frames
# the write sent to OUT; fails when it sent none.
apply_frames() {
  local before
  before=$(frame_count)
  main_click BUTTON_APPLY
  frames_written "$before" "$1"
}
