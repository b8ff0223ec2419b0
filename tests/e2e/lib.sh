# Shared helpers of the end-to-end scripts. Source it: . "$SOURCE_DIR/tests/e2e/lib.sh"
set -euo pipefail

: "${RUN_DIR:?RUN_DIR must name the built run folder}"
: "${SOURCE_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"

_cleanup_dirs=()
_cleanup_pids=()
# Whether process $1 is still one this script started (its child, or a child of a subshell
# of it): the number of one that ended long ago may name another test's process by now.
_ours() {
    local parent
    parent=$(ps -o ppid= -p "$1" 2>/dev/null | tr -d ' ')
    [ -n "$parent" ] || return 1
    [ "$parent" = $$ ] || [ "$(ps -o ppid= -p "$parent" 2>/dev/null | tr -d ' ')" = $$ ]
}
_e2e_cleanup() {
    local rc=$? p d i live=()
    # a failed step may have been an X client that found no server: say what became of it
    if [ "$rc" != 0 ] && [ -n "${XVFB_PID:-}" ] && ! ps -o stat= -p "$XVFB_PID" 2>/dev/null | grep -qv Z; then
        echo "the test's X server (pid $XVFB_PID, $DISPLAY) had ended: $(tail -5 "$XVFB_LOG" 2>/dev/null | tr '\n' '|')" >&2
    fi
    for p in "${_cleanup_pids[@]:-}"; do [ -n "$p" ] && _ours "$p" && live+=("$p"); done
    for p in "${live[@]:-}"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done
    # SIGTERM ends a game through its shutdown, which may hang once the X server is gone:
    # KILL what is left
    for p in "${live[@]:-}"; do
        [ -z "$p" ] && continue
        for i in $(seq 1 30); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        _ours "$p" && kill -KILL "$p" 2>/dev/null || true
    done
    # a test's own last steps (define after_stop), which never change its exit status
    if declare -F after_stop >/dev/null; then after_stop || true; fi
    [ -n "${VORLAKEN_KEEP:-}" ] || for d in "${_cleanup_dirs[@]:-}"; do [ -z "$d" ] || rm -rf "$d"; done
    exit "$rc"
}
trap _e2e_cleanup EXIT
# Every temporary folder of a test lies in this one, made here: folders made inside a
# $(...) subshell could not add themselves to the list above.
_e2e_tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorlaken-e2e.XXXXXX")
_cleanup_dirs+=("$_e2e_tmp")

fail() { echo "FAIL: $*" >&2; exit 1; }

# Copies a fresh install from the run folder (the binary, data/, characters/) into a new
# temporary folder and prints its path: the game writes beside itself, and what a game run
# in the build's folder left there (log, settings, profiles, cache...) stays out.
make_run_copy() {
    local dir
    dir=$(mktemp -d "$_e2e_tmp/run.XXXXXX")
    copy_install_into "$dir"
    echo "$dir"
}
# What a fresh install holds (the program, data/, characters/), copied into folder $1,
# whatever the build's run folder has gathered since it last ran.
copy_install_into() {
    local part
    mkdir -p "$1"
    for part in vorlaken data characters; do
        [ -e "$RUN_DIR/$part" ] || fail "the run folder $RUN_DIR has no $part"
        cp -a "$RUN_DIR/$part" "$1"/
    done
}

# The test's X server still runs (a zombie has ended).
xvfb_alive() { ps -o stat= -p "$XVFB_PID" 2>/dev/null | grep -qv Z; }

