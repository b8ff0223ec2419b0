// The main menu's screen: backdrop, head, greeting ticker, version and welcome line,
// and the copies of the menu values into the options record and the profile.
#include "app/main_menu.h"

#include <allegro.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ads/poster.h"
#include "ads/poster_link.h"
#include "app/globals.h"
#include "app/startup.h"
#include "characters/characters.h"
#include "data/datafile_ids.h"
#include "data/shown_name.h"
#include "draw/screen.h"
#include "platform/clock.h"
#include "platform/audio.h"
#include "platform/timer.h"
#include "platform/input.h"
#include "platform/window_mode.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/stats.h"
#include "sim/rand.h"
#include "ui/game_sound.h"
#include "ui/menu.h"
#include "ui/menu_tables.h"
#include "ui/poster_link.h"
#include "ui/scroller.h"

char scroller_greetings[156] =
    "         Welcome to Vorlaken!     Help Gorvin the Skimbo to climb as high as possible!"
    "       Use arrow keys to move and spacebar to jump.      Good luck!";

static int count = 0;
static int face = 0;

// The head's places: its picture's and its shadow's unrotated top-left corner at bob 0.
static const int HEAD_X = 400, HEAD_Y = 12, SHADOW_X = 402, SHADOW_Y = 16, BOB_MAX = 10;

void head_pose(int count, int *tilt, int *bob)
{
    // angles wrap at 256 units, so reducing first keeps itofix from overflowing
    unsigned c = (unsigned)count;
    *tilt = 5 * fixsin(itofix((int)((c * 3u) & 255u)));
    *bob = fixtoi(BOB_MAX * fixsin(itofix((int)((c * 5u) & 255u))));
}

std::string welcome_text(const Tprofile *p)
{
    if (!p || strcasecmp(p->handle, "guest") == 0)
        return "Welcome to Vorlaken! Start a profile in the profile menu.";
    char handle[sizeof p->handle + 1];
    memcpy(handle, p->handle, sizeof p->handle);
    handle[sizeof p->handle] = 0;
    std::string text = "Welcome, " + shown_name(handle) + "! ";
    if (get_rank_id(p) != 0)
        text += std::string("Your rank is ") + get_rank(p) + ".";
    return text;
}

static BITMAP *data_bitmap(int id)
{
    return data ? (BITMAP *)data[id].dat : nullptr;
}

// The shadow is blended from a strip of the screen's top, which clips it.
static const int SHADOW_STRIP_W = 640, SHADOW_STRIP_H = 320;
// The ticker's band, darkened in three steps at its top.
static const int BAND_TOP = 462;

// A rectangle: on the screen its last column and row are included, as a part of a picture
// ([left, right) x [top, bottom)) they are not.
struct Box {
    int left, top, right, bottom;
};

static Box clipped(Box a, const Box &to)
{
    return {MAX(a.left, to.left), MAX(a.top, to.top), MIN(a.right, to.right), MIN(a.bottom, to.bottom)};
}

// Where rotate_sprite puts the part [l, r) x [t, b) of picture p, turned by tilt about the
// picture's centre with the picture's top-left corner at (x, y): 2 pixels to spare.
static Box turned_box(const BITMAP *p, int x, int y, const Box &part, fixed tilt)
{
    const fixed c = fixcos(tilt), s = fixsin(tilt);
    const fixed cx = itofix(x) + itofix(p->w) / 2, cy = itofix(y) + itofix(p->h) / 2;
    fixed min_x = INT_MAX, min_y = INT_MAX, max_x = INT_MIN, max_y = INT_MIN;
    for (int px : {part.left, part.right})
        for (int py : {part.top, part.bottom}) {
            const fixed dx = itofix(px) - itofix(p->w) / 2, dy = itofix(py) - itofix(p->h) / 2;
            const fixed sx = cx + fixmul(dx, c) - fixmul(dy, s), sy = cy + fixmul(dx, s) + fixmul(dy, c);
            min_x = MIN(min_x, sx), max_x = MAX(max_x, sx);
            min_y = MIN(min_y, sy), max_y = MAX(max_y, sy);
        }
    return {fixfloor(min_x) - 2, fixfloor(min_y) - 2, fixceil(max_x) + 2, fixceil(max_y) + 2};
}

