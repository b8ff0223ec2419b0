// Object numbers of the game's three data files, the one table both the game
// and the asset build use. The asset build packs the files in this order and
// checks every built file against the counts and types below.
#pragma once
#include <allegro.h>

// ---- data/data.dat -------------------------------------------------------
enum {
    DATA_PALETTE = 0,
    DATA_STRIPE_FIRST = 1,        // background stripe id s: DATA_STRIPE_FIRST + s (s 0..4)
    DATA_STRIPE_COUNT = 5,
    DATA_HISC_SIDE_TOP = 6,       // high-score viewer side picture, upper
    DATA_BUTTON_RIGHT = 7,        // right dialog button, plain
    DATA_BUTTON_RIGHT_SEL = 8,    // right dialog button, selected
    DATA_HISC_SIDE_BOTTOM = 9,    // high-score viewer side picture, lower
    DATA_BUTTON_LEFT = 10,
    DATA_BUTTON_LEFT_SEL = 11,
    DATA_CLOCK_FACE = 12,
    DATA_CLOCK_HAND = 13,
    DATA_COMBO_BADGE = 14,
    DATA_COMBO_METER = 15,        // meter fill
    DATA_COMBO_METER_FRAME = 16,
    DATA_TILES_FIRST = 17,        // tile set n: left 17+3n, middle 18+3n, right 19+3n
    DATA_TILE_SETS = 11,
    DATA_FONT_BIG = 50,
    DATA_FONT_TITLE = 51,         // titles and menus
    DATA_FONT_TEXT = 52,
    DATA_FONT_DISPLAY = 53,       // small display font
    DATA_FONT_SMALL = 54,         // scrollers, dialogs, signs
    DATA_RESULTS_LOGO = 55,       // not qualified
    DATA_UNUSED_56 = 56,
    DATA_UNUSED_57 = 57,
    DATA_HEAD_FIRST = 58,         // menu head faces 58..60
    DATA_HEAD_COUNT = 3,
    DATA_HEAD_SHADOW = 61,
    DATA_RESULTS_LOGO_HIGH = 62,  // qualified
    DATA_UNUSED_63 = 63,
    DATA_HISC_SHEET_BOTTOM = 64,
    DATA_HISC_SHEET_MIDDLE = 65,
    DATA_HISC_SHEET_TOP = 66,
    DATA_HURRY_UP = 67,
    DATA_HISC_PLACE_BADGE = 68,
    DATA_PERSONAL_BEST_BADGE = 69,
    DATA_INSTRUCTIONS = 70,
    DATA_MENU_TITLE = 71,
    DATA_MENU_BULLET = 72,
    DATA_CHOOSER_CORNER = 73,
    DATA_RANK_FIRST = 74,         // rank id r: DATA_RANK_FIRST + r (r 0..11)
    DATA_RANK_COUNT = 12,
    DATA_PANEL_LARGE = 86,
    DATA_PANEL_DIALOG = 87,
    DATA_PANEL_MESSAGE = 88,
    DATA_PANEL_BROWSER = 89,
    DATA_REWARD_FIRST = 90,       // reward tier t: DATA_REWARD_FIRST + t (t 0..9)
    DATA_REWARD_COUNT = 10,
    DATA_TOWER_WALL = 100,
    DATA_SIGN_FIRST = 101,        // floor-number signs 101..111
    DATA_SIGN_COUNT = 11,
    DATA_SORT_PANEL = 112,
    DATA_SORT_COMBO = 113,        // replay browser sort markers
    DATA_SORT_FLOOR = 114,
    DATA_SORT_NAME = 115,
    DATA_SORT_SCORE = 116,
    DATA_PARTICLE_FIRST = 117,    // particle colour c: DATA_PARTICLE_FIRST + c (c 0..7)
    DATA_PARTICLE_COUNT = 8,
    DATA_LOGO_OVERLAY = 125,
    DATA_MENU_BACKGROUND = 126,   // 640 x 480
    DATA_REPLAY_PANEL = 127,
    DATA_ARROW_LEFT = 128,
    DATA_ARROW_RIGHT = 129,
    DATA_ARROW_JUMP = 130,
    DATA_OBJECT_COUNT = 131
};

// Type of every object of data.dat, by object number.
inline int data_dat_object_type(int n)
{
    if (n == DATA_PALETTE) return DAT_PALETTE;
    if (n >= DATA_FONT_BIG && n <= DATA_FONT_SMALL) return DAT_FONT;
    return DAT_BITMAP;
}

// ---- data/loading.dat ----------------------------------------------------
enum {
    LOADING_PALETTE = 0,
    LOADING_LOGO = 1,
    LOADING_OBJECT_COUNT = 2
};

inline int loading_dat_object_type(int n)
{
    return n == LOADING_PALETTE ? DAT_PALETTE : DAT_BITMAP;
}

// ---- data/sfx15.dat ------------------------------------------------------
// Every object is an Ogg Vorbis file stored as a plain data object; these are
// the object numbers of each sample slot, in slot order.
const int SFX_COMBO_SOUND[10] = {8, 18, 9, 17, 21, 1, 5, 6, 15, 20};
const int SFX_BG_BEAT = 2;
const int SFX_BG_MENU = 3;
const int SFX_SPEAKER[3] = {10, 7, 19};
// `sounds` slots filled from the file, and the object each takes.
const int SFX_SOUNDS_SLOT[5] = {2, 4, 6, 7, 8};
const int SFX_SOUNDS_OBJECT[5] = {0, 13, 14, 4, 16};
const int SFX_MENU_SOUND[2] = {11, 12};
const int SFX_OBJECT_COUNT = 22;

inline int sfx_dat_object_type(int)
{
    return DAT_DATA;
}
