// The results screen: the last frame of the game keeps living (the thud, the shake, the
// hurry-up sign) while the panel slides in and the player reads it.
#include "ui/results.h"

#include <allegro.h>
#include <cstdio>
#include <cstring>

#include "data/datafile_ids.h"
#include "draw/frame.h"
#include "draw/outlined_text.h"
#include "draw/results_panel.h"
#include "characters/character_sounds.h"
#include "draw/screen.h"
#include "platform/clock.h"
#include "platform/control.h"
#include "platform/directories.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
#include "draw/particle.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "records/results_view.h"
#include "replay/game_run.h"
#include "sim/combo.h"
#include "sim/state.h"
#include "sim/step.h"
#include "sim/player.h"
#include "sim/rand.h"
#include "ui/scroller.h"
#include "ui/services.h"
#include "ui/screen_pass.h"

// The slide and step arithmetic runs in long double, and the callers then narrow the result to
// float or truncate it to int.
typedef long double ext;

// Thirty bytes hold the 29 selectable letters plus the string's terminating zero, so valid indices
// run from 0 to RUB_OUT (28).
const char results_letters[30] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ .\xA4";

// make_summary_text picks a tip with new_rand() % 28, so the number of entries here must stay 28.
const char *const summary_tips[28] = {
    "How much is left to reach the next rank?",
    "Check out your profile to see what you need to do to reach the next rank!",
    "In your profile you can see all your records! Check it out!",
    "How many times did you jump? Check out your profile!",
    "Tell your friends about Vorlaken. The more the merrier!",
    "Is that really your best?",
    "Was that really your best?",
    "You can do better than that!",
    "You can do better! One more time!",
    "Just one more time! Please?",
    "Make combo jumps for lots of score!",
    "Bounce on the walls to maintain your speed!",
    "AGAIN!",
    "Play again!",
    "Didn't you see that coming?",
    "Awww... Try again!",
    "That was close! You'll make it next time!",
    "Did you beat your high score yet?",
    "Calm down, it's not as hard as it seems.",
    "Come on, concentrate!",
    "Come on, focus!",
    "Better luck next time!",
    "Gorvin the Skimbo really likes cheese!",
    "There is always room for improvement! Once more!",
    "Maybe you should try playing with a different character?",
    "Did you try playing with a different character?",
    "You are playing Vorlaken, the game that everyone loves!",
    "Everybody loves Vorlaken, you too!",
};

// ---- the initials ----------------------------------------------------------------

void init_initials(Tinitials *s)
{
    // Every slot starts as '.', the cursor on the first slot, the selector on index 0 ('A'); done
    // at 20 means input is still open.
    for (char &c : s->initial) c = '.';
    s->pos = 0;
    s->alpha_pos = 0;
    s->skip_keys = 0;
    s->done = 20;
}

// The letter a typed key enters (its index in the letters), or -1.
static int typed_letter(int code)
{
    // Only the low byte counts, and a lowercase letter becomes its capital by subtracting 32: 'b'
    // (98) becomes 'B' (66), which is found at index 1.
    code &= 0xff;
    int c;
    if (code >= 'a' && code <= 'z') c = code - 32;
    else if (code >= 'A' && code <= 'Z') c = code;   // a capital is its own letter
    else if (code == '.') c = '.';
    else return -1;
    // The search stops before RUB_OUT, so typing never picks the rub-out mark; the blank is never
    // typed either, since only letters and '.' pass the checks above.
    for (int i = 0; i < RUB_OUT; i++)
        if (results_letters[i] == c) return i;
    return -1;
}