// The part of each head picture that is not the mask colour, found once per picture.
struct Inked {
    const BITMAP *picture;
    int w, h;
    Box part;
};
static std::vector<Inked> inked_parts;

static Box inked(const BITMAP *p)
{
    for (const Inked &i : inked_parts)
        if (i.picture == p && i.w == p->w && i.h == p->h) return i.part;
    Box box = {p->w, p->h, 0, 0};
    for (int y = 0; y < p->h; y++)
        for (int x = 0; x < p->w; x++)
            if (getpixel((BITMAP *)p, x, y) != bitmap_mask_color((BITMAP *)p))
                box = {MIN(box.left, x), MIN(box.top, y), MAX(box.right, x + 1), MAX(box.bottom, y + 1)};
    if (inked_parts.size() >= 8) inked_parts.clear(); // pictures that came and went
    inked_parts.push_back({p, p->w, p->h, box});
    return box;
}

// Turned pictures reach only where their inked part goes: the rest is skipped by clipping.
static void clip_to(BITMAP *bmp, const Box &b)
{
    add_clip_rect(bmp, b.left, b.top, b.right, b.bottom);
}

// Reused from frame to frame: only the box the shadow's inked part turns into is cleared,
// turned into and blended.
static BITMAP *shadow_work = nullptr;

static void draw_shadow(BITMAP *shadow, int tilt, int bob)
{
    const int x = SHADOW_X, y = SHADOW_Y + bob;
    const Box ink = inked(shadow);
    if (ink.left >= ink.right) return; // nothing but the mask colour
    Box box = clipped(turned_box(shadow, x, y, ink, tilt), {0, 0, SHADOW_STRIP_W - 1, SHADOW_STRIP_H - 1});
    if (get_color_depth() == 8) {
        // the mask is index 0 there and the fill shows: the whole strip is blended, as it was
        box = {0, 0, SHADOW_STRIP_W - 1, SHADOW_STRIP_H - 1};
    }
    if (box.left > box.right || box.top > box.bottom) return;
    // the buffer starts at the picture's corner when that lies above or left of the box:
    // rotate_sprite takes no negative corner
    const int ox = MIN(box.left, x), oy = MIN(box.top, y);
    const int w = box.right - ox + 1, h = box.bottom - oy + 1;
    if (shadow_work && (shadow_work->w < w || shadow_work->h < h ||
                        bitmap_color_depth(shadow_work) != get_color_depth())) {
        destroy_bitmap(shadow_work);
        shadow_work = nullptr;
    }
    if (!shadow_work) {
        // big enough for the box at any tilt
        const int side = fixceil(fixhypot(itofix(shadow->w), itofix(shadow->h))) + 6;
        shadow_work = create_bitmap(MIN(MAX(side, w), SHADOW_STRIP_W), MIN(MAX(side, h), SHADOW_STRIP_H));
        if (!shadow_work) return;
    }
    set_clip_rect(shadow_work, box.left - ox, box.top - oy, w - 1, h - 1);
    clear_to_color(shadow_work, makecol(255, 0, 255));
    rotate_sprite(shadow_work, shadow, x - ox, y - oy, tilt);
    set_trans_blender(0, 0, 0, 110);
    int cl, ct, cr, cb;
    get_clip_rect(swap_screen, &cl, &ct, &cr, &cb);
    clip_to(swap_screen, box);
    draw_trans_sprite(swap_screen, shadow_work, ox, oy);
    set_clip_rect(swap_screen, cl, ct, cr, cb);
}

static void draw_head(int count, int face)
{
    int tilt, bob;
    head_pose(count, &tilt, &bob);
    BITMAP *shadow = data_bitmap(DATA_HEAD_SHADOW);
    if (shadow) draw_shadow(shadow, tilt, bob);
    BITMAP *head = data_bitmap(DATA_HEAD_FIRST + face);
    if (!head) return;
    const Box ink = inked(head);
    if (ink.left >= ink.right) return;
    int cl, ct, cr, cb;
    get_clip_rect(swap_screen, &cl, &ct, &cr, &cb);
    clip_to(swap_screen, turned_box(head, HEAD_X, HEAD_Y + bob, ink, tilt));
    rotate_sprite(swap_screen, head, HEAD_X, HEAD_Y + bob, tilt);
    set_clip_rect(swap_screen, cl, ct, cr, cb);
}

