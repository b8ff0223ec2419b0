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

# In a started game: runs wall to wall with jump held, then stands until the tower takes the
# player; again when it did not climb far enough for the tower to scroll. $1: the log file.
# Answers 1 when the game did not end.
play_until_death() {
    local log=$1 round k
    for round in 1 2 3 4 5; do
        xdotool keydown space
        for k in Right Left Right Left; do
            xdotool keydown $k; sleep 1.2; xdotool keyup $k
            # no key after the end: the results would take it
            grep -qxF " play ended" "$log" 2>/dev/null && break
        done
        xdotool keyup space
        wait_for_line "$log" 12 " play ended" && return 0
    done
    return 1
}
