// Shared state of the main module: what start-up creates and every screen reads.
// Each other module declares the globals its own records own in its own header.
#pragma once
#define VORLAKEN_VERSION "1.5.1"

extern char working_directory[1024];
extern int vkrcheck;                     // check mode: no graphics, no sound, no log
// Sets vkrcheck and the check mode of the log and of the game's sounds.
void set_check_mode(int on);
extern int dropped_file_is_not_a_replay; // the command line already told the user
extern int init_ok;
extern int got_joystick;