static void draw_band(BITMAP *bmp)
{
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    set_trans_blender(0, 0, 0, 110);
    for (int top = BAND_TOP; top <= BAND_TOP + 2; top++)
        rectfill(bmp, 0, top, 639, 479, makecol(0, 0, 0));
    solid_mode();
}

static void draw_ticker(bool band_drawn)
{
    scroll_scroller(&greeting_scroller, -1);
    if (band_drawn) {
        // the drawing state as the band leaves it
        set_trans_blender(0, 0, 0, 110);
        solid_mode();
    } else {
        draw_band(swap_screen);
    }
    draw_scroller(&greeting_scroller, swap_screen, 1, 462, makecol(150, 150, 150));
    if (!draw_scroller(&greeting_scroller, swap_screen, 0, 462, makecol(200, 200, 200)))
        restart_scroller(&greeting_scroller);
}

static void draw_texts()
{
    FONT *small = data ? (FONT *)data[DATA_FONT_SMALL].dat : font;
    textprintf_ex(swap_screen, small, 5, 3, makecol(100, 21, 20), -1, "v%s %s", VORLAKEN_VERSION, "");
    textprintf_ex(swap_screen, small, 4, 2, makecol(162, 90, 51), -1, "v%s %s", VORLAKEN_VERSION, "");
    std::string w = welcome_text(profile);
    textout_right_ex(swap_screen, small, w.c_str(), 638, 3, makecol(50, 50, 50), -1);
    textout_right_ex(swap_screen, small, w.c_str(), 637, 3, makecol(50, 50, 50), -1);
    textout_right_ex(swap_screen, small, w.c_str(), 637, 2, makecol(200, 200, 200), -1);
    textout_right_ex(swap_screen, small, w.c_str(), 636, 2, makecol(255, 255, 255), -1);
}

// The layers under the head (backdrop, plate, logo, poster and, clear of the head, the
// ticker's band) stay the same from frame to frame: composed once into a bitmap of their own
// and copied in, composed again when a picture, the poster or the screen's format changes.
static BITMAP *backdrop_cache = nullptr;
static std::vector<intptr_t> backdrop_key;

static void draw_backdrop(BITMAP *bmp)
{
    BITMAP *backdrop = data_bitmap(DATA_MENU_BACKGROUND);
    if (backdrop) blit(backdrop, bmp, 0, 0, 0, 0, 640, 480);
    else clear_bitmap(bmp);
    BITMAP *behind = data_bitmap(DATA_MENU_TITLE);
    if (behind) draw_sprite(bmp, behind, MAIN_MENU_PLATE_X, MAIN_MENU_PLATE_Y);
    BITMAP *logo = data_bitmap(DATA_LOGO_OVERLAY);
    if (logo) draw_sprite(bmp, logo, 0, 0);
    draw_poster(bmp);
}

// Whether the head and its shadow stay above the ticker's band at every pose: the band is
// drawn after them, so only then can it go in with the backdrop.
static bool band_clear_of_head()
{
    struct Place { int id, y; } places[] = {{DATA_HEAD_SHADOW, SHADOW_Y}, {DATA_HEAD_FIRST, HEAD_Y},
                                            {DATA_HEAD_FIRST + 1, HEAD_Y}, {DATA_HEAD_FIRST + 2, HEAD_Y}};
    for (const Place &p : places) {
        BITMAP *b = data_bitmap(p.id);
        if (!b) continue;
        // turned about its centre, it reaches half its diagonal below it
        const int reach = fixceil(fixhypot(itofix(b->w), itofix(b->h)) / 2) + 2;
        if (p.y + BOB_MAX + b->h / 2 + reach >= BAND_TOP) return false;
    }
    return true;
}

