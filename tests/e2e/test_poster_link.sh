#!/usr/bin/env bash
# The poster's link through the real binary, with a stand-in xdg-open first on PATH:
# F5 held opens it once (" calling", the box "Go online!", Enter closes it); a press
# that starts on the poster opens it, one dragged onto it does not; from full screen the
# game first goes back to a window.
. "$(dirname "$0")/lib.sh"
start_xvfb
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlaken-link.XXXXXX")
_cleanup_dirs+=("$work")
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<'SH'
#!/bin/sh
printf '%s|%s\n' "$#" "$1" >>"$XDG_OPEN_RECORD"
SH
chmod +x "$work/bin/xdg-open"
/usr/bin/convert -size 200x200 'xc:rgb(0,0,255)' "PNG24:$work/poster.png"
link='http://example.com/go?a=1&b=`id`;c|d>e'
record=$work/opened.txt
opened() { [ -f "$record" ] && wc -l <"$record" || echo 0; }
# The link's opener runs beside the game: waits (up to 5 s) for its start number $1.
wait_opened() { local i; for i in $(seq 1 50); do [ "$(opened)" -ge "$1" ] && return 0; sleep 0.1; done; return 1; }
calls() { grep -cxF " calling '$link'" "$dir/log.txt" || true; }

dir=$(make_run_copy)
write_ad_cache "$dir" "$work/poster.png" "$link"
start_at_menu "$dir" 0 "PATH=$work/bin:$PATH" "XDG_OPEN_RECORD=$record"
xdotool mousemove 600 20
# the box's place once the menu has faded in: it holds still there
capture_still "$work/menu.png" 10 281x96+120+140 || fail "the menu never held still"

# F5 held a second: one start, the link as its one argument, shell characters untouched.
press_key F5 1.0
wait_box "Go online!"
import -window root "$work/box.png"
wait_opened 1 || true
[ "$(opened)" = 1 ] || fail "F5 held opened the link $(opened) times"
[ "$(cat "$record")" = "1|$link" ] || fail "xdg-open got: $(cat "$record")"
[ ! -e "$dir/e" ] || fail "the link went through a shell"
[ "$(calls)" = 1 ] || fail "\" calling\" logged $(calls) times"
# The box over the logo; nothing of it before.
[ "$(count_changed_pixels "$work/menu.png" "$work/box.png" 120 140 400 235 16)" -gt 20000 ] || fail "no \"Go online!\" box"
answer_box "Go online!"
# the menu's picture comes back once the box's keys are let go
for i in $(seq 1 25); do
    import -window root "$work/closed.png"
    [ "$(count_changed_pixels "$work/menu.png" "$work/closed.png" 120 140 400 235 16)" = 0 ] && break
    sleep 0.2
done
[ "$(count_changed_pixels "$work/menu.png" "$work/closed.png" 120 140 400 235 16)" = 0 ] || fail "Enter did not close the box"
[ "$(opened)" = 1 ] || fail "closing the box opened the link again"

# A press that starts on the poster opens it; the box closes with Enter. The button is
# held until the box shows: the menu reads the button once a frame.
xdotool mousemove 60 400; sleep 0.3
xdotool mousedown 1
wait_box "Go online!"
xdotool mouseup 1
wait_opened 2 || true
[ "$(opened)" = 2 ] || fail "a press on the poster did not open the link"
answer_box "Go online!"
# A press dragged onto the poster does not, nor one outside it.
xdotool mousemove 300 200; sleep 0.3
xdotool mousedown 1; sleep 0.2; xdotool mousemove 60 400; sleep 0.4; xdotool mouseup 1; sleep 0.8
xdotool mousemove 250 400; sleep 0.3
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.8
[ "$(opened)" = 2 ] || fail "a press dragged onto the poster or beside it opened the link"
[ "$(calls)" = 2 ] || fail "\" calling\" logged $(calls) times for two starts"
import -window root "$work/after.png"
[ "$(count_changed_pixels "$work/menu.png" "$work/after.png" 120 140 400 235 16)" = 0 ] || fail "a box after a press that opened nothing"
stop_game

# From full screen: back to a window first, then the link.
rm -f "$record"
dir=$(make_run_copy)
write_ad_cache "$dir" "$work/poster.png" "$link"
start_at_menu "$dir" 1 "PATH=$work/bin:$PATH" "XDG_OPEN_RECORD=$record"
grep -qxF "Setting fullscreen mode 640x480" "$dir/log.txt" || fail "not started in full screen"
press_key F5 1.0
wait_box "Go online!"
wait_opened 1 || true
[ "$(opened)" = 1 ] || fail "F5 from full screen opened the link $(opened) times"
python3 - "$dir/log.txt" "$link" <<'PY' || fail "from full screen: $(sed -n '/MAIN MENU LOOP/,$p' "$dir/log.txt")"
import sys
lines = open(sys.argv[1]).read().split("\n")
menu = lines.index("MAIN MENU LOOP")
rest = lines[menu + 1:]
want = ["Switching to window (640x480)", " calling '%s'" % sys.argv[2]]
assert rest[:2] == want, rest[:4]
PY
answer_box "Go online!"
quit_from_menu
echo "ok: the poster's link by F5 and by a press on it, once each, from full screen in a window"
