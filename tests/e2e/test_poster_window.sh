#!/usr/bin/env bash
# The poster through the real binary, from a fresh cached listing: a half-transparent
# PNG is blended over the menu at (0, 280), an RGB one drawn opaque, nothing beside it;
# the mouse over the poster shows the hand cursor, elsewhere the arrow.
. "$(dirname "$0")/lib.sh"
start_xvfb
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlaken-poster.XXXXXX")
_cleanup_dirs+=("$work")
/usr/bin/convert -size 200x200 'xc:rgba(255,0,0,0.5)' "PNG32:$work/half.png"
/usr/bin/convert -size 200x200 'xc:rgb(0,0,255)' "PNG24:$work/solid.png"
[ "$(od -An -tu1 -j25 -N1 "$work/half.png" | tr -d ' ')" = 6 ] || fail "half.png is not RGBA"
[ "$(od -An -tu1 -j25 -N1 "$work/solid.png" | tr -d ' ')" = 2 ] || fail "solid.png is not RGB"
half_alpha=$(/usr/bin/convert "$work/half.png" -format '%[fx:int(255*p{5,5}.a+.5)]' info:)

# The menu's left half below the logo (the poster and beside it) once it holds still: the
# menu has faded in. The head and the ticker, which run on, lie outside it.
capture() {   # $1 run folder's picture, $2 capture file
    local dir=$1
    start_at_menu "$dir" 0
    xdotool mousemove 600 20
    capture_still "$2" 10 321x206+0+250 || fail "the menu never held still"
}

# Without an ad: the menu as it is (the listing is unreachable, nothing shows).
dir=$(make_run_copy)
capture "$dir" "$work/base.png"
stop_game
! grep -qF "Got ad:" "$dir/log.txt" || fail "an ad without a listing"

# A half-transparent poster.
dir=$(make_run_copy)
write_ad_cache "$dir" "$work/half.png" "http://example.com/half"
capture "$dir" "$work/half_shot.png"
grep -qxF "Cached ads are up to date" "$dir/log.txt" || fail "the fresh listing was not taken"
grep -qxF "Got ad: cache/half.png" "$dir/log.txt" || fail "no poster chosen: $(tail -5 "$dir/log.txt")"
if [ -x "$TOOLS_DIR/cursor_probe" ]; then
    arrow=$("$TOOLS_DIR/cursor_probe" arrow); hand=$("$TOOLS_DIR/cursor_probe" hand)
    [ "$arrow" != "$hand" ] || fail "hand and arrow cursors look alike"
    [ "$("$TOOLS_DIR/cursor_probe")" = "$arrow" ] || fail "no arrow cursor outside the poster"
    xdotool mousemove 100 380; sleep 0.4
    [ "$("$TOOLS_DIR/cursor_probe")" = "$hand" ] || fail "no hand cursor over the poster"
    xdotool mousemove 250 380; sleep 0.4
    [ "$("$TOOLS_DIR/cursor_probe")" = "$arrow" ] || fail "no arrow cursor right of the poster"
    xdotool mousemove 600 20; sleep 0.3
fi
quit_from_menu

# An opaque RGB poster.
dir=$(make_run_copy)
write_ad_cache "$dir" "$work/solid.png" "http://example.com/solid"
capture "$dir" "$work/solid_shot.png"
grep -qxF "Got ad: cache/solid.png" "$dir/log.txt" || fail "no RGB poster chosen"
stop_game

# The poster's box up to the ticker band (row 462 on is darkened over it).
[ "$(pixels blend "$work/base.png" "$work/half_shot.png" 0 280 199 455 255 0 0 "$half_alpha" 2)" = 0 ] \
    || fail "the half-transparent poster is not blended over the menu at (0, 280)"
[ "$(count_changed_pixels "$work/base.png" "$work/half_shot.png" 0 280 199 455 8)" -gt 30000 ] \
    || fail "the half-transparent poster does not show"
[ "$(pixels blend "$work/base.png" "$work/solid_shot.png" 0 280 199 455 0 0 255 255 1)" = 0 ] \
    || fail "the RGB poster is not drawn opaque at (0, 280)"
for shot in half_shot solid_shot; do
    [ "$(count_changed_pixels "$work/base.png" "$work/$shot.png" 0 250 199 279 0)" = 0 ] || fail "$shot: drawn above row 280"
    [ "$(count_changed_pixels "$work/base.png" "$work/$shot.png" 200 280 320 455 0)" = 0 ] || fail "$shot: drawn right of x 199"
done
echo "ok: posters blended and opaque at (0, 280), hand cursor over them"
