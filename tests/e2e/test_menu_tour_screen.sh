#!/bin/bash
# The main menu screen on a second start: backdrop, logo, head, the bullet on "Play Game",
# the version and welcome colours; a second later only the head and the ticker moved;
# F1 saves the screen; Instructions wait for the choosing Enter's release and end on
# Escape, Enter opens them again; Escape twice leaves through the credits with status 0.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_menu_test
start_to_menu "$dir"

# a bullet row: its colour in the box left of item i
bullet_on() { pixels find "$1" 334 $((280 + 24 * $2)) 356 $((303 + 24 * $2)) 255 220 80 30; }

# Escape leaves the instructions (held until the page logs it, so it is let go before the
# menu reads keys again); then the menu shows its cursor on row 1 again.
leave_instructions() {
    local i
    hold_until Escape "  instructions dismissed"
    for i in $(seq 1 100); do
        [ "$(cursor_row)" = 1 ] && return 0
        sleep 0.1
    done
    fail "Escape did not bring the cursor back to row 1"
}
# the instructions page shown in full: no bullet, far from the menu (capture $1)
page_shown() {
    local n
    capture "$1"
    [ "$(pixels find "$1" 334 304 356 327 255 220 80 30)" = 0 ] || return 1
    read -r n _ <<<"$(pixels diff "$s/menu_1.png" "$1")"
    [ "$n" -gt 50000 ]
}

# the menu once its fade-in has ended: the backdrop shows its own colour at (20, 300)
for i in $(seq 1 50); do
    capture "$s/menu_1.png"
    [ "$(pixels at "$s/menu_1.png" 20 300)" = "170 195 240" ] && break
    sleep 0.1
done
sleep 1
capture "$s/menu_2.png"
[ "$(pixels size "$s/menu_1.png")" = "640 480" ] || fail "the screen is not 640x480"
[ "$(pixels at "$s/menu_1.png" 20 300)" = "170 195 240" ] || fail "no backdrop at (20, 300)"
[ "$(pixels find "$s/menu_1.png" 20 50 380 110 255 255 255 40)" -gt 500 ] || fail "no logo"
[ "$(pixels find "$s/menu_1.png" 420 20 620 220 255 200 60 60)" -gt 500 ] || fail "no head"
[ "$(bullet_on "$s/menu_1.png" 0)" -gt 5 ] || fail "the bullet is not on Play Game"
[ "$(bullet_on "$s/menu_1.png" 1)" = 0 ] || fail "a bullet on Instructions too"
[ "$(pixels find "$s/menu_1.png" 0 0 60 14 162 90 51)" -gt 20 ] || fail "no version in (162, 90, 51)"
[ "$(pixels find "$s/menu_1.png" 0 0 60 14 100 21 20)" -gt 5 ] || fail "no version shadow in (100, 21, 20)"
[ "$(pixels find "$s/menu_1.png" 300 0 639 14 255 255 255)" -gt 200 ] || fail "no white welcome line"
[ "$(pixels find "$s/menu_1.png" 300 0 639 14 50 50 50)" -gt 50 ] || fail "no grey welcome shadow"
read -r n x0 y0 x1 y1 <<<"$(pixels diff "$s/menu_1.png" "$s/menu_2.png")"
[ "$n" -gt 0 ] || fail "nothing moved in a second"
read -r n _ <<<"$(pixels diff_outside "$s/menu_1.png" "$s/menu_2.png" 380 0 639 300 0 462 639 479)"
[ "$n" = 0 ] || fail "$n pixels changed outside the head and the ticker"

press_key F1 0.4
wait_whole_png "$dir/screenshots/vorlaken_0000.png" || fail "F1 saved no screenshot"
cp "$dir/screenshots/vorlaken_0000.png" "$s/f1_shot.png"
read -r n _ <<<"$(pixels diff_outside "$s/menu_1.png" "$s/f1_shot.png" 380 0 639 300 0 462 639 479)"
[ "$n" = 0 ] || fail "the F1 shot is not the menu ($n pixels differ)"

# Instructions: the held Enter that chose them does not close them
goto_row 1
xdotool keydown Return; sleep 0.8
wait_for_line "$dir/log.txt" 2 " instructions selected" || { xdotool keyup Return; fail "no instructions"; }
capture "$s/instructions_held.png"
xdotool keyup Return
# shown in full once its fade has ended: two captures alike
for i in $(seq 1 25); do
    page_shown "$s/instructions.png" && cp "$s/instructions.png" "$s/instructions_prev.png" &&
        sleep 0.2 && page_shown "$s/instructions.png" &&
        [ "$(pixels diff "$s/instructions_prev.png" "$s/instructions.png" | cut -d' ' -f1)" = 0 ] && break
    sleep 0.2
done
[ "$(pixels find "$s/instructions.png" 334 304 356 327 255 220 80 30)" = 0 ] || fail "the menu is still shown"
read -r n _ <<<"$(pixels diff "$s/menu_1.png" "$s/instructions.png")"
[ "$n" -gt 50000 ] || fail "the instructions page is not shown"
sleep 1
capture "$s/instructions_later.png"
read -r n _ <<<"$(pixels diff "$s/instructions.png" "$s/instructions_later.png")"
[ "$n" = 0 ] || fail "the instructions page did not stay"
leave_instructions
capture "$s/after_instructions.png"
[ "$(bullet_on "$s/after_instructions.png" 1)" -gt 5 ] || fail "the cursor is not back on Instructions"
# Enter opens them again
hold_until Return "  menu chose Instructions"
[ "$(grep -c '^ instructions selected$' "$dir/log.txt")" = 2 ] || fail "Enter did not reopen the instructions"
# the same page once it has faded in
for i in $(seq 1 25); do
    capture "$s/instructions_again.png"
    read -r n _ <<<"$(pixels diff "$s/instructions.png" "$s/instructions_again.png")"
    [ "$n" = 0 ] && break
    sleep 0.2
done
[ "$n" = 0 ] || fail "the second opening shows another page"
leave_instructions

# Escape to "Exit" and out: the credits, then "Done..." and status 0
hold_until Escape "  menu on Exit"
hold_until Escape "  menu chose Exit"
wait_for_line "$dir/log.txt" 5 "Showing credits" || true
grep -qxF "Showing credits" "$dir/log.txt" || fail "no credits"
capture "$s/credits.png"
[ "$(pixels find "$s/credits.png" 200 250 440 300 255 255 255 60)" -gt 100 ] || \
    [ "$(pixels diff "$s/menu_1.png" "$s/credits.png" | cut -d' ' -f1)" -gt 20000 ] || fail "no credits page"
wait_exit "$GAME_PID" 10
[ "$EXIT_RC" = 0 ] || fail "exit status $EXIT_RC"
tail -1 "$dir/log.txt" | grep -qx "Done..." || fail "the log does not end with Done..."
[ "$(tail -2 "$dir/log.txt" | head -1)" = "" ] || fail "no empty line before Done..."
echo "ok: menu screen, F1, instructions, credits"
