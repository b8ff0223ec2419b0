#!/usr/bin/env bash
# The machine around the program: a check run with DISPLAY naming an X server that accepts
# and never answers ends with its report and loads no sound or graphics module; a run folder
# whose path is over 1,024 bytes is refused with a message, nothing written anywhere.
# headless: no display, run beside the unit tests
. "$(dirname "$0")/lib.sh"

dir=$(make_run_copy)
replay="$SOURCE_DIR/tests/golden/climb_7001.vkr"
[ -f "$replay" ] || fail "missing $replay"
# the report without any display, the one every other check must equal
want=$(cd "$dir" && env -u DISPLAY ./vorlaken -check -all "$replay") || fail "check without a display failed"
grep -qF "<vkrcheck_results" <<<"$want" || fail "no report: $want"

# --- -check with DISPLAY at a silent socket ----------------------------------------------
# A listener on the X socket of a free display number: it takes every connection and never
# writes a byte, as a hung X server does.
mkdir -p /tmp/.X11-unix
n=$(( 600 + $$ % 300 ))
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
sock="/tmp/.X11-unix/X$n"
python3 - "$sock" "$_e2e_tmp/listening" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1])
s.listen(16)
open(sys.argv[2], "w").close()
held = []
while True:
    held.append(s.accept()[0])
PY
listener=$!
_cleanup_pids+=("$listener")
after_stop() { rm -f "$sock"; }
for i in $(seq 1 100); do [ -e "$_e2e_tmp/listening" ] && break; sleep 0.1; done
[ -e "$_e2e_tmp/listening" ] || fail "the silent listener did not start"
# the listener answers a connection and nothing more: an X client would wait on it for good
python3 -c "import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])" "$sock" ||
    fail "the silent socket takes no connection"

(cd "$dir" && DISPLAY=":$n" LD_DEBUG=files exec ./vorlaken -check -all "$replay" >"$_e2e_tmp/silent.out" 2>"$_e2e_tmp/silent.err") &
check_pid=$!
_cleanup_pids+=("$check_pid")
# a guard against the hang only: a check of this game ends in well under a second
wait_exit "$check_pid" 120
[ "$EXIT_RC" != timeout ] || fail "-check hung on the silent display"
[ "$EXIT_RC" = 0 ] || fail "-check at the silent display: exit status $EXIT_RC"
cmp -s <(printf '%s' "$want") <(printf '%s' "$(cat "$_e2e_tmp/silent.out")") ||
    fail "the report at the silent display differs: $(diff <(echo "$want") "$_e2e_tmp/silent.out" | head -5)"
# the dynamic loader names every library it maps: no driver module, no ALSA
loaded=$(grep -o 'file=[^ ]*' "$_e2e_tmp/silent.err" | sort -u)
grep -q 'alleg-\|libasound' <<<"$loaded" && fail "check mode loaded $(grep 'alleg-\|libasound' <<<"$loaded" | tr '\n' ' ')"
grep -q 'libvorbis' <<<"$loaded" || fail "the loader's list was not read: $(head -3 "$_e2e_tmp/silent.err")"
[ "$(cat "$dir/log.txt")" = $'Vorlaken v1.5.1 - log file\n----------------------------' ] ||
    fail "the check's log holds more than its header: $(head -5 "$dir/log.txt")"
echo "ok: -check at a silent display"

# --- a run folder path of over 1,024 bytes -----------------------------------------------
deep="$_e2e_tmp/deep"
mkdir -p "$deep"
long=$(cd "$deep" && pwd -P)
while [ ${#long} -lt 1100 ]; do long="$long/$(printf 'f%.0s' $(seq 1 120))"; done
mkdir -p "$long"
copy_install_into "$long"
echo "run folder path: ${#long} bytes"
start_dir="$_e2e_tmp/started_here"
mkdir -p "$start_dir"
before=$(cd "$_e2e_tmp/deep" && find . | sort; find "$start_dir" | sort)
for args in "" "-check $replay"; do
    set +e
    (cd "$start_dir" && env -u DISPLAY "$long/vorlaken" $args >"$_e2e_tmp/long.out" 2>"$_e2e_tmp/long.err")
    rc=$?
    set -e
    [ "$rc" = 1 ] || fail "a ${#long}-byte run folder ($args): exit status $rc"
    grep -qF "vorlaken: The game's folder has a path longer than 1023 bytes." "$_e2e_tmp/long.err" ||
        fail "no message on stderr ($args): $(cat "$_e2e_tmp/long.err")"
    # the box, without a display, prints its text
    grep -qF "Move the game to a folder with a shorter path." "$_e2e_tmp/long.out" ||
        fail "no box ($args): $(cat "$_e2e_tmp/long.out")"
    grep -qF "damaged or missing" "$_e2e_tmp/long.out" "$_e2e_tmp/long.err" && fail "a false reason given ($args)"
    after=$(cd "$_e2e_tmp/deep" && find . | sort; find "$start_dir" | sort)
    [ "$before" = "$after" ] || fail "files written ($args): $(diff <(echo "$before") <(echo "$after") | head -5)"
done
echo "ok: a ${#long}-byte run folder refused, nothing written"