void initials_pass(Tinitials *s, const Tinitials_keys *k)
{
    // While done is 20, pos is at most 2, because reaching the third letter always drops done to
    // 19. A typed letter fills the current slot and moves the selector onto it. skip_keys 100
    // keeps the same press from also acting through the controls below.
    if (k->typed >= 0 && s->done == 20) {
        const int i = typed_letter(k->typed);
        if (i >= 0) {
            s->initial[s->pos] = results_letters[i];
            s->pos++;
            s->alpha_pos = i;
            s->skip_keys = 100;
            if (s->pos == 3) s->done = 19;
        }
    }
    // once the third initial is set, nothing edits them any more
    if (s->done != 20) return;

    // While skip_keys is nonzero, a pass only counts it down. Held keys act again once it reaches
    // zero, or at once after a pass in which nothing at all was held.
    if (s->skip_keys) {
        s->skip_keys--;
    } else {
        if (k->right) {
            // The selector wraps around: right from 28 goes to 0, and left from 0 goes to 28;
            // skip_keys 8 sets the pace of the repeat.
            s->alpha_pos = s->alpha_pos + 1 > RUB_OUT ? 0 : s->alpha_pos + 1;
            s->skip_keys = 8;
        }
        if (k->left) {
            s->alpha_pos = s->alpha_pos - 1 < 0 ? RUB_OUT : s->alpha_pos - 1;
            s->skip_keys = 8;
        }
        if (k->jump) {
            // Jumping on the rub-out mark clears the current slot and steps back one. At the first
            // slot it moves nothing, but it still starts the 100-pass hold.
            if (s->alpha_pos == RUB_OUT) {
                if (s->pos > 0) {
                    s->initial[s->pos] = '.';
                    s->pos--;
                }
            } else {
                // the letter jumped on is the one kept, even when the selector just moved
                s->initial[s->pos] = results_letters[s->alpha_pos];
                // After the third letter, pos becomes 3 and done 19, so the preview write at the
                // end no longer touches the slots.
                if (s->pos < 2) {
                    s->pos++;
                } else {
                    s->pos = 3;
                    s->done = 19;
                }
            }
            s->skip_keys = 100;
        }
        // The same pass that set a delay above also counts it down here, so a right press that
        // sets 8 leaves 7. Erase clears the slot and steps back, with a 7-pass delay.
        if (s->done == 20) {
            if (k->erase) {
                s->initial[s->pos] = '.';
                s->skip_keys = 7;
                if (s->pos > 0) s->pos--;
            } else if (s->skip_keys) {
                s->skip_keys--;
            }
        }
    }
    // When nothing is held, the delay is dropped so the next press acts at once; a key kept down
    // keeps its repeat pace.
    if (!k->any && !k->right && !k->left && !k->jump && !k->erase) s->skip_keys = 0;
    // The current slot always previews the selector's letter, so moving the selector overwrites
    // it. The pos check keeps the write inside initial[0..2].
    if (s->pos <= 2) s->initial[s->pos] = results_letters[s->alpha_pos];
}

// ---- the banner and the moving parts -----------------------------------------------

void make_summary_text(char *out, size_t size, int recorded, int custom, int got_high, int is_guest)
{
    // An empty text makes the results loop skip the banner entirely, because it tests the first
    // byte.
    if (!recorded) {
        snprintf(out, size, "%s", "");
        return;
    }
    if (custom) {
        snprintf(out, size, "%s",
                 "Custom mode is crazy fun but does not add to your profile. Play Classic Mode to "
                 "compete in the highscore lists and climb in rank!");
        return;
    }
    // A guest always gets the profile note and never a tip; got_high adds its prefix in front of
    // either, and snprintf cuts the result to size.
    const char *note = is_guest ? "You're playing in guest mode. Start a profile and record your progress!"
                                : summary_tips[new_rand() % 28];
    snprintf(out, size, "%s%s", got_high ? "New personal records!    " : "", note);
}

// Each pass closes a tenth of the gap to 130, so 480 becomes 445. The slide-in loop stops at 140
// or below, which from 480 takes about 34 passes, so 130 itself is never reached.
float results_slide_step(float hy) { return (float)((ext)hy + ((ext)130 - hy) * (ext)0.1); }
// Truncation keeps the icon moving at least one pixel per pass until it lands exactly on 320: 580
// gives 554, and 321 gives 320. At 320 the same y comes back, which the loop takes as rest.
int rank_y_step(int y) { return (int)((ext)y + (ext)(320 - y) * (ext)0.1); }
// The banner eases from -20 toward 0: -20 gives -18, then -16 (from -16.2). Truncation toward zero
// turns -0.9 into 0, and 0 stays put.
int banner_y_step(int y) { return (int)((ext)y - (ext)y * (ext)0.1); }

// ---- the screen ------------------------------------------------------------------


static FONT *text_font() { return (FONT *)data[DATA_FONT_TEXT].dat; }

static void wait_unless_hurried()
{
    // Tab with Left Shift runs the screen as fast as it goes
    if (input_driver.key_down(KEY_TAB) && input_driver.key_down(KEY_LSHIFT)) return;
    clock_driver.wait_for_tick();
}

static void hurry_sign_rises()
{
    // The sign moves only while it lies within -99..479, so it rises 2 pixels per pass until it
    // passes above -99 and then stays there.
    if (game.hurry_y >= -99 && game.hurry_y <= 479) game.hurry_y -= 2;
}

