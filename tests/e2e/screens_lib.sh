# Helpers of the window tests that drive the profile screens and the high scores through
# the real menus. Source after lib.sh, from inside the run folder copy.
# config_line below reads the settings with it.
[ -x "$TOOLS_DIR/config_tool" ] || fail "missing $TOOLS_DIR/config_tool"

shots="${SHOTS_DIR:-$PWD}"
mkdir -p "$shots"
capture() { import -window root "$shots/$1"; }
# "r,g,b" of one pixel of a capture (0..255 each).
rgb() {
    /usr/bin/convert "$shots/$1" -format "%[fx:int(255*p{$2,$3}.r+.5)],%[fx:int(255*p{$2,$3}.g+.5)],%[fx:int(255*p{$2,$3}.b+.5)]" info:
}
red() { rgb "$@" | cut -d, -f1; }
light() { [ "$(red "$1" "$2" "$3")" -gt 150 ] || fail "$1: ($2, $3) is not on a panel: $(rgb "$1" "$2" "$3")"; }
dark() { [ "$(red "$1" "$2" "$3")" -lt 60 ] || fail "$1: ($2, $3) is not the darkened screen: $(rgb "$1" "$2" "$3")"; }
is_rgb() { [ "$(rgb "$1" "$2" "$3")" = "$4" ]; }

# Starts the game in the current folder and waits for its main menu: $pid, $win.
start_game() {
    rm -f log.txt
    LOG_FROM=0
    ./vorlaken >out.txt 2>&1 &
    pid=$!
    _cleanup_pids+=("$pid")
    wait_for_line log.txt 30 "MAIN MENU LOOP" || fail "the menu never started: $(tail -5 log.txt)"
    win=$(wait_window) || fail "no window"
}

# Waits (up to 10 s) for the game to end and fails unless it ends with status 0.
expect_exit_0() {
    local i rc
    for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "$1: the game did not end"
    set +e; wait "$pid"; rc=$?; set -e
    [ "$rc" = 0 ] || fail "$1: exit status $rc: $(tail -5 log.txt)"
}

# One held press, then the pause the menu engine needs before the next one.
tap() { press_key "$1" 0.2; sleep "${2:-0.4}"; }
taps() { local i; for i in $(seq 1 "$2"); do tap "$1"; done; }

# The settings file as the game reads it.
config_line() { "$TOOLS_DIR/config_tool" show; }
# The game saves it once the screen that changed it has closed: waits up to 5 s for it.
expect_last_profile() {
    local i
    for i in $(seq 1 50); do
        config_line 2>/dev/null | grep -q "^lastProfile=$1 " && return 0
        sleep 0.1
    done
    fail "$2: tower.cfg holds $(config_line 2>&1), not lastProfile=$1"
}

# The profile folders in the order the game's list takes them (the folder's own order).
profile_rows() {
    local n
    for n in $(ls -U profiles); do
        case $n in .*) continue ;; esac
        [ -f "profiles/$n/$n.vkp" ] && echo "$n"
    done
    return 0
}
# Row of a profile in the chooser: row 0 is "CREATE NEW PROFILE".
row_of() { profile_rows | grep -nxF "$1" | cut -d: -f1; }

# From the main menu: the "Profile" sub-menu, on "View Profile".
open_profile_menu() { menu_to Profile; hold_until Return "  menu chose Profile"; }
# From a sub-menu: Escape held puts the cursor on "Back" and, held on, chooses it.
leave_sub_menu() { hold_until Escape "  menu chose Back"; }
# The chooser's list area at (200, 300): light while no box covers and dims it (capture $1).
no_box() { capture "$1"; light "$1" 200 300; }
# The list area in capture $1 dimmed under a box.
dimmed() { [ "$(red "$1" 200 300)" -lt 130 ] || fail "$1: no box over the list: $(rgb "$1" 200 300)"; }
# The sub-menu's cursor rests on "Change Profile": the chooser, once it takes keys.
open_chooser() { hold_until Return "  menu chose Change Profile"; wait_chooser 10 open; }
# In the chooser: Down to row $1 (it opens on row 0, "CREATE NEW PROFILE"), each press
# once the last one has moved the cursor.
chooser_to_row() {
    local i
    for i in $(seq 1 "$1"); do tap_until Down "  chooser on row *"; done
    [ "$1" = 0 ] || [ "$(last_logged "  chooser on row ")" = "$1" ] ||
        fail "the chooser's cursor is on row $(last_logged "  chooser on row "), not $1"
}
# Opens the chooser, picks a profile's row and closes the "Profile Changed!" box.
switch_to() {
    open_chooser
    chooser_to_row "$(row_of "$1")"
    tap_until Return "  box Profile Changed!"
    answer_box "Profile Changed!"
    wait_chooser 10 closed
    expect_last_profile "$1" "the switch to $1"
}
# The first start's name field (a white box in a grey frame) and the chooser's.
first_run_field() { is_rgb "$1" 300 250 255,255,255 && is_rgb "$1" 129 249 80,80,80; }
create_field() { is_rgb "$1" 300 200 255,255,255 && is_rgb "$1" 139 200 80,80,80; }
# Black ink of typed text in a field whose text starts at ($2, $3), past where the cursor
# glyph stands before the first letter.
typed_in() {
    local n
    n=$(pixels find "$shots/$1" $(($2 + 8)) $(($3 + 1)) $(($2 + 50)) $(($3 + 16)) 0 0 0 0)
    [ "$n" -gt 15 ] || fail "$1: no typed text at ($2, $3): $n ink pixels"
}
# A box over the first start's dialog, which is gone.
box_without_field() { light "$1" 320 200 && ! first_run_field "$1"; }
# The first start's dialog left with Escape (the guest takes it), each step once it shows.
take_guest_at_first_run() {
    wait_for_count "  text entry open" 20 || fail "no name entry at the first start"
    wait_shot first_run.png 8 first_run_field || fail "no name dialog on the first start"
    tap_until Escape "  box Oh Well..."
    wait_shot oh_well.png 4 box_without_field || fail "no box after Escape"
    answer_box "Oh Well..."
    wait_shot menu.png 4 light 20 440 # the menu, no longer dimmed
}
# Captures $1 again and again (up to $2 seconds) until the check "$3 $1 ARGS..." passes;
# a loaded machine draws late. The checks that fail call fail(), so they run in a subshell.
wait_shot() {
    local name=$1 secs=$2 check=$3 i
    shift 3
    for i in $(seq 1 $((secs * 3))); do
        capture "$name"
        ( "$check" "$name" "$@" ) >/dev/null 2>&1 && return 0
        sleep 0.3
    done
    "$check" "$name" "$@"
}
