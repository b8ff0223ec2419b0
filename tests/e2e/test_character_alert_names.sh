#!/usr/bin/env bash
# The character alert of start-up's check at folder names beyond ASCII and with "&", in the
# window: "José & Zoë" with its sheet "José&Zoë.png" shows as every other screen shows it,
# "Jose & Zoe", each "&" as itself with no letter underlined (the library's alert takes a lone
# "&" for a shortcut's mark), and
# a name of 31 "é" too wide for the line is cut between letters, never inside one. Each
# alert captured; its lines looked for, pixel for pixel, as the font draws the text.
. "$(dirname "$0")/lib.sh"
start_window_test
s="$dir/shots"; mkdir -p "$s"
jose=$'Jos\xC3\xA9 & Zo\xC3\xAB'
wide=$(printf '\xC3\xA9%.0s' $(seq 1 31))
es=$(printf 'e%.0s' $(seq 1 31))
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"
# each folder's sheet cut short (a file name in the text file ends at a space)
sheet() {
    local name=$1 file=$2
    mkdir "$dir/characters/$name"
    printf '[frames] %s\n' "$file" >"$dir/characters/$name/$name.txt"
    /usr/bin/convert -size 100x50 xc:black PNG24:"$dir/characters/$name/$file"
    truncate -s 60 "$dir/characters/$name/$file"
}
jose_sheet=$'Jos\xC3\xA9&Zo\xC3\xAB.png'
sheet "$jose" "$jose_sheet"
sheet "$wide" "$wide.png"

# Whether capture $1 shows each of the texts after it, white on black, as the plain text
# drawing draws it, with no line under a letter (the row under each text holds nothing but
# the next text's ink).
shows_texts() {
    local shot=$1 t masks=()
    shift
    for t in "$@"; do masks+=("$("$TOOLS_DIR/font_text" "$t")"); done
    pixel_check "$shot" "${masks[@]}" <<'PY'
import sys
import pixels
img = pixels.load(sys.argv[1])
rows = ["".join("#" if min(img.rgb(x, y)) > 200 else "." if max(img.rgb(x, y)) < 16 else "?"
                for x in range(img.w)) for y in range(img.h)]
def find(m):
    top = next(i for i, r in enumerate(m) if "#" in r)
    for y in range(top, img.h - len(m) + top + 1):
        x = rows[y].find(m[top])
        while x >= 0:
            if all(rows[y - top + i][x:x + len(r)] == r for i, r in enumerate(m)):
                return x, y - top
            x = rows[y].find(m[top], x + 1)
    sys.exit("not on the screen:\n" + "\n".join(m))
masks = [a.split("\n") for a in sys.argv[2:]]
places = [find(m) for m in masks]
ink = {(x + dx, y + dy) for m, (x, y) in zip(masks, places)
       for dy, r in enumerate(m) for dx, c in enumerate(r) if c == "#"}
for m, (x, y) in zip(masks, places):
    under = y + len(m)
    lines = [c for c in range(x, x + len(m[0])) if rows[under][c] != "." and (c, under) not in ink]
    if lines:
        sys.exit("a line under the text at row %d, columns %d-%d:\n%s" % (under, lines[0], lines[-1], "\n".join(m)))
print("found at %s" % places)
PY
}

: >"$dir/log.txt"
GAME_LOG="$dir/log.txt" mark_log
(cd "$dir" && PATH="$safe_path" exec ./vorlaken >stdout.txt 2>&1) &
pid=$!
_cleanup_pids+=("$pid")
for n in 1 2; do
    wait_for_count "  character alert: *" 30 $((n - 1)) || fail "no alert $n: $(tail -5 "$dir/log.txt")"
    alert=$(_log_lines | grep "^  character alert: " | sed -n "${n}p")
    # the log keeps the name's bytes; the alert shows it as the other screens do
    case $alert in
    *"characters/$jose/$jose_sheet, character will be skipped")
        shot=character_alert_jose.png
        line="failed depth loading: characters/Jose & Zoe/Jose&Zoe.png" ;;
    *"characters/$wide/$wide.png, character will be skipped")
        # 74 letters of 8 px fit the 640 px screen with the box's frame: the folder's start,
        # "..." and the file's own name
        shot=character_alert_wide.png
        line="failed depth loading: characters/ee.../$es.png" ;;
    *) fail "not an alert of a refused sheet: $alert" ;;
    esac
    ok=0
    for i in $(seq 1 30); do
        if capture_still "$s/$shot" 10 &&
            shows_texts "$s/$shot" "CUSTOM CHARACTER" "$line" "character will be skipped" 2>"$_e2e_tmp/why.txt"; then
            ok=1
            break
        fi
        sleep 0.5
    done
    [ "$ok" = 1 ] || fail "the alert does not show \"$line\" ($s/$shot): $(cat "$_e2e_tmp/why.txt")"
    echo "ok: the alert shows \"$line\""
    # Return on its OK; again when a busy machine lost the press
    for i in 1 2 3 4 5; do
        xdotool key --window "$(xdotool search --class allegro | head -1)" Return
        for t in $(seq 1 30); do
            [ "$(log_count "  character alert: *")" -gt "$n" ] || [ "$(log_count "MAIN MENU LOOP")" -gt 0 ] && break 2
            sleep 0.1
        done
    done
done
wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || fail "no menu after the alerts: $(tail -5 "$dir/log.txt")"
[ "$(grep -c "^  character alert: " "$dir/log.txt")" = 2 ] || fail "not two alerts: $(grep "character alert" "$dir/log.txt")"
win=$(wait_window) || fail "no window"
"$TOOLS_DIR/wm_close" "$win"
expect_game_ends "the close button did not end the game"
echo "character alert names ok"
