// The menus as static tables; every item points at the value it shows or edits.
#include "ui/menu_tables.h"

#include <cstring>

#include "platform/control.h"
#include "records/options.h"
#include "records/profile.h"

// Every menu run through handle_menu shares these parameters; its pos field picks the item the
// cursor starts on when a menu opens, and opening a sub-menu sets it to 0.
Tmenu_params menu_params;
// The four selections stay zeroed, with null captions that show as an empty text, until
// set_menu_captions fills them.
Tmenu_selection eyecandy_selection;
Tmenu_selection scroll_speed_selection;
Tmenu_selection floor_size_selection;
Tmenu_selection gravity_selection;
// Volumes run 0..250 in steps of 25.
Tmenu_slider snd_volume_slider = {100, 0, 250, 25};
// Shown as (max - min) / step = 10 bar characters: the value 100 gives v = 4, so the bar reads
// "}}}}{{{{{{".
Tmenu_slider msc_volume_slider = {100, 0, 250, 25};
Tmenu_floor_selection floors;
// Its bmp, when set, is drawn as the character preview beside the item.
Tmenu_char_selection play_char;

// No display flag and no MENU_LAST: the item shows only its caption and the table goes on.
enum { PLAIN = 0 };

// Every table must end with an item flagged MENU_LAST: the engine walks each table up to it, and
// Escape jumps the cursor to it.
Tmenu main_menu[] = {
    {"Play Game", MENU_OPEN_SUBMENU, 0, 0, PLAIN, play_menu},
    {"Instructions", MENU_SHOW_INSTRUCTIONS, 0, 0, PLAIN, nullptr},
    {"Profile", MENU_OPEN_SUBMENU, 0, 0, PLAIN, profile_menu},
    {"High Scores", MENU_VIEW_HIGH_SCORES, 0, 0, PLAIN, nullptr},
    {"Load Replay", MENU_LOAD_REPLAY, 0, 0, PLAIN, nullptr},
    {"Options", MENU_OPEN_SUBMENU, 0, 0, PLAIN, opt_menu},
    {"Exit", MENU_EXIT, 0, 0, MENU_LAST, nullptr},
};

Tmenu play_menu[] = {
    {"Classic Game", MENU_PLAY_GAME, 0, 0, PLAIN, nullptr},
    {"Custom Game", MENU_OPEN_SUBMENU, 0, 0, PLAIN, custom_menu},
    {"Back", MENU_BACK, 0, 0, MENU_LAST, nullptr},
};

// Left raises a selection's index, right lowers it.
Tmenu custom_menu[] = {
    {"Start Game", MENU_PLAY_CUSTOM_GAME, 0, 0, PLAIN, nullptr},
    {"Speed", 0, MENU_SELECTION_UP, MENU_SELECTION_DOWN, MENU_SELECTION, &scroll_speed_selection},
    {"Floors", 0, MENU_SELECTION_UP, MENU_SELECTION_DOWN, MENU_SELECTION, &floor_size_selection},
    {"Gravity", 0, MENU_SELECTION_UP, MENU_SELECTION_DOWN, MENU_SELECTION, &gravity_selection},
    {"Back", MENU_BACK, 0, 0, MENU_LAST, nullptr},
};

Tmenu profile_menu[] = {
    {"View Profile", MENU_VIEW_PROFILE, 0, 0, PLAIN, nullptr},
    {"Change Profile", MENU_CHANGE_PROFILE, 0, 0, PLAIN, nullptr},
    {"Back", MENU_BACK, 0, 0, MENU_LAST, nullptr},
};

Tmenu opt_menu[] = {
    {"GFX Options", MENU_OPEN_SUBMENU, 0, 0, PLAIN, gfx_menu},
    {"Sound Options", MENU_OPEN_SUBMENU, 0, 0, PLAIN, snd_menu},
    {"Controls", MENU_OPEN_SUBMENU, 0, 0, PLAIN, ctrl_menu},
    {"Back", MENU_BACK, 0, 0, MENU_LAST, nullptr},
};