// The fall's thud and the shake go on behind the results.
static void fall_and_present(Tplayer *p)
{
    // events carries what the thud step produced, so its sounds play. While shake is counting
    // down, each frame is shown at a random offset from 0 to 7.
    unsigned events = 0;
    fall_thud_step(game, &events);
    play_step_sounds(events, game);
    int offset = 0;
    if (p->shake) {
        offset = new_rand() % 8;
        p->shake--;
    }
    window_driver.present_frame(swap_screen, offset);
}

static void draw_panel(const Tresults_view *v, float hy)
{
    if (ui_services().results_backdrop)
        ui_services().results_backdrop(swap_screen);
    else
        draw_frame(swap_screen);
    // hy is the panel's top. The caption and the initials are placed at twice hy plus a margin, so
    // they travel twice as fast as the panel.
    draw_results(swap_screen, (BITMAP *)data[v->logo].dat, (int)hy, v->qualify, v->qualify_value, v->show_q);
    if (v->initials_mode)
        textout_outlined(swap_screen, text_font(), "Enter your initials", 320, (int)((ext)2 * hy + 80), OUTLINE_CENTRE);
}

static void draw_initials(const Tinitials *s, float hy, int step_count)
{
    const int y = (int)((ext)2 * hy + 120);
    // Bit 2 of the step count flips every 4 steps, so the current slot is hidden for 4 passes and
    // shown for 4.
    const bool blink_on = (step_count & 4) != 0;
    char one[2] = {0, 0};
    for (int i = 0; i < 3; i++) {
        if (i == s->pos && !blink_on) continue;
        one[0] = s->initial[i];
        textout_outlined(swap_screen, text_font(), one, 300 + 20 * i, y, OUTLINE_CENTRE);
    }
    // Once all three slots are set, the mark after them blinks in the same phase.
    if (s->pos == 3 && blink_on) textout_outlined(swap_screen, text_font(), "%", 360, y, OUTLINE_CENTRE);
}

static void draw_banner(int y)
{
    BITMAP *b = swap_screen;
    const int black = makecol(0, 0, 0);
    // The text moves 2 pixels per pass. The three translucent boxes overlap, so rows up to y+16
    // are darkened three times and the bottom rows fewer times.
    scroll_scroller(&summary_scroller, -2);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    set_trans_blender(0, 0, 0, 110);
    rectfill(b, 0, y, 639, y + 20, black);
    rectfill(b, 0, y, 639, y + 18, black);
    rectfill(b, 0, y, 639, y + 16, black);
    solid_mode();
    // A darker copy is drawn one pixel to the right, then the lighter one over it; a 0 from the
    // second draw restarts the scroller.
    draw_scroller(&summary_scroller, b, 1, y, makecol(150, 150, 150));
    if (draw_scroller(&summary_scroller, b, 0, y, makecol(200, 200, 200)) == 0)
        restart_scroller(&summary_scroller);
}

