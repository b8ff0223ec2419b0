// The view pushed up by a climbing player, and the tower scrolling on its own once the
// player has climbed, faster every 30 seconds: a piece of a step (sim/step.h).
#pragma once

struct Tgame_state;
struct Tgame_settings;

extern const int start_speeds[6];
extern const int hurry_thresholds[9];

void scroll_step(Tgame_state &g, const Tgame_settings &s, unsigned *events);
