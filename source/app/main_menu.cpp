// The main menu's screen: backdrop, head, greeting ticker, version and welcome line,
// and the copies of the menu values into the options record and the profile.
#include "app/main_menu.h"

#include <allegro.h>

#include <cstring>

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

void head_pose(int count, int *tilt, int *bob)
{
    // angles wrap at 256 units, so reducing first keeps itofix from overflowing
    unsigned c = (unsigned)count;
    *tilt = 5 * fixsin(itofix((int)((c * 3u) & 255u)));
    *bob = fixtoi(10 * fixsin(itofix((int)((c * 5u) & 255u))));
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

static void draw_head()
{
    int tilt, bob;
    head_pose(count, &tilt, &bob);
    BITMAP *shadow = data_bitmap(DATA_HEAD_SHADOW);
    if (shadow) {
        BITMAP *tmp = create_bitmap(640, 320);
        if (tmp) {
            clear_to_color(tmp, makecol(255, 0, 255));
            rotate_sprite(tmp, shadow, 402, 16 + bob, tilt);
            set_trans_blender(0, 0, 0, 110);
            draw_trans_sprite(swap_screen, tmp, 0, 0);
            destroy_bitmap(tmp);
        }
    }
    BITMAP *head = data_bitmap(DATA_HEAD_FIRST + face);
    if (head) rotate_sprite(swap_screen, head, 400, 12 + bob, tilt);
}

static void draw_ticker()
{
    scroll_scroller(&greeting_scroller, -1);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    set_trans_blender(0, 0, 0, 110);
    for (int top = 462; top <= 464; top++)
        rectfill(swap_screen, 0, top, 639, 479, makecol(0, 0, 0));
    solid_mode();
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
    if (key[KEY_F1]) take_screenshot(swap_screen);
    testWindowResolution();

    poster_link_step(clock_driver.rest, open_poster_link);

    BITMAP *backdrop = data_bitmap(DATA_MENU_BACKGROUND);
    if (backdrop) blit(backdrop, swap_screen, 0, 0, 0, 0, 640, 480);
    else clear_bitmap(swap_screen);
    BITMAP *behind = data_bitmap(DATA_MENU_TITLE);
    if (behind) draw_sprite(swap_screen, behind, 330, 280);
    BITMAP *logo = data_bitmap(DATA_LOGO_OVERLAY);
    if (logo) draw_sprite(swap_screen, logo, 0, 0);

    draw_poster(swap_screen);

    draw_head();
    draw_ticker();
    draw_texts();
    apply_menu_values();
}
