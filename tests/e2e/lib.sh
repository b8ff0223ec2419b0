# Shared helpers of the end-to-end scripts. Source it: . "$SOURCE_DIR/tests/e2e/lib.sh"
set -euo pipefail

: "${RUN_DIR:?RUN_DIR must name the built run folder}"
: "${SOURCE_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"

_cleanup_dirs=()
_cleanup_pids=()
_e2e_cleanup() {
    local rc=$? p d
    for p in "${_cleanup_pids[@]:-}"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done
    for d in "${_cleanup_dirs[@]:-}"; do [ -z "$d" ] || rm -rf "$d"; done
    exit "$rc"
}
trap _e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Copies the run folder (binary, data, characters) into a fresh temporary folder
# and prints its path: the game writes beside itself.
make_run_copy() {
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/vorlaken-e2e.XXXXXX")
    _cleanup_dirs+=("$dir")
    cp -a "$RUN_DIR"/. "$dir"/
    echo "$dir"
}

# Starts a private Xvfb at 640x480x24 and exports DISPLAY. Xvfb picks a free
# display number itself, so tests running side by side never share one.
start_xvfb() {
    local fifo_dir n i
    fifo_dir=$(mktemp -d "${TMPDIR:-/tmp}/vorlaken-xvfb.XXXXXX")
    _cleanup_dirs+=("$fifo_dir")
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
    _cleanup_pids+=("$!")
    for i in $(seq 1 100); do
        n=$(head -1 "$fifo_dir/display" 2>/dev/null || true)
        [ -n "$n" ] && break
        sleep 0.1
    done
    [ -n "$n" ] || fail "Xvfb did not start"
    export DISPLAY=":$n"
    for i in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "Xvfb on :$n does not answer"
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

# Holds a key long enough for a 20 ms poll to see it.
press_key() {
    xdotool keydown "$1"; sleep "${2:-0.12}"; xdotool keyup "$1"
}

# A fresh run folder's first start asks for a profile name over the menu: Escape
# takes the guest, Enter closes the box that says so.
pass_first_run() {
    sleep 1; press_key Escape 0.2; sleep 0.6; press_key Return 0.2; sleep 0.6
}

# From the main menu with the cursor on "Play Game": Enter opens the sub-menu on
# "Classic Game", a second Enter starts the game.
start_classic_game() {
    press_key Return 0.2; sleep 0.4; press_key Return 0.2
}

# Leaves the program from the main menu: Escape puts the cursor on "Exit", a second
# Escape chooses it, a third ends the credits.
exit_from_menu() {
    press_key Escape 0.2; sleep 0.4; press_key Escape 0.2; sleep 0.6; press_key Escape 0.2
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

# Keeps xmessage off PATH: message boxes then go to stdout instead of blocking.
no_xmessage_path() {
    local d
    d=$(mktemp -d "${TMPDIR:-/tmp}/vorlaken-path.XXXXXX")
    _cleanup_dirs+=("$d")
    local t
    for t in bash sh cat grep sleep; do ln -s "$(command -v $t)" "$d/$t"; done
    echo "$d"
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
count_changed_pixels() {
    python3 "$SOURCE_DIR/tests/tools/pixels.py" diff "$@"
}

# Stops a game started by start_at_menu without its shutdown. The library's own signal
# handler shuts down from inside the signal and may never return: KILL after 5 s.
stop_game() {
    local i
    kill "$game_pid" 2>/dev/null || true
    for i in $(seq 1 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
}
