// One picture of the running game: it only reads the simulation, so replays and the
// check mode never depend on what is drawn.
#include "draw/frame.h"

#include <cstdint>
#include <string>

#include "platform/control.h"
#include "characters/custom.h"
#include "data/datafile_ids.h"
#include "draw/particle.h"
#include "draw/reward_draw.h"
#include "sim/map.h"
#include "records/options.h"
#include "replay/recorder.h"
#include "sim/player.h"
#include "sim/state.h"
#include "sim/combo.h"
#include "records/profile.h"
#include "replay/replay.h"
#include "draw/screen.h"
#include "sim/rand.h"
#include "platform/timer.h"
#include "platform/input.h"

// The wall's shift and the clock hand's angle multiply in this type before they are cut to int or
// to 16.16.
typedef long double ext;

// The picture's own state across a game's frames: the backdrop's stripes and the replay
// caption's scroll.
static int bg_stripe_ids[5] = {0, 0, 0, 0, 0};
// How many 256-pixel steps of scroll have already let a stripe in; advance_stripes compares it
// with offset / 256.
static int last_stripe_y = 0;
// The caption's scroll in half pixels: draw_replay_panel moves the text left by scroll_count / 2.
static int scroll_count = 0;
// Passes of draw_replay_panel the caption waits before it starts to scroll.
static int scroll_delay = 100;

// Five plain stripes of kind 0, and the caption back at its place with its wait of 100 passes.
void reset_frame_backdrop()
{
    for (int i = 0; i < 5; i++) bg_stripe_ids[i] = 0;
    last_stripe_y = 0;
    scroll_count = 0;
    scroll_delay = 100;
}

static BITMAP *obj(int n) { return (BITMAP *)data[n].dat; }
static FONT *font_obj(int n) { return (FONT *)data[n].dat; }

// The number of kinds advance_stripes draws from. Level 300 gives 3, so new_rand() % 3 picks kinds
// 0..2.
int stripe_kinds_for_level(int level)
{
    if (level <= 200) return 2;
    if (level <= 350) return 3;
    if (level <= 600) return 4;
    return 5;
}

// Example: rec_pos 50 of size 100 gives 50 * 117 / 100 = 58. The last record gives 117, which is
// held at 116. The product is taken in long long so that it cannot overflow an int.
int replay_progress_length(int rec_pos, int size)
{
    // A replay without records has nothing to go through: it shows as played out.
    if (size <= 0) return 116;
    if (rec_pos <= 0) return 0;
    long long n = (long long)rec_pos * 117 / size;
    return n > 116 ? 116 : (int)n;
}

// 1500 steps of clock_angle make 1500 * 0.1706666 ≈ 256, nearly one full turn. For example, 750
// gives about 128, which is half a turn.
fixed clock_hand_angle(int clock_angle)
{
    return ftofix((double)((ext)(clock_angle % 1500) * 0.1706666));
}

// Follows the scroll offset: one new stripe enters at the top for every 256 pixels.
static void advance_stripes(int offset, int level)
{
    // A jump of several steps at once lets in one stripe per step. Offset 600 gives 600 / 256 = 2,
    // so from last_stripe_y 0 the loop runs twice.
    const int max_bg_id = stripe_kinds_for_level(level);
    while (last_stripe_y < offset / 256) {
        last_stripe_y++;
        // Stripes move one place down. The one in slot 4 falls out.
        for (int i = 4; i > 0; i--) bg_stripe_ids[i] = bg_stripe_ids[i - 1];
        // 41 of the 100 values give a chance at a drawn stripe. The rest give plain kind 0.
        if (new_rand() % 100 <= 40) {
            int kind = new_rand() % max_bg_id;
            // A kind equal to either of the two stripes just below becomes plain. So no drawn kind
            // sits next to itself or one stripe away.
            if (kind == bg_stripe_ids[1] || kind == bg_stripe_ids[2]) kind = 0;
            bg_stripe_ids[0] = kind;
        } else {
            bg_stripe_ids[0] = 0;
        }
    }
}

static void draw_stripes(BITMAP *bmp, int offset)
{
    // Five stripes, 128 pixels apart, moving at half the scroll speed. Offset 300 gives (300 %
    // 256) / 2 = 22, so they stand at y -106, 22, 150, 278 and 406.
    for (int i = -1; i <= 3; i++) {
        int id = bg_stripe_ids[i + 1];
        // A kind the data file has no stripe for is drawn as kind 0.
        if (id < 0 || id >= DATA_STRIPE_COUNT) id = 0;
        BITMAP *s = obj(DATA_STRIPE_FIRST + id);
        blit(s, bmp, 0, 0, 37, 128 * i + (offset % 256) / 2, s->w, s->h);
    }
}

