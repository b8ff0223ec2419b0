// What the results screen shows of a finished game, and the initials it gives back: filled
// by the game end's bookkeeping, shown by ui/results.
#pragma once

struct Tresults_view {
    int logo;              // object number of the panel's picture in the main data file
    int qualify[15];       // place in each high-score table, 1 to 5, or 0
    int qualify_value[15]; // the game's value in each category
    int got_high;          // sum of qualify (0 after a playback)
    int show_q;            // the badges: a recorded classic game
    int initials_mode;     // a guest types three initials
    int recorded;          // the game was played, not played back
    int custom;            // a custom game
    int is_guest;
    int current_rank_id;   // the rank before the game
    int new_rank_id;       // and after its bookkeeping
    char initials[3];      // out: A to Z, blank or "."
};