# Starts a private Xvfb at 640x480x24 (or the depth $1) and exports DISPLAY. Xvfb picks a
# free display number itself, so tests running side by side never share one.
start_xvfb() {
    local fifo_dir n
    fifo_dir=$(mktemp -d "${TMPDIR:-/tmp}/vorlaken-xvfb.XXXXXX")
    _cleanup_dirs+=("$fifo_dir")
    # -noreset: the server never regenerates when its last client leaves between two starts;
    # -ardelay: a key held by a test never repeats on its own, whatever it waits for meanwhile
    Xvfb -displayfd 3 -screen 0 "640x480x${1:-24}" -nolisten tcp -noreset -ardelay 60000 \
        3>"$fifo_dir/display" >"$fifo_dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    XVFB_LOG="$fifo_dir/xvfb.log"
    _cleanup_pids+=("$XVFB_PID")
    # waits on the server itself, never on a count of tries: a loaded machine starts it late
    n=
    while [ -z "$n" ]; do
        n=$(head -1 "$fifo_dir/display" 2>/dev/null || true)
        [ -n "$n" ] && break
        xvfb_alive || fail "Xvfb did not start: $(tail -3 "$XVFB_LOG" | tr '\n' '|')"
        sleep 0.1
    done
    export DISPLAY=":$n"
    until xdpyinfo >/dev/null 2>&1; do
        xvfb_alive || fail "Xvfb on :$n ended: $(tail -3 "$XVFB_LOG" | tr '\n' '|')"
        sleep 0.1
    done
}

