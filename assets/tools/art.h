// Shared drawing pieces of the game's look (materials, panels, lettering).
#pragma once
#include "canvas.h"
#include <string>

extern std::string g_font_dir;
std::string font_path(const char *name);  // a DejaVu face by file name

struct Material {
    RGBAf top, body, dark, accent;
    int pattern;  // 0 stone, 1 ice, 2 brick, 3 wood, 4 moss, 5 sand, 6 marble, 7 crystal, 8 gold, 9 lava, 10 diamond
    bool snow;
};
Material material(int set);

// One piece of a floor: kind 0 left end (21 px), 1 middle (16 px), 2 right end (21 px).
Canvas floor_piece(int set, int kind);
Canvas floor_sign(int set);

// Frosted panel with an icy rim.
Canvas panel(int w, int h, RGBAf face_top, RGBAf face_bottom, float radius = 14, bool snow = true);
// Big arcade lettering: gradient fill, dark outline, drop shadow; centred in a canvas.
Canvas lettering(const std::string &text, int px, int w, int h, RGBAf top, RGBAf bottom,
                 RGBAf outline = rgb(25, 20, 60), float outline_w = 4, float tracking = 0,
                 const char *face = "DejaVuSans-Bold.ttf");
void snow_cap(Canvas &c, float x0, float x1, float y, float depth, int seed);

// The default character, Gorvin.
struct Pose {
    float lean = 0;        // radians, whole body
    float squash = 0;      // -0.2 .. 0.2 (positive: flatter)
    float leg_l = 0, leg_r = 0;   // leg swing angles
    float arm_l = 0.3f, arm_r = 0.3f;  // arm angles from hanging down (radians, forward positive)
    int eyes = 0;          // 0 open, 1 closed (blink), 2 surprised, 3 looking down
    int mouth = 0;         // 0 smile, 1 open, 2 "o", 3 grin
    float dy = 0;          // body offset
    bool arms_up = false;
    bool ball = false;     // tucked for the somersault
    float cx_off = 0;      // body centre shift from the frame's middle
    float look = 0;        // face turned sideways, pixels
    float scarf_fly = 0;   // scarf end lifted by the wind
    float bobble = 0;      // extra swing of the hat's bobble
    bool facing_boots = true;  // both boots point forward (right)
};
Canvas gorvin_frame(const Pose &p, int w, int h);
Canvas gorvin_head(int face, int size);   // menu head pictures