static void draw_hurry_sign(BITMAP *bmp)
{
    // The sign shows only while its y lies in -99..479, and never with flash option 2.
    if (game.hurry_y < -99 || game.hurry_y > 479 || options.flash == 2) return;
    BITMAP *h = obj(DATA_HURRY_UP);
    draw_sprite(bmp, h, 320 - h->w / 2, game.hurry_y);
}

static void draw_floors(BITMAP *bmp, const Tmap *m)
{
    // a playback always shows the first tile set
    const int sf = profile && recorder.recording ? profile->start_floor : 0;
    FONT *sign_font = font_obj(DATA_FONT_SMALL);
    const int grey = makecol(55, 55, 55), white = makecol(255, 255, 255);
    // k = 0 is the last room, at the top. Each next room lies 16 pixels lower. Offset 37 puts row
    // 0 at -32 + 5 = -27 and row 1 at -11.
    for (int k = 0; k < MAP_ROWS; k++) {
        const Tfloor &row = m->room[MAP_ROWS - 1 - k];
        const int yk = -32 + 16 * k + m->offset % 16;
        const int late = row.level >= 5000;
        if (row.empty == 0) {
            // Each tile set has three images: left end, middle and right end. The start floor and
            // row.tiles each move three images on. The set is held at 44, and rows at level 5000
            // or more take the next set. Example: sf 2 and tiles 1 give 26, 27 and 28.
            int t = 17 + 3 * sf + 3 * row.tiles;
            if (t > 44) t = 44;
            if (late) t += 3;
            if (t < DATA_TILES_FIRST) t = DATA_TILES_FIRST;
            const int y = yk - 6;
            draw_sprite(bmp, obj(t), 16 * row.start_tile - 5, y);
            for (int c = row.start_tile + 1; c <= row.end_tile - 1; c++)
                draw_sprite(bmp, obj(t + 1), 16 * c, y);
            // When end_tile is not past start_tile, the right end still goes one column past the
            // left end.
            const int e = row.end_tile > row.start_tile ? row.end_tile : row.start_tile + 1;
            draw_sprite(bmp, obj(t + 2), 16 * e, y);
        }
        if (row.sign != 0) {
            // One sign image per step. It is held at 110, and late rows take the next one.
            int n = 101 + sf + row.tiles;
            if (n > 110) n = 110;
            if (late) n += 1;
            if (n < DATA_SIGN_FIRST) n = DATA_SIGN_FIRST;
            BITMAP *s = obj(n);
            // The column halfway along the floor, rounded down. Start 3 and end 10 give 3 + 3 =
            // column 6, at x 96.
            const int xs = 16 * ((row.end_tile - row.start_tile) / 2 + row.start_tile);
            const int ys = yk + 10;
            draw_sprite(bmp, s, xs, ys);
            const int cx = xs + s->w / 2;
            // Four grey copies one pixel around (cx + 1, ys + 6), then the white one on that
            // point, outline the number.
            textprintf_centre_ex(bmp, sign_font, cx + 1, ys + 7, grey, -1, "%d", row.sign);
            textprintf_centre_ex(bmp, sign_font, cx + 2, ys + 6, grey, -1, "%d", row.sign);
            textprintf_centre_ex(bmp, sign_font, cx, ys + 6, grey, -1, "%d", row.sign);
            textprintf_centre_ex(bmp, sign_font, cx + 1, ys + 5, grey, -1, "%d", row.sign);
            textprintf_centre_ex(bmp, sign_font, cx + 1, ys + 6, white, -1, "%d", row.sign);
        }
    }
}

// Nearest whole pixel of a 16.16 value, halves upward.
static int fixed_to_pixel(fixed v) { return (int)(((long long)v + 0x8000) >> 16); }

static void draw_particles(BITMAP *bmp)
{
    // Free slots (intensity 0) and colours without a particle image are skipped.
    for (int i = 0; i < MAX_PARTICLES; i++) {
        const Tparticle &p = stars[i];
        if (p.intensity == 0 || p.color < 0 || p.color >= DATA_PARTICLE_COUNT) continue;
        draw_sprite(bmp, obj(DATA_PARTICLE_FIRST + p.color), fixed_to_pixel(p.x), fixed_to_pixel(p.y));
    }
}

