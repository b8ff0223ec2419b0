#!/bin/bash
# The loading screen shows the logo on white, the progress bar and the last log line.
. "$SOURCE_DIR/tests/e2e/lib.sh"

run=$(make_run_copy)
start_xvfb
cd "$run"
./vorlaken >out.txt 2>&1 &
game=$!
_cleanup_pids+=("$game")

# "r,g,b" of one pixel of a capture.
px() { /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r+.5)],%[fx:int(255*p{$2,$3}.g+.5)],%[fx:int(255*p{$2,$3}.b+.5)]" info:; }

# Capture until the bar's outline is on the screen (the screen stays up for 3 s).
shot=$run/loading.png
found=0
for i in $(seq 1 100); do
    if import -window root "$shot" 2>/dev/null && [ "$(px "$shot" 108 400)" = "150,150,150" ]; then
        found=1
        break
    fi
    sleep 0.1
done
[ $found = 1 ] || fail "no loading bar seen; log: $(tail -5 log.txt 2>/dev/null)"

[ "$(px "$shot" 532 410)" = "150,150,150" ] || fail "bar outline corner"
[ "$(px "$shot" 320 405)" = "100,100,100" ] || fail "bar fill at the centre"
[ "$(px "$shot" 5 425)" = "255,255,255" ] || fail "text band is not white"
[ "$(px "$shot" 5 100)" = "255,255,255" ] || fail "background is not white"

# The last log line: grey ink in the text band, centred.
ink=$(/usr/bin/convert "$shot" -crop 400x10+120+420 +repage -fill black -opaque 'rgb(150,150,150)' \
      -fill white +opaque black -negate -format '%[fx:int(mean*w*h+.5)]' info:)
[ "$ink" -gt 20 ] || fail "no log line under the bar ($ink ink pixels)"

# The logo: something that is not white around its centre (320, 200).
logo=$(/usr/bin/convert "$shot" -crop 200x120+220+140 +repage -fill black +opaque white \
       -negate -format '%[fx:int(mean*w*h+.5)]' info:)
[ "$logo" -gt 0 ] && [ "$logo" -lt 24000 ] || fail "no logo on the white screen ($logo logo pixels)"

kill "$game" 2>/dev/null || true
echo "ok: logo, bar and log line on the loading screen"
