// Shared state of the main module: what start-up creates and every screen reads.
// Each other module declares the globals its own records own in its own header.
#pragma once
struct BITMAP;
struct DATAFILE;
struct SAMPLE;

#define VORLAKEN_VERSION "1.5.1"

struct Tplayer;
struct Treplay;

extern char working_directory[1024];
extern int vkrcheck;                     // check mode: no graphics, no sound, no log
// Sets vkrcheck and the check mode of the log and of the game's sounds.
void set_check_mode(int on);
extern int dropped_file_is_not_a_replay; // the command line already told the user
extern int is_playing_custom_game;
extern int init_ok;
extern int got_joystick;

// The back buffer belongs to draw/screen and the sample slots to ui/game_sound; the
// simulation, which may include no drawing or ui header, sees those it uses here.
extern BITMAP *swap_screen;
extern SAMPLE *combo_sound[10];
extern SAMPLE *bg_beat;
extern SAMPLE *speaker[3];
extern SAMPLE *sounds[9];

extern int player_id;
extern Tplayer *ply[1000];

extern Treplay *demo;  // the replay being recorded or played
extern char replay_directory[1024];  // current profile's replay folder, ends with a separator

// Modules that do not see the main module's globals reach these two through accessors.
Treplay *get_demo();
struct Tcontrol *get_controls();