Tsprite_choice choose_player_sprite(Tplayer *p, int map_offset, int logic, const int widths[15],
                                    const int heights[15])
{
    // Frame 6, unmirrored, is the default. Every branch below sets the frame and the position.
    Tsprite_choice c = {6, 0, 0, 0, 0};
    const int px = (int)p->x, py = (int)p->y;
    // Every unrotated frame is placed by frame 0's height, so frame 0's bottom row lies on py.
    const int top = py + 1 - heights[0];
    // Only a speed above 0 faces unmirrored. Zero and negative speeds mirror the picture.
    const int facing_mirrored = p->sx > 0 ? 0 : 1;

    // Standing almost still: one of the idle or ledge poses. It returns early, before the rotation
    // check.
    if (p->status == PLAYER_STANDING && p->sx > -0.02 && p->sx < 0.02) {
        p->frame = 0;
        if (p->edge != 0) {
            // On a ledge, frames 13 and 14 take turns every 8 logic steps (bit 3 of logic).
            c.frame = (logic & 8) ? 13 : 14;
            if (p->edge == 2) {
                c.mirrored = 1;
                // Edge 2 mirrors the picture so that its right part keeps 11 pixels past px. The
                // other side starts 11 pixels before px.
                c.x = px - widths[c.frame] + 11;
            } else {
                c.x = px - 11;
            }
        } else {
            // Idle poses by logic: 0..11 gives 9, 12..24 gives 0, 25..36 gives 10, and beyond that
            // 0.
            if (map_offset > 200 && p->y > 400.0) c.frame = 11;
            else if (logic <= 11) c.frame = 9;
            else if (logic <= 24) c.frame = 0;
            else if (logic <= 36) c.frame = 10;
            else c.frame = 0;
            c.mirrored = facing_mirrored;
            c.x = px - widths[c.frame] / 2;
        }
        c.y = top;
        return c;
    }

    if (p->status == PLAYER_STANDING) {
        // Running uses p->frame 0..3 for frames 1..4. A counter out of that range starts again at
        // 0. Slower movement shows frame 1.
        if (p->sx <= -0.2 || p->sx >= 0.2) {
            if (p->frame > 3 || p->frame < 0) p->frame = 0;
            c.frame = 1 + p->frame;
        } else {
            p->frame = 0;
            c.frame = 1;
        }
    } else {
        // In the air: frame 5 rising faster than 3, frame 7 falling faster than 3, otherwise 6.
        if (p->status == PLAYER_RISING) c.frame = p->sy < -3.0 ? 5 : 6;
        else if (p->status == PLAYER_FALLING || p->status == PLAYER_FALLING_OFF) c.frame = p->sy > 3.0 ? 7 : 6;
        else c.frame = 6;
        // Almost no sideways speed overrides all of these with frame 8.
        if (p->sx > -0.01 && p->sx < 0.01) c.frame = 8;
        p->frame = 0;
    }

    // The somersault is frame 12, never mirrored, placed 8 pixels higher than the other frames.
    if (p->rotate != 0) {
        c.frame = 12;
        c.rotated = 1;
        c.x = px - widths[12] / 2;
        c.y = py - 8 - heights[0];
    } else {
        c.mirrored = facing_mirrored;
        c.x = px - widths[c.frame] / 2;
        c.y = top;
    }
    return c;
}

void rotate_sprite_at(BITMAP *bmp, BITMAP *sprite, int x, int y, fixed angle)
{
    // The library's inline rotate_sprite shifts x and y left, undefined for negative ones:
    // the same call with the fixed-point centre made by multiplication.
    const fixed cx = (fixed)((int64_t)x * 0x10000 + (int64_t)sprite->w * 0x10000 / 2);
    // The sprite's centre in 16.16, made in 64 bits. Example: x -10 with w 20 gives -655360 +
    // 655360 = 0.
    const fixed cy = (fixed)((int64_t)y * 0x10000 + (int64_t)sprite->h * 0x10000 / 2);
    // The pivot is the sprite's own centre (w * 0x8000 is w / 2 in 16.16), at scale 1.0,
    // unflipped.
    bmp->vtable->pivot_scaled_sprite_flip(bmp, sprite, cx, cy, sprite->w * 0x8000, sprite->h * 0x8000,
                                          angle, 0x10000, FALSE);
}

