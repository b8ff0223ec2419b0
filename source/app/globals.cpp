// Definitions of the main module's shared state.
#include "app/globals.h"

#include "platform/directories.h"
#include "ui/game_sound.h"

char working_directory[1024];
int vkrcheck = 0;
int dropped_file_is_not_a_replay = 0;
int init_ok = 0;
int got_joystick = 0;

void set_check_mode(int on)
{
    vkrcheck = on;
    set_log_silent(on);
    set_game_sounds_silent(on);
}
