// One game from set-up to its end: the loop that turns keys or a replay's records into
// steps of the simulation and the steps' events into sounds, counters and pictures; the
// results and the post-game menu; the playback of a replay; the check mode's run.
#pragma once
#include <string>

struct Tgame_data;
struct Tgame_run;
struct Tgame_state;
struct Trecorder;
struct Treplay;

extern int game_windowed;      // a window shows the games (not check mode, not a tool)
extern Tgame_data *gameData;   // the game record the check report is made from

// The game's own state across a pass, handed to the passes by reference. The program has
// one, made of the globals other layers read.
struct Tgame_context {
    Tgame_state &game;
    Tgame_run &run;
    Trecorder &recorder;
    Treplay *&demo;
    Tgame_data *&data;   // gameData
};
Tgame_context &game_context();

// What the player chose at a game's end.
enum Tgame_end { GAME_LEAVE = 0, GAME_PLAY_AGAIN = 1, GAME_WATCH_REPLAY = 2 };

// 1 when the game is ready, 0 when it cannot start. With no replay in demo, a new one is
// recorded; else demo is played back.
int new_game();
// Releases the game's character.
int end_game();

// The steps of play, for tools that drive the loop themselves (the bot). Each pass takes
// the path of the way it plays: in a window, without one, or a check.
void play_begin();   // before the first step
int play_pass();     // one step and its frame; answers whether the loop goes on
// Runs the prepared game to its end (play_begin, the passes, play_finish).
Tgame_end play();
// The game end after the loop of passes; play's result.
Tgame_end play_finish();
// The post-game menu once more, after the finished game's replay was watched.
Tgame_end post_game_menu();
// The message box's title and line naming what a game end could not save (UNSAVED_ bits of
// records/game_end.h): "Failed to save replay." when only replays failed; the reason, when
// known, on a line of its own under it.
void unsaved_box_texts(int unsaved, std::string &title, std::string &text,
                       const std::string &reason = std::string());
// Stops the game music and the timing voice.
void stop_game_sounds();

// Playback of a replay: loads file_name into demo (or keeps demo when null) and plays it.
void run_demo(const char *file_name);
// Check mode: loads file_name into demo (or keeps demo when null), re-simulates it on the
// replay's flags and prints the report. No character, window, sound or keyboard; 0 when
// there was no replay or no game record.
int run_check(const char *file_name);