static void draw_player(BITMAP *bmp, Tplayer *p, int map_offset)
{
    int widths[CUSTOM_FRAMES], heights[CUSTOM_FRAMES];
    for (int i = 0; i < CUSTOM_FRAMES; i++) {
        if (!custom.frame[i]) return; // a character without its frames shows nothing
        widths[i] = custom.frame[i]->w;
        heights[i] = custom.frame[i]->h;
    }
    // One read of logic_count, so every branch of the choice sees the same step.
    const Tsprite_choice c = choose_player_sprite(p, map_offset, logic_count.load(), widths, heights);
    BITMAP *f = custom.frame[c.frame];
    if (c.rotated) rotate_sprite_at(bmp, f, c.x, c.y, p->angle);
    else if (c.mirrored) draw_sprite_h_flip(bmp, f, c.x, c.y);
    else draw_sprite(bmp, f, c.x, c.y);
}

static void draw_walls(BITMAP *bmp, int offset)
{
    BITMAP *w = obj(DATA_TOWER_WALL);
    // Offset % 84 scaled by 1.476 gives shifts of 0..122 (83 * 1.476 = 122.5). That stays inside
    // the 124-pixel period of the wall pieces.
    const int shift = (int)((ext)(offset % 84) * 1.476);
    // Five copies down each side: unmirrored at x 565 and mirrored at x -57.
    for (int y0 = -124; y0 <= 372; y0 += 124) {
        draw_sprite(bmp, w, 565, y0 + shift);
        draw_sprite_h_flip(bmp, w, -57, y0 + shift);
    }
}

static void draw_combo_meter(BITMAP *bmp, const Tplayer *p)
{
    draw_sprite(bmp, obj(DATA_COMBO_METER_FRAME), 22, 100);
    FONT *big = font_obj(DATA_FONT_BIG);
    if (p->in_combo != 0) {
        // The bar fills upward to row 218 with the image's rows from 100 - in_combo on. Example:
        // in_combo 30 copies source rows 70..99 to screen rows 189..218.
        blit(obj(DATA_COMBO_METER), bmp, 0, 100 - p->in_combo, 33, 219 - p->in_combo, 16, p->in_combo);
        draw_sprite(bmp, obj(DATA_COMBO_BADGE), -8, 210);
        textprintf_centre_ex(bmp, big, 42, 210, -1, -1, "%d", p->acc_level);
    } else if (game.reward_time != 0) {
        draw_sprite(bmp, obj(DATA_COMBO_BADGE), -8, 210);
        // After the combo, while its reward shows, the badge keeps the finished combo's count.
        textprintf_centre_ex(bmp, big, 42, 210, -1, -1, "%d", p->latest_combo);
    }
}

static void draw_clock(BITMAP *bmp)
{
    const int lc = logic_count.load();
    BITMAP *face = obj(DATA_CLOCK_FACE);
    // Once hurry_y is in 251..479, the face shakes by lc % 3, to x 5..7 and y 9..11.
    if (game.hurry_y >= 251 && game.hurry_y <= 479) draw_sprite(bmp, face, 5 + lc % 3, 9 + (lc + 1) % 3);
    else draw_sprite(bmp, face, 6, 10);
    int dx = 0, dy = 0;
    // The hand starts shaking earlier, from 201, by -1..1 on each axis.
    if (game.hurry_y >= 201 && game.hurry_y <= 479) {
        dx = (lc + 2) % 3 - 1;
        dy = (lc + 3) % 3 - 1;
    }
    rotate_sprite_at(bmp, obj(DATA_CLOCK_HAND), 34 + dx, 28 + dy, clock_hand_angle(game.clock_angle));
}

// Right-aligned so that it ends at x 630, with a black shadow one pixel right and down.
static void shadowed_right(BITMAP *bmp, FONT *f, const char *text, int y)
{
    const int l = text_length(f, text);
    textout_ex(bmp, f, text, 631 - l, y + 1, makecol(0, 0, 0), -1);
    textout_ex(bmp, f, text, 630 - l, y, makecol(255, 255, 255), -1);
}

// A replay's stored setting may be out of range.
template <size_t N> static const char *name_of(const char *const (&names)[N], int i)
{
    // Example: a stored gravity past the table's end shows an empty line.
    return i >= 0 && i < (int)N ? names[i] : "";
}