int results_screen(Tresults_view *v)
{
    // In the first phase the game keeps running under the panel while it slides in; no input is
    // read until the panel settles.
    Tplayer *p = get_player();
    float hy = 480.0f;

    while (hy > 140.0f) {
        clock_driver.restart_tick();
        p->dead -= 16;
        hy = results_slide_step(hy);
        sim_update_frame(game);
        animate_walk(game.player, clock_driver.logic_steps());
        update_particles(stars);
        hurry_sign_rises();
        draw_panel(v, hy);
        fall_and_present(p);
        screenshot_on_f1(swap_screen);
        wait_unless_hurried();
    }
    p->dead = 0;
    // Presses made during the slide are thrown away, so they neither type initials nor end the
    // screen.
    input_driver.clear_keybuf();
    log2file("  results take keys");

    make_summary_text(summary_scroller_message, sizeof summary_scroller_message, v->recorded, v->custom,
                      v->got_high, v->is_guest);
    init_scroller(&summary_scroller, (FONT *)data[DATA_FONT_SMALL].dat, summary_scroller_message, 640, 30, 1);
    scroll_scroller(&summary_scroller, -150);

    Tinitials in;
    init_initials(&in);
    // The icon starts below the 480-line screen and the banner above it; both ease into place.
    int rank_y = 580;
    int banner_y = -20;
    // A rank-up is shown only for a changed rank whose id lies inside the range of rank pictures.
    const bool rank_up = v->new_rank_id != v->current_rank_id && v->new_rank_id >= 0 &&
                         v->new_rank_id < DATA_RANK_COUNT;
    bool at_rest = false;   // the rank icon and the banner have stopped moving
    Tkeys_let_go held;

    do {
        if (screen_closed()) return 0;
        clock_driver.restart_tick();
        game.ps.step_count++;
        sim_update_frame(game);
        animate_walk(game.player, clock_driver.logic_steps());
        screenshot_on_f1(swap_screen);
        hurry_sign_rises();
        draw_panel(v, hy);
        if (v->initials_mode) draw_initials(&in, hy, game.ps.step_count);
        // at rest once the places just drawn are their steps' own: this pass's frame is the
        // still one, and every later one the same
        bool drawn_at_rest = true;
        if (rank_up) {
            draw_sprite(swap_screen, (BITMAP *)data[DATA_RANK_FIRST + v->new_rank_id].dat, 20, rank_y);
            textout_outlined(swap_screen, text_font(), "rank up!", 20, rank_y + 70, OUTLINE_LEFT);
            const int drawn = rank_y;
            rank_y = rank_y_step(rank_y);
            drawn_at_rest = drawn_at_rest && rank_y == drawn;
        }
        if (summary_scroller_message[0]) {
            draw_banner(banner_y);
            const int drawn = banner_y;
            banner_y = banner_y_step(banner_y);
            drawn_at_rest = drawn_at_rest && banner_y == drawn;
        }
        fall_and_present(p);
        // at_rest only governs the log line, which is written once, on the first still pass.
        if (!at_rest && drawn_at_rest) {
            at_rest = true;
            log2file("  results at rest");
        }
        // until the key held as the loop began is let go, the screen goes on as if none was
        const bool keys = held.keys_free();
        if (v->initials_mode) {
            // An empty k still runs the pass, so the preview write keeps the current slot showing
            // the selector's letter.
            Tinitials_keys k = {-1, 0, 0, 0, 0, 0};
            if (keys) {
                poll_control(&ctrl, 0);
                // A buffered key is read only while the initials are open; after that it stays in
                // the buffer.
                k.typed = input_driver.keypressed() && in.done == 20 ? input_driver.readkey() & 0xff : -1;
                k.right = is_right(&ctrl);
                k.left = is_left(&ctrl);
                k.jump = is_fire(&ctrl);
                k.erase = input_driver.key_down(KEY_DEL) || input_driver.key_down(KEY_BACKSPACE);
                k.any = is_any(&ctrl);
            }
            initials_pass(&in, &k);
        }
        // Once done leaves 20, it drops by one each pass until the loop ends at 0. A finished
        // entry (19) ends the screen 19 passes after the one that set it, and a press (14) after
        // 14 more.
        if (in.done != 20) in.done--;
        // The controls are polled here as well, so the fire check below also works when there are
        // no initials.
        poll_control(&ctrl, 0);
        if (keys && !v->initials_mode && (input_driver.keypressed() || is_fire(&ctrl)) && in.done == 20)
            in.done = 14;
        wait_unless_hurried();
    } while (in.done != 0);

    // Exactly three bytes are copied, with no terminating zero.
    memcpy(v->initials, in.initial, 3);
    return 1;
}

// Waits, resting, until none of Escape, Enter and Space is down; 0 on a close.
static int wait_keys(bool down)
{
    while (!screen_closed()) {
        input_driver.poll_keys();
        const bool any = input_driver.key_down(KEY_ESC) || input_driver.key_down(KEY_ENTER) ||
                         input_driver.key_down(KEY_SPACE);
        // The function returns when the keys' state equals down: with false it waits until all
        // three keys are up, with true until one of them is pressed.
        if (any == down) return 1;
        clock_driver.rest(2);
    }
    return 0;
}

void unlock_screen()
{
    // The notice is built on swap_screen between the two fades, so it only appears through the
    // fade-in.
    fadeOut(16);
    blit((BITMAP *)data[DATA_MENU_BACKGROUND].dat, swap_screen, 0, 0, 0, 0, 640, 480);
    darken_bitmap(swap_screen, 158);
    BITMAP *head = (BITMAP *)data[DATA_HEAD_FIRST].dat;
    draw_sprite(swap_screen, head, 320 - head->w / 2, 20);
    textout_centre_ex(swap_screen, text_font(), "A new start floor", 320, 300, -1, -1);
    textout_centre_ex(swap_screen, text_font(), "has been unlocked!", 320, 350, -1, -1);
    textout_centre_ex(swap_screen, text_font(), "(Get it in the options menu)", 320, 440, -1, -1);
    play_sound(sounds[2], 0, 0, 320);
    fadeIn(swap_screen, 16);
    log2file("  unlock takes keys");
    // It first waits for keys still held from the game to be let go, then for a fresh press; a
    // close during the first wait skips the second.
    if (wait_keys(false)) wait_keys(true);
}
