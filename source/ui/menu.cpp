// Menu item texts, key names and the shared menu values.
#include "ui/menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "records/profile.h"

Tmenu_params menu_params;
Tmenu_selection eyecandy_selection;
Tmenu_selection scroll_speed_selection;
Tmenu_selection floor_size_selection;
Tmenu_selection gravity_selection;
// Volumes run 0..250 in steps of 25.
Tmenu_slider snd_volume_slider = {100, 0, 250, 25};
Tmenu_slider msc_volume_slider = {100, 0, 250, 25};
Tmenu_floor_selection floors;
Tmenu_char_selection play_char;

int get_slider_value(Tmenu_slider *s) { return s->value; }
int get_selection_value(Tmenu_selection *s) { return s->value; }

void set_selection_captions(Tmenu_selection *s, int value, int size, const char *const *captions)
{
    s->value = value;
    s->size = size;
    for (int i = 0; i < size && i < 32; i++)
        s->caption[i] = strdup(captions[i]);
}

struct KeyName {
    int code;
    const char *name;
};

static const KeyName key_names[] = {
    {59, "ESC"}, {60, "TILDE"}, {61, "-"}, {62, "="}, {63, "Backspace"}, {64, "Tab"},
    {65, "{"}, {66, "}"}, {67, "Enter"}, {68, ":"}, {69, "'"}, {70, "\\"}, {71, "\\"},
    {72, ","}, {73, "."}, {74, "/"}, {75, "Space"}, {76, "Insert"}, {77, "Delete"},
    {78, "Home"}, {79, "End"}, {80, "Pg Up"}, {81, "Pg Down"}, {82, "Left"}, {83, "Right"},
    {84, "Up"}, {85, "Down"}, {86, "/ (Pad)"}, {87, "*"}, {88, "- (Pad)"}, {89, "+ (Pad)"},
    {90, "Del (Pad)"}, {91, "Enter (Pad)"}, {92, "Print Screen"}, {93, "Pause"}, {95, "Yen"},
    {96, "Kana"}, {105, ";"}, {115, "L Shift"}, {116, "R Shift"}, {117, "L Ctrl"},
    {118, "R Ctrl"}, {119, "Alt"}, {120, "Alt Gr"}, {121, "Left Win"}, {122, "Right Win"},
    {123, "Menu"}, {124, "Scroll Lock"}, {125, "Num Lock"}, {126, "Caps Lock"},
};

void key_to_str(int k, char *dest)
{
    if (k >= 1 && k <= 26) {
        sprintf(dest, "%c", 'A' + k - 1);
    } else if (k >= 27 && k <= 36) {
        sprintf(dest, "%c", '0' + k - 27);
    } else if (k >= 37 && k <= 46) {
        sprintf(dest, "%c (Pad)", '0' + k - 37);
    } else if (k >= 47 && k <= 58) {
        sprintf(dest, "F%d", k - 46);
    } else {
        strcpy(dest, "undefined");
        for (const KeyName &kn : key_names)
            if (kn.code == k)
                strcpy(dest, kn.name);
    }
}

static std::string slider_bar(const Tmenu_slider *s)
{
    int v = (s->value - s->min) / s->step;
    int t = (s->max - s->min) / s->step;
    if (v <= 0)
        return std::string(t > 0 ? t : 0, '{');
    if (v >= t)
        return std::string(v, '}');
    return std::string(v, '}') + std::string(t - v, '{');
}

void build_menu_string(Tmenu *m, char *dest)
{
    const size_t n = 256;
    if (m->flags & MENU_SLIDER) {
        snprintf(dest, n, "%s: %s", m->caption, slider_bar((Tmenu_slider *)m->data).c_str());
    } else if (m->flags & MENU_SELECTION) {
        Tmenu_selection *s = (Tmenu_selection *)m->data;
        snprintf(dest, n, "%s: %s", m->caption, s->caption[s->value]);
    } else if (m->flags & MENU_YESNO) {
        snprintf(dest, n, "%s: %s", m->caption, *(int32_t *)m->data ? "YES" : "NO");
    } else if (m->flags & MENU_KEY) {
        char name[16];
        key_to_str(*(int32_t *)m->data, name);
        snprintf(dest, n, "%s: (%s)", m->caption, name);
    } else if (m->flags & (MENU_FLOOR | MENU_CHAR)) {
        snprintf(dest, n, "%s:", m->caption);
    } else {
        snprintf(dest, n, "%s", m->caption);
    }
}

void set_start_floor_choice(const Tprofile *p)
{
    floors.max = p->best_floor > 999 ? 9 : p->best_floor / 100;
    floors.value = p->start_floor < floors.max ? p->start_floor : floors.max;
}