static void draw_replay_panel(BITMAP *bmp, Tplayer *p)
{
    FONT *f = font_obj(DATA_FONT_DISPLAY);
    // REPLAY blinks: it shows while bit 3 of frame_count is set, 8 frames on and 8 off.
    if (frame_count.load() & 8) shadowed_right(bmp, f, "REPLAY", 4);
    if (is_playing_custom_game && demo) {
        std::string t = std::string(name_of(floor_size_names, demo->floor_size)) + " Floors";
        shadowed_right(bmp, f, t.c_str(), 15);
        t = std::string(name_of(start_speed_names, demo->start_speed)) + " Speed";
        shadowed_right(bmp, f, t.c_str(), 25);
        shadowed_right(bmp, f, name_of(gravity_names, demo->gravity), 35);
    }

    BITMAP *panel = obj(DATA_REPLAY_PANEL);
    // The panel's bottom-right corner sits at (635, 475) whatever its size.
    const int px = 635 - panel->w, py = 475 - panel->h;
    draw_sprite(bmp, panel, px, py);

    // The arrows show the replayed controls until the player dies.
    if (p->dead == 0) {
        if (is_left(&ctrl)) draw_sprite(bmp, obj(DATA_ARROW_LEFT), px + 97, py + 5);
        if (is_fire(&ctrl)) draw_sprite(bmp, obj(DATA_ARROW_JUMP), px + 107, py + 5);
        if (is_right(&ctrl)) draw_sprite(bmp, obj(DATA_ARROW_RIGHT), px + 117, py + 5);
    }

    if (!demo) return;
    // Stored texts may fill their field without a terminator.
    const std::string name = replay_field_text(demo->name, sizeof demo->name);
    const std::string comment = replay_field_text(demo->comment, sizeof demo->comment);
    const int s = scroll_count / 2;
    const int light = makecol(200, 200, 210);
    // The caption is clipped to the panel's text area, so it scrolls out at its ends.
    set_clip_rect(bmp, px + 10, 0, 623, 479);
    textout_ex(bmp, f, name.c_str(), px + 12 - s, py + 14, makecol(150, 150, 160), -1);
    // A second copy one pixel right, in a lighter colour, thickens the name.
    textout_ex(bmp, f, name.c_str(), px + 13 - s, py + 14, light, -1);
    if (!comment.empty()) {
        const int n = text_length(f, name.c_str());
        textout_ex(bmp, f, " - ", px + 12 - s + n, py + 14, light, -1);
        textout_ex(bmp, f, comment.c_str(), px + 30 - s + n, py + 14, light, -1);
    }
    // This restores the full 640 x 480 clip for what is drawn after.
    set_clip_rect(bmp, 0, 0, 639, 479);

    // Only a name with a comment scrolls. A name alone stays put.
    if (!comment.empty()) {
        if (scroll_delay > 0) {
            scroll_delay--;
        } else {
            scroll_count++;
            // Once the first 75 characters have scrolled past, scroll_count -250 gives s = -125.
            // The caption then comes back in from 125 pixels right of its place.
            const std::string whole = (name + " - " + comment).substr(0, 75);
            if (scroll_count / 2 > text_length(f, whole.c_str())) scroll_count = -250;
        }
    }

    // The bar is n + 1 pixels wide and two high.
    const int n = replay_progress_length(recorder.rec_pos, demo->size);
    rect(bmp, px + 10, py + 29, px + 10 + n, py + 30, makecol(50, 200, 50));
}

void draw_frame(BITMAP *bmp)
{
    // Every call counts, those that stop at the guard included.
    frame_count++;
    Tplayer *p = get_player();
    if (!bmp || !data || !p) return;

    const Tmap &map = game.map;
    // Painted back to front: backdrop, sign, floors, sparks, player, then the walls over the
    // player, then the meters and the texts.
    advance_stripes(map.offset, p->level);
    draw_stripes(bmp, map.offset);
    draw_hurry_sign(bmp);
    draw_floors(bmp, &map);
    draw_particles(bmp);
    draw_player(bmp, p, map.offset);
    draw_walls(bmp, map.offset);
    draw_combo_meter(bmp, p);
    draw_clock(bmp);
    if (game.reward_time != 0) draw_reward(bmp);
    textprintf_ex(bmp, font_obj(DATA_FONT_TEXT), 8, 440, -1, -1, "score: %d", game_score(*p));
    // The panel shows when nothing is being recorded, that is during a playback.
    if (recorder.recording == 0) draw_replay_panel(bmp, p);
}

int screenshot_on_f1(BITMAP *bmp)
{
    // Keys are polled first, so key_down answers for this moment.
    input_driver.poll_keys();
    if (!input_driver.key_down(KEY_F1)) return 0;
    take_screenshot(bmp);
    return 1;
}
