// Menu items and the menu values that the options, the profile and new games read.
#pragma once
#include <allegro.h>
#include <cstdint>

#include "platform/control.h"

struct Tmenu {
    char caption[128];
    int32_t return_select;
    int32_t return_left;
    int32_t return_right;
    int32_t flags;
    void *data;
};

enum {
    MENU_CURSOR = 0x01,
    MENU_SLIDER = 0x02,
    MENU_YESNO = 0x04,
    MENU_SELECTION = 0x08,
    MENU_FLOOR = 0x10,
    MENU_CHAR = 0x20,
    MENU_KEY = 0x40,
    MENU_LAST = 0x80,
};

struct Tmenu_params {
    FONT *font;
    int32_t font_height;
    Tcontrol ctrl;
    BITMAP *bullet;
    int32_t pos;
    DATAFILE *data;
    int32_t fo;
};

struct Tmenu_slider {
    int32_t value, min, max, step;
};

struct Tmenu_selection {
    int32_t value;
    int32_t size;
    char *caption[32];
};

struct Tmenu_floor_selection {
    int32_t value;
    int32_t max;
};

struct Tmenu_char_selection {
    int32_t value;
    int32_t max;
    BITMAP *bmp;
    PALETTE pal;
};

extern Tmenu_params menu_params;
extern Tmenu_selection eyecandy_selection;
extern Tmenu_selection scroll_speed_selection;
extern Tmenu_selection floor_size_selection;
extern Tmenu_selection gravity_selection;
extern Tmenu_slider snd_volume_slider;
extern Tmenu_slider msc_volume_slider;
extern Tmenu_floor_selection floors;
extern Tmenu_char_selection play_char;

struct Tprofile;
// The start-floor choice a game opens with: up to the hundreds the profile's best floor
// reached (at most 9), the profile's start floor within that.
void set_start_floor_choice(const Tprofile *p);

int get_slider_value(Tmenu_slider *s);
int get_selection_value(Tmenu_selection *s);
void key_to_str(int k, char *dest);
void build_menu_string(Tmenu *m, char *dest);

// Fills a selection with fresh copies of its captions (start-up).
void set_selection_captions(Tmenu_selection *s, int value, int size, const char *const *captions);