# Waits until the game's window exists and prints its id.
wait_window() {
    local i id
    for i in $(seq 1 100); do
        id=$(xdotool search --class allegro 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Holds a key long enough for a 20 ms poll to see it. One xdotool process times the hold:
# a keyup of its own may start late on a busy machine, and a key held past the X server's
# repeat delay (660 ms) would press it again.
press_key() {
    xdotool keydown "$1" sleep "${2:-0.12}" keyup "$1"
}

# A fresh run folder's first start asks for a profile name over the menu: Escape
# takes the guest, Enter closes the box that says so, each once its screen takes keys.
pass_first_run() {
    wait_for_count "  text entry open" 20 || fail "no name entry at the first start"
    tap_until Escape "  box Oh Well..."
    answer_box "Oh Well..."
}

# From the main menu with the cursor on "Play Game": Enter opens the sub-menu on
# "Classic Game", a second Enter starts the game.
start_classic_game() {
    hold_until Return "  menu chose Play Game"
    hold_until Return "  menu chose Classic Game"
}

# In a game: Escape opens its pause screen, a second Escape quits the game. The game reads
# Escape once a pass and the pause screen counts every fresh press, so the second press
# may follow the first at once.
quit_game_by_escape() {
    hold_until Escape "  game paused with esc"
    hold_until Escape "  game quit from esc pause"
}

# Moves the cursor of the menu shown with $2 (default Down) until it rests on item $1.
menu_to() {
    local item=$1 k=${2:-Down} i
    for i in $(seq 1 12); do
        hold_until "$k" "  menu on *"
        [ "$(last_logged "  menu on ")" = "$item" ] && return 0
    done
    fail "the menu cursor never reached $item"
}

# Leaves the program from the main menu: Escape held puts the cursor on "Exit" and, held
# on, chooses it; Escape held again ends the credits. $1: the log (default: log.txt here,
# else $dir/log.txt).
exit_from_menu() {
    local GAME_LOG=${1:-${GAME_LOG:-}} n
    n=$(log_count "UNINIT")  # before: the credits may end before the second press
    hold_until Escape "  menu chose Exit"
    xdotool keydown Escape
    wait_for_count "UNINIT" 20 "$n" || { xdotool keyup Escape; fail "the program did not end after the credits"; }
    xdotool keyup Escape
}

# Waits (up to $2 seconds) for a line in a file.
wait_for_line() {
    local file=$1 secs=${2:-10} line=$3 i
    for i in $(seq 1 $((secs * 10))); do
        grep -qF -- "$line" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Steps that wait on what the game logs, never on the clock. The game logs each menu move
# and choice ("  menu on ITEM", "  menu chose ITEM", "  menu value N"), each box once it
# takes keys and as it closes ("  box TITLE", "  box on left|right", "  box TITLE closed"),
# the text entry ("  text entry open") and the profile chooser ("  chooser open", "  chooser
# on row N", "  chooser keeps row N", "  chooser closed"). A line that names what the
# screen shows comes once that frame is on the screen: a capture after it shows it. The
# log: $GAME_LOG, else $dir/log.txt when $dir names a run copy, else log.txt here.
game_log() {
    if [ -n "${GAME_LOG:-}" ]; then echo "$GAME_LOG"
    elif [ -n "${dir:-}" ] && [ -d "$dir" ]; then echo "$dir/log.txt"
    else echo log.txt; fi
}
# The game appends to its log: the steps count only the lines after the mark the start
# helpers set (mark_log) before each start.
LOG_FROM=0
mark_log() { LOG_FROM=$( { wc -l <"$(game_log)"; } 2>/dev/null || echo 0); }
_log_lines() { tail -n +"$((LOG_FROM + 1))" "$(game_log)" 2>/dev/null || true; }
# How many lines of the log are $1; a $1 ending in "*" counts the lines that start with the rest.
log_count() {
    case $1 in
        *\*) _log_lines | awk -v p="${1%\*}" 'index($0, p) == 1 { n++ } END { print n + 0 }' ;;
        *) _log_lines | grep -cxF -- "$1" || true ;;
    esac
}
# Waits (up to $2 s, default 10) until the log holds more than $3 (default 0) lines $1.
wait_for_count() {
    local line=$1 secs=${2:-10} n=${3:-0} i
    for i in $(seq 1 $((secs * 20))); do
        [ "$(log_count "$line")" -gt "$n" ] && return 0
        sleep 0.05
    done
    return 1
}
# The last line of the log that starts with $1 (without it).
last_logged() {
    _log_lines | awk -v p="$1" 'index($0, p) == 1 { v = substr($0, length(p) + 1) } END { print v }'
}
# Presses key $1 until the game logs line $2 once more (about $3 s). For the screens that
# read key states (the menus, the boxes). The count comes before the press, and each press
# is over (its keyup done by the X server) before the next one or the return: a press that
# lasted into the next step could act there before that step takes its count. One xdotool
# times each press, half a second: a menu repeats a key held for 40 passes (0.8 s), and a
# keyup of this script's own may start late on a busy machine, so it only lets go earlier
# when the line comes first, never later. A press that brought no line within 3 s is made
# again (Escape, for one, moves to "Exit" first and chooses it on the next press).
hold_until() {
    local k=$1 line=$2 secs=${3:-10} n try p
    n=$(log_count "$line")
    for try in $(seq 1 $(( (secs + 2) / 3 ))); do
        xdotool keydown "$k" sleep 0.5 keyup "$k" &
        p=$!
        if wait_for_count "$line" 3 "$n"; then
            kill -0 "$p" 2>/dev/null && xdotool keyup "$k"
            wait "$p" 2>/dev/null || true
            return 0
        fi
        wait "$p" 2>/dev/null || true
    done
    fail "$k: no '$line' in the log within $secs s: $(tail -3 "$(game_log)" | tr '\n' '|')"
}
# Taps key $1 and waits (up to $3 s) for line $2 once more. For the screens that read the
# key buffer (the text entry, the chooser, the browser), which keeps every press.
tap_until() {
    local k=$1 line=$2 secs=${3:-10} n
    n=$(log_count "$line")
    press_key "$k"
    wait_for_count "$line" "$secs" "$n" && return 0
    fail "$k: no '$line' in the log within $secs s: $(tail -3 "$(game_log)" | tr '\n' '|')"
}
# Waits (up to $2 s) until box $1 is open and takes keys: logged more often than closed.
wait_box() {
    local title=$1 secs=${2:-10} i
    for i in $(seq 1 $((secs * 20))); do
        [ "$(log_count "  box $title")" -gt "$(log_count "  box $title closed")" ] && return 0
        sleep 0.05
    done
    fail "no box '$title' open: $(tail -3 "$(game_log)" | tr '\n' '|')"
}
# Closes box $1 with key $2 (default Return) once it takes keys.
answer_box() {
    wait_box "$1"
    hold_until "${2:-Return}" "  box $1 closed"
}
# Waits (up to $1 s) until the chooser is open, or with $2 = closed, until it has closed.
wait_chooser() {
    local secs=${1:-10} want=${2:-open} i o c
    for i in $(seq 1 $((secs * 20))); do
        o=$(log_count "  chooser open"); c=$(log_count "  chooser closed")
        if [ "$want" = open ]; then [ "$o" -gt "$c" ] && return 0
        else [ "$o" -gt 0 ] && [ "$o" = "$c" ] && return 0; fi
        sleep 0.05
    done
    fail "the chooser is not $want: $(tail -3 "$(game_log)" | tr '\n' '|')"
}
# Waits (up to $2 s) until the game $1 has ended.
wait_gone() {
    local pid=$1 secs=${2:-10} i
    for i in $(seq 1 $((secs * 20))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    return 1
}

# Keeps xmessage off PATH: message boxes then go to stdout instead of blocking.
no_xmessage_path() {
    local d
    d=$(mktemp -d "$_e2e_tmp/path.XXXXXX")
    local t
    for t in bash sh cat grep sleep; do ln -s "$(command -v $t)" "$d/$t"; done
    echo "$d"
}

# The usual start of a window test: a display, $safe_path and a fresh run copy in $dir.
start_window_test() {
    start_xvfb
    safe_path=$(no_xmessage_path)
    dir=$(make_run_copy)
}

# A message box in picture $1: over the darkened screen, its middle is far brighter than the edges.
box_shown() {
    python3 - "$1" <<'PY'
import subprocess, sys
def mean(crop):
    out = subprocess.run(["/usr/bin/convert", sys.argv[1], "-crop", crop, "-format", "%[fx:mean]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return float(out)
middle, edge = mean("300x40+170+150"), mean("60x60+0+400")
sys.exit(0 if middle > edge + 0.15 else 1)
PY
}

# Captures the display into $1 (a bare name: into $dir); copied into $VORLAKEN_SHOTS when set.
capture() {
    local f=$1
    case $f in */*) ;; *) f="$dir/$f" ;; esac
    import -window root "$f"
    if [ -n "${VORLAKEN_SHOTS:-}" ]; then cp "$f" "$VORLAKEN_SHOTS/"; fi
}

# The pixels of xwd capture $1, or of its box $2 only.
_still_px() { if [ -n "$2" ]; then /usr/bin/convert "xwd:$1" -crop "$2" rgb:-; else cat "$1"; fi; }
# Captures the display into $1 (as capture does) once it has stopped moving, up to $2 s
# (default 10): three captures in a row agree in every pixel, each at least a tenth of a
# second after the last, so that the game has drawn several passes (each 20 ms) between
# them; two captures one right after the other may both fall inside one pass. $3, a box
# WxH+X+Y, when only it is to hold still (a ticker runs elsewhere). 1 when none held still.
capture_still() {
    local f=$1 secs=${2:-10} box=${3:-} a="$_e2e_tmp/still_a.px" b="$_e2e_tmp/still_b.xwd" same=0 i
    case $f in */*) ;; *) f="$dir/$f" ;; esac
    xwd -root -silent >"$b"
    _still_px "$b" "$box" >"$a"
    for i in $(seq 1 $((secs * 10))); do
        sleep 0.1
        xwd -root -silent >"$b"
        if cmp -s "$a" <(_still_px "$b" "$box"); then
            same=$((same + 1))
        else
            same=0
            _still_px "$b" "$box" >"$a"
        fi
        if [ "$same" -ge 2 ]; then
            /usr/bin/convert "xwd:$b" -strip "$f"
            if [ -n "${VORLAKEN_SHOTS:-}" ]; then cp "$f" "$VORLAKEN_SHOTS/"; fi
            return 0
        fi
    done
    return 1
}

# Ends game $pid ($what names the case in a failure) by SIGTERM, status 0 expected; or by
# the X server killed, status 1, a new X server started for what follows.
end_by_term() {
    kill -TERM "$pid"
    wait_exit "$pid" 20
    [ "$EXIT_RC" = 0 ] || fail "$what: exit status $EXIT_RC: $(tail -4 "$dir/log.txt" | tr '\n' '|')"
}
end_by_display_lost() {
    { kill -KILL "$XVFB_PID"; wait "$XVFB_PID"; } 2>/dev/null || true
    wait_exit "$pid" 20
    [ "$EXIT_RC" = 1 ] || fail "$what: exit status $EXIT_RC: $(tail -4 "$dir/log.txt" | tr '\n' '|')"
    start_xvfb
}

# The message box (xmessage) of game $1, as the player sees it: waits (up to $2 s, default
# 30) until its window is on the screen, then prints the box's process.
wait_message_box() {
    local pid=$1 secs=${2:-30} i xm w
    for i in $(seq 1 $((secs * 10))); do
        xm=$(pgrep -P "$pid" -x xmessage | head -1 || true)
        w=$(xdotool search --class xmessage 2>/dev/null | head -1 || true)
        if [ -n "$xm" ] && [ -n "$w" ] && xwininfo -id "$w" 2>/dev/null | grep -q "IsViewable"; then
            echo "$xm"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# Closes the box (its process $1) as if answered, and waits until it has gone.
close_message_box() {
    kill "$1" 2>/dev/null || true
    local i
    for i in $(seq 1 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    fail "the box $1 did not close"
}
# Captures game $1's message box into $2 (as capture_still does) and closes it.
capture_message_box() {
    local xm
    xm=$(wait_message_box "$1") || fail "no box on the screen: $(tail -3 "$(game_log)" | tr '\n' '|')"
    capture_still "$2" || fail "the box never held still"
    close_message_box "$xm"
}

# How many lines of the run copy's log are exactly $1.
count() { grep -cxF -- "$1" "$dir/log.txt" || true; }

# Whether the lines after $1 (a file) appear in it as whole lines, in this order.
in_order() {
    python3 - "$@" <<'PY'
import sys
lines = open(sys.argv[1]).read().split("\n")
pos = 0
for want in sys.argv[2:]:
    while pos < len(lines) and lines[pos] != want:
        pos += 1
    if pos == len(lines):
        sys.exit("missing or out of order: %r" % want)
    pos += 1
PY
}

# Pixel questions about captures (see pixels.py).
pixels() { python3 "$SOURCE_DIR/tests/e2e/pixels.py" "$@"; }
# Waits (up to 5 s) until the game has written the PNG $1 whole: it ends with its IEND chunk.
wait_whole_png() {
    local i
    for i in $(seq 1 50); do
        [ -f "$1" ] && tail -c 8 "$1" | grep -q IEND && return 0
        sleep 0.1
    done
    return 1
}
# Runs the Python check on standard input with pixels.py importable; the arguments go to it.
pixel_check() { PYTHONPATH="$SOURCE_DIR/tests/e2e${PYTHONPATH:+:$PYTHONPATH}" python3 - "$@"; }

# Starts the game in folder $1 once and leaves it from the menu, so that the next
# start is not a first run (which would open the first-run profile dialog).
first_start_and_exit() {
    local dir=$1 pid i
    GAME_LOG="$dir/log.txt" mark_log
    (cd "$dir" && exec ./vorlaken >first_start.txt 2>&1) &
    pid=$!
    wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || { kill "$pid"; fail "first start: no menu"; }
    wait_window >/dev/null || fail "first start: no window"
    pass_first_run
    exit_from_menu "$dir/log.txt"
    for i in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "first start did not end from the menu"; }
    wait "$pid" || fail "first start ended with status $?"
}

# The start of a menu test: a display, a run copy $dir past its first start, $s for captures.
start_menu_test() {
    start_xvfb
    dir=$(make_run_copy)
    first_start_and_exit "$dir"
    s="$dir/shots"; mkdir -p "$s"
}

# Starts the game in folder $1 (stdout in $1/stdout.txt) and waits for its menu;
# sets GAME_PID and WIN.
start_to_menu() {
    local dir=$1
    : >"$dir/log.txt"
    LOG_FROM=0
    (cd "$dir" && exec ./vorlaken >stdout.txt 2>&1) &
    GAME_PID=$!
    _cleanup_pids+=("$GAME_PID")
    wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || fail "no menu: $(tail -5 "$dir/log.txt")"
    WIN=$(wait_window) || fail "no window"
    xdotool windowfocus "$WIN" 2>/dev/null || true
    sleep 1
}

# Starts $dir's game with $safe_path (output in $dir/stdout.txt) to its menu; sets pid and win.
start_game_safe() {
    launch_game_safe
    wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || fail "no menu: $(tail -5 "$dir/log.txt")"
    win=$(wait_window) || fail "no window"
}
# The start alone, for a test that waits on something else than the menu; sets pid.
launch_game_safe() {
    # the last run's lines would answer the waits after this before this game has begun its log
    [ -f "$dir/log.txt" ] && [ ! -L "$dir/log.txt" ] && : >"$dir/log.txt"
    GAME_LOG="$dir/log.txt" mark_log
    PATH="$safe_path" "$dir/vorlaken" >"$dir/stdout.txt" 2>&1 &
    pid=$!
    _cleanup_pids+=("$pid")
}

# $dir's first start with $safe_path: the profile $1 made through the first-run dialog, then
# the program left from the menu.
first_start_as() {
    local handle=$1
    start_game_safe
    wait_for_count "  text entry open" 20 || fail "no name entry at the first start"
    xdotool type --delay 30 "$handle"
    tap_until Return "  box Welcome $handle!"
    answer_box "Welcome $handle!"
    exit_from_menu "$dir/log.txt"
    wait_exit "$pid" 15
    [ "$EXIT_RC" = 0 ] || fail "first start: exit status $EXIT_RC"
    [ -f "$dir/profiles/$handle/$handle.vkp" ] || fail "no profile $handle: $(ls "$dir/profiles")"
}

# Starts $dir's game past its first start (the dialog answered) and a classic game from the
# menu; sets pid and win.
first_game_from_menu() {
    start_game_safe
    pass_first_run
    start_classic_game
    wait_for_line "$dir/log.txt" 10 " play started" || fail "no game started from the menu"
}

# Fails unless the game $pid ends within 10 s with status 0 ($1 when it is still running).
expect_game_ends() {
    local i rc
    for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "$1"; }
    set +e; wait "$pid"; rc=$?; set -e
    [ "$rc" = 0 ] || fail "exit status $rc"
}

# Waits up to $2 seconds for process $1 to end; its exit status goes into EXIT_RC
# ("timeout" when it had to be killed). Not in a subshell: only the parent can wait.
wait_exit() {
    local pid=$1 secs=${2:-10} i
    EXIT_RC=0
    for i in $(seq 1 $((secs * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then kill "$pid"; EXIT_RC=timeout; return 0; fi
    wait "$pid" || EXIT_RC=$?
}

# Menu steps that look before they go on: the machine may be busy, and one lost press
# would put every later step on the wrong item.
_cleanup_dirs+=("${TMPDIR:-/tmp}/vorlaken-shot-$$.xwd")
_shot() { xwd -root -silent >"${TMPDIR:-/tmp}/vorlaken-shot-$$.xwd"; echo "${TMPDIR:-/tmp}/vorlaken-shot-$$.xwd"; }
# A digest of the menu's item texts (their values included, the bullet not).
menu_sig() { "$TOOLS_DIR/menu_probe" sig "$(_shot)"; }
cursor_row() { "$TOOLS_DIR/menu_probe" cursor "$(_shot)"; }
# Waits (up to $2 s) until the shown menu's cursor row is no longer $1.
wait_cursor_leaves() {
    local i
    for i in $(seq 1 $((${2:-5} * 10))); do
        [ "$(cursor_row)" != "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# Moves the cursor down to row $1 of the menu shown, each move once the last one shows.
goto_row() {
    local want=$1 i r
    for i in $(seq 1 16); do
        r=$(cursor_row)
        [ "$r" = "$want" ] && return 0
        hold_until Down "  menu on *"
        wait_cursor_leaves "$r" || fail "the cursor moved but still shows on row $r"
    done
    fail "the cursor did not reach row $want (it is on $r)"
}
# Presses $1 until the menu chooses (a menu opened or a value moved), or until the game
# logs line $2 when one is given, then waits for the item texts to change.
press_changes() {
    local k=$1 line="  menu chose *" before i
    case ${2:-} in ''|*[!0-9.]*) [ -n "${2:-}" ] && line=$2 ;; esac
    before=$(menu_sig)
    hold_until "$k" "$line"
    for i in $(seq 1 150); do
        [ "$(menu_sig)" != "$before" ] && return 0
        sleep 0.1
    done
    fail "$k changed nothing in the menu"
}
# Presses $1 until the value it steps stays as it was (a value at its limit).
press_to_limit() {
    local k=$1 last="" now i
    for i in $(seq 1 40); do
        hold_until "$k" "  menu value *"
        now=$(last_logged "  menu value ")
        [ "$now" = "$last" ] && return 0
        last=$now
    done
    fail "$k never reached a limit"
}

# How many lines of file $1 are exactly $2.
log_count_in() { local n; n=$(grep -cxF -- "$2" "$1" 2>/dev/null); echo "${n:-0}"; }
games_ended() { grep -c -xF " play ended" "$1" || true; }
# In a started game: runs wall to wall with jump held, then stands until the tower takes
# the player; again, jump pressed anew, when he did not climb far enough for the tower to
# move. The keys are let go within a tenth of a second of the fall's start (the game logs
# it), long before the results take a key. With CLIMB_HOLDS_JUMP=1 jump stays held from
# the first round on and through the fall, for the caller to let go. $1: the log file.
# Answers 0 when he fell from a floor above the ground, 2 when from the ground floor (a run
# now and then drops him back there, as it may a player: his game then counts floor 0 and
# maybe no score), 1 when he never fell.
climb_until_game_ends() {
    local log=$1 fell round k t floor
    fell=$(( $(log_count_in "$log" "  player falls") + 1 ))
    local hold=${CLIMB_HOLDS_JUMP:-}
    for round in 1 2 3 4 5 6; do
        [ -n "$hold" ] && [ "$round" != 1 ] || xdotool keydown space
        for k in Right Left Right Left; do
            xdotool keydown $k
            for t in $(seq 1 12); do
                sleep 0.1
                [ "$(log_count_in "$log" "  player falls")" -ge "$fell" ] && break 3
            done
            xdotool keyup $k
        done
        [ -n "$hold" ] || xdotool keyup space
        for t in $(seq 1 150); do
            [ "$(log_count_in "$log" "  player falls")" -ge "$fell" ] && break 2
            sleep 0.1
        done
    done
    xdotool keyup Right keyup Left
    [ -n "$hold" ] || xdotool keyup space
    [ "$(log_count_in "$log" "  player falls")" -ge "$fell" ] || { xdotool keyup space; return 1; }
    # the fall's figures follow its line
    for t in $(seq 1 20); do
        floor=$(grep -- "^  falls from floor " "$log" | sed -n "${fell}s/^  falls from floor \([0-9]*\) .*/\1/p")
        [ -n "$floor" ] && break
        sleep 0.1
    done
    [ "${floor:-0}" -gt 0 ] || { xdotool keyup space; return 2; }
}

# Plays a climbed game that ends above the ground floor: "$@" starts the program and its
# game and sets $pid. A game lost from the ground floor is stopped, the caller's fresh_start
# puts the files back as they were, and another is played; three at most.
scored_game() {
    local try rc
    for try in 1 2 3; do
        "$@"
        rc=0
        climb_until_game_ends "$(game_log)" || rc=$?
        [ "$rc" = 0 ] && return 0
        [ "$rc" = 2 ] || fail "the game never ended: $(tail -3 "$(game_log)" | tr '\n' '|')"
        echo "game $try fell from the ground floor: played again"
        stop_game "$pid"
        fresh_start
    done
    fail "three games fell from the ground floor"
}

# The climb above, from whatever floor he falls, then the game's end: " play ended" ($1 the
# log), once more than $2 games (default: those ended so far) have ended. 1 when none did.
play_until_death() {
    local log=$1 n=${2:-$(games_ended "$1")} i
    climb_until_game_ends "$log" || [ $? = 2 ] || return 1
    for i in $(seq 1 150); do
        [ "$(games_ended "$log")" -gt "$n" ] && return 0
        sleep 0.1
    done
    return 1
}

# Gives a run folder a fresh "cache/ads.csv" of one ad (written now, so the ad thread
# takes it as up to date and fetches nothing) and its cached picture. $1 run folder,
# $2 picture file, $3 the ad's link. The picture's address names it "cache/<its name>".
write_ad_cache() {
    local dir=$1 picture=$2 link=$3 name
    name=$(basename "$picture")
    mkdir -p "$dir/cache"
    cp "$picture" "$dir/cache/$name"
    printf '%s,%s,%.1f\n' "http://127.0.0.1:9/posters/$name" "$link" 1 >"$dir/cache/ads.csv"
}

# Starts the game in a run folder with output to out.txt, past the first start (a
# tower.cfg from the game's own save, full screen when $2 is 1), and waits for the menu.
# Sets game_pid; extra arguments go to the environment of the game (NAME=VALUE).
start_at_menu() {
    local dir=$1 full=${2:-0}
    shift 2 || shift $#
    (cd "$dir" && "$TOOLS_DIR/write_config" "$full") || fail "write_config failed"
    # the last run's lines would answer the wait below before this game has begun its log
    [ -f "$dir/log.txt" ] && [ ! -L "$dir/log.txt" ] && : >"$dir/log.txt"
    GAME_LOG="$dir/log.txt" mark_log
    (cd "$dir" && exec env "$@" ./vorlaken >out.txt 2>&1) &
    game_pid=$!
    _cleanup_pids+=("$game_pid")
    wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || fail "no menu: $(tail -5 "$dir/log.txt")"
    wait_window >/dev/null || fail "no window"
    sleep 1
}

# Ends a game started by start_at_menu from the main menu and checks its status.
quit_from_menu() {
    local i rc
    exit_from_menu
    for i in $(seq 1 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game_pid" 2>/dev/null && fail "the game did not end from the menu"
    set +e; wait "$game_pid"; rc=$?; set -e
    [ "$rc" = 0 ] || fail "exit status $rc"
}

# Prints how many pixels of the box x0,y0-x1,y1 (inclusive) differ by more than $tol
# between two screen captures. $1 $2 PNG files.
count_changed_pixels() { pixels changed "$@"; }

# Gives the profile file $1 a best floor of 400 (start floors up to 4 open) and start floor
# $2, its checksum made anew as the game makes it.
set_start_floor() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
path, floor = sys.argv[1], int(sys.argv[2])
b = bytearray(open(path, "rb").read())
struct.pack_into("<i", b, 76, 400)      # best_floor
struct.pack_into("<i", b, 1316, floor)  # start_floor
def wang(k):
    k = (k ^ 61) ^ (k >> 16)
    k = (k + (k << 3)) & 0xffffffff
    k ^= k >> 4
    k = (k * 0x27d4eb2d) & 0xffffffff
    return k ^ (k >> 15)
s = 0
for i in range(1360 // 4):
    if i != 10:
        s = (s + struct.unpack_from("<I", b, 4 * i)[0] * (2 * i + 1)) & 0xffffffff
struct.pack_into("<I", b, 40, wang(s))
open(path, "wb").write(b)
PY
}

# Stops game $1 (default: the one start_at_menu started) without its shutdown: SIGTERM would
# end it as the close button does, saves included.
stop_game() {
    local p=${1:-$game_pid}
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
}