// Unlike the selections, these two map left to DOWN and right to UP; each step is clamped to
// 0..max. Fullscreen toggles on fire, left or right alike, between 0 and -1.
Tmenu gfx_menu[] = {
    {"Character", 0, MENU_CHARACTER_DOWN, MENU_CHARACTER_UP, MENU_CHAR, &play_char},
    {"Start floor", 0, MENU_FLOOR_DOWN, MENU_FLOOR_UP, MENU_FLOOR, &floors},
    {"Eye Candy", 0, MENU_SELECTION_UP, MENU_SELECTION_DOWN, MENU_SELECTION, &eyecandy_selection},
    {"Fullscreen", MENU_TOGGLE, MENU_TOGGLE, MENU_TOGGLE, MENU_YESNO, &options.full_screen},
    {"Back", MENU_BACK, 0, 0, MENU_LAST, nullptr},
};

// The music label carries two backslashes after its name; kept as it has always read.
Tmenu snd_menu[] = {
    {"Sound", 0, MENU_SLIDER_DOWN, MENU_SLIDER_UP, MENU_SLIDER, &snd_volume_slider},
    {"Music\\\\", 0, MENU_SLIDER_DOWN, MENU_SLIDER_UP, MENU_SLIDER, &msc_volume_slider},
    {"Back", MENU_BACK, 0, 0, MENU_LAST, nullptr},
};

// bind_key writes the chosen scancode straight into the field the item points at.
Tmenu ctrl_menu[] = {
    {"LEFT", MENU_BIND_KEY, 0, 0, MENU_KEY, &ctrl.key_left},
    {"RIGHT", MENU_BIND_KEY, 0, 0, MENU_KEY, &ctrl.key_right},
    {"JUMP", MENU_BIND_KEY, 0, 0, MENU_KEY, &ctrl.key_fire},
    {"PAUSE", MENU_BIND_KEY, 0, 0, MENU_KEY, &ctrl.key_pause},
    {"ReJump", MENU_TOGGLE, MENU_TOGGLE, MENU_TOGGLE, MENU_YESNO, &options.jump_hold},
    {"Back", MENU_BACK, 0, 0, MENU_LAST, nullptr},
};

Tmenu replay_menu[] = {
    {"Play Again", MENU_PLAY_GAME, 0, 0, PLAIN, nullptr},
    {"Watch Replay", MENU_WATCH_REPLAY, 0, 0, PLAIN, nullptr},
    {"Save Replay", MENU_SAVE_REPLAY, 0, 0, PLAIN, nullptr},
    {"View Profile", MENU_VIEW_PROFILE, 0, 0, PLAIN, nullptr},
    {"Main Menu", MENU_BACK, 0, 0, MENU_LAST, nullptr},
};

// The captions are copied with strdup and at most 32 are stored, while size is kept as given.
void set_selection_captions(Tmenu_selection *s, int value, int size, const char *const *captions)
{
    s->value = value;
    s->size = size;
    for (int i = 0; i < size && i < 32; i++)
        s->caption[i] = strdup(captions[i]);
}

void set_menu_captions()
{
    static const char *const eyecandy[] = {"Lots", "Some", "None"};
    set_selection_captions(&eyecandy_selection, 0, 3, eyecandy);
    set_selection_captions(&scroll_speed_selection, 0, 6, start_speed_names);
    // The floor size choice opens on its third caption, index 2.
    set_selection_captions(&floor_size_selection, 2, 5, floor_size_names);
    set_selection_captions(&gravity_selection, 0, 3, gravity_names);
}

// For example, 250 gives 2, 999 gives 9 and any best floor above 999 gives 9.
int start_floor_max(int best_floor) { return best_floor > 999 ? 9 : best_floor / 100; }

void set_start_floor_choice(const Tprofile *p)
{
    floors.max = start_floor_max(p->best_floor);
    // A start floor above the unlocked maximum is lowered to that maximum.
    floors.value = p->start_floor < floors.max ? p->start_floor : floors.max;
}