static void add_picture(std::vector<intptr_t> &key, const BITMAP *b)
{
    key.push_back((intptr_t)b);
    key.push_back(b ? b->w : 0);
    key.push_back(b ? b->h : 0);
}

// The composed layers for this frame, none when they cannot stand for the drawing itself
// (a backdrop that leaves part of the back buffer as it was, no memory).
static BITMAP *composed_backdrop(bool band)
{
    BITMAP *backdrop = data_bitmap(DATA_MENU_BACKGROUND);
    if (backdrop && (backdrop->w < swap_screen->w || backdrop->h < swap_screen->h)) return nullptr;
    if (swap_screen->w > 640 || swap_screen->h > 480) return nullptr;

    std::vector<intptr_t> key = {(intptr_t)data, swap_screen->w, swap_screen->h, bitmap_color_depth(swap_screen),
                                 get_color_depth(), makecol(255, 0, 0), makecol(0, 255, 0), makecol(0, 0, 255),
                                 window, band};
    add_picture(key, backdrop);
    add_picture(key, data_bitmap(DATA_MENU_TITLE));
    add_picture(key, data_bitmap(DATA_LOGO_OVERLAY));
    add_picture(key, pQFNAdBitmap);
    if (backdrop_cache && key == backdrop_key) return backdrop_cache;

    forget_menu_backdrop();
    backdrop_cache = create_bitmap_ex(bitmap_color_depth(swap_screen), swap_screen->w, swap_screen->h);
    if (!backdrop_cache) return nullptr;
    draw_backdrop(backdrop_cache);
    if (band) draw_band(backdrop_cache);
    backdrop_key = key;
    return backdrop_cache;
}

void forget_menu_backdrop()
{
    inked_parts.clear();
    if (backdrop_cache) destroy_bitmap(backdrop_cache);
    backdrop_cache = nullptr;
    backdrop_key.clear();
}

void draw_main_menu_screen(int count, int face)
{
    bool band = band_clear_of_head();
    if (BITMAP *composed = composed_backdrop(band)) {
        blit(composed, swap_screen, 0, 0, 0, 0, composed->w, composed->h);
    } else {
        draw_backdrop(swap_screen);
        band = false;
    }
    draw_head(count, face);
    draw_ticker(band);
    draw_texts();
}

void apply_menu_values()
{
    options.snd_volume = get_slider_value(&snd_volume_slider);
    options.msc_volume = get_slider_value(&msc_volume_slider);

    int c = play_char.value;
    if (characters && c >= 0 && c < num_chars && characters[c].ok) {
        for (int i = 0; i < 256; i++) {
            play_char.pal[i].r = characters[c].pal[i].r;
            play_char.pal[i].g = characters[c].pal[i].g;
            play_char.pal[i].b = characters[c].pal[i].b;
        }
        play_char.bmp = characters[c].bmp;
        curr_char = c;
        if (profile) {
            strncpy(profile->last_avatar, characters[c].name, sizeof profile->last_avatar - 1);
            profile->last_avatar[sizeof profile->last_avatar - 1] = 0;
        }
    }

    if (profile) {
        floors.max = start_floor_max(profile->best_floor);
        profile->start_floor = floors.max < floors.value ? floors.max : floors.value;
    }
    menu_params.fo = 17 + 3 * floors.value;

    options.flash = get_selection_value(&eyecandy_selection);
    options.gravity = get_selection_value(&gravity_selection);
    options.floor_size = get_selection_value(&floor_size_selection);
    options.start_speed = get_selection_value(&scroll_speed_selection);

    if (bg_menu) audio_driver.adjust_sample(bg_menu, options.msc_volume, 128, 1000, 1);

    if (profile) {
        profile->msc_volume = options.msc_volume;
        profile->snd_volume = options.snd_volume;
        profile->jump_hold = options.jump_hold;
        profile->flash = options.flash;
    }
}

void main_menu_callback()
{
    count++;
    if (new_rand() % 198 == 1) face = (face + 1) % 3;
    if (input_driver.key_down(KEY_F1)) take_screenshot(swap_screen);
    testWindowResolution();

    poster_link_step(clock_driver.rest, open_poster_link);

    draw_main_menu_screen(count, face);
    apply_menu_values();
}
