// The post-game replay menu: play again, watch the game just played, save it under a
// name of the player's own.
#pragma once
#include <allegro.h>

#include "ui/scroller.h"   // summary_scroller_message, filled by the results screen

// The post-game menu's answer.
enum { REPLAY_MENU_LEAVE = 0, REPLAY_MENU_PLAY_AGAIN = 1, REPLAY_MENU_WATCH = 2 };
// "Play Again", "Watch Replay" (the game loop plays last_game.vkr and asks again), else
// leave ("Main Menu" or the close button). resumed: the same menu again after the watch.
int do_replay_menu(int resumed = 0);
// The menu runs on the engine, or as the screens' services' replay_menu (a test's script).
// The menu engine's background: the last picture with its even rows and columns black,
// the menu's panel and the summary band.
void replay_menu_callback();
// One labelled input box; its inside is SLOT_W px wide from x, its text cut to fit.
constexpr int SLOT_W = 340;
void drawSlot(BITMAP *bmp, int x, int y, const char *title, const char *text, int color);

// The save form, from its first field to leaving it (saved, Escape or the close button).
void replay_save_form(int isGuest);

// Limits of the form's fields.
#define SAVE_FIELD_SIZE 512
#define SAVE_COMMENT_SIZE 42
#define SAVE_NAME_CHARS 30
