// The game's sounds: effects with their pan and pitch, the menu music and the window focus it
// follows, the game music, and the sample slots start-up fills from data/sfx15.dat.
#pragma once

struct Tgame_state;

struct SAMPLE;
struct Tplayer;

// Sample slots filled from data/sfx15.dat (or left empty: no sound).
extern SAMPLE *combo_sound[10];
extern SAMPLE *bg_beat;
extern SAMPLE *bg_menu;
extern SAMPLE *speaker[3];
extern SAMPLE *sounds[9];
extern SAMPLE *menu_sounds[2];
extern SAMPLE *jump_sound[3];

extern int gameMusicVoiceID;     // voice of the game music, or -1
extern int in_replay_menu;       // the post-game replay menu runs

// Check mode: nothing plays and no pitch is drawn. Start-up sets it.
void set_game_sounds_silent(int silent);
// The fast playback of a replay: each flag doubles the frequency of an effect.
void set_sound_playback_speed(int fast_forward, int fast_fast_forward);

// An effect at the sound volume. pitch: drawn from the cosmetic generator (drawn even when
// nothing plays); please_pan: panned to x, a player's position, else in the middle.
void play_sound(SAMPLE *s, int pitch, int please_pan, double x);
void play_menu_select();
void play_menu_move();
// The character's jump sound for the height of p's jump, panned to p.
// The character's jump of that height (0 low, 1 medium, 2 high), panned to x.
void play_jump_sound(int height, double x);
// What a step's events sound like, in the order the step makes them.
void play_step_sounds(unsigned events, const Tgame_state &g);

void startMenuMusic();
void stopMenuMusic();
void checkMenuFocus();
void startGameMusic();
void stopGameMusic();

// Pan for a player at horizontal position x: 32 at the left edge, 224 at the right.
int sound_pan_for_x(double x);
