// Playback of a replay: an ordinary game whose controls come from the replay's records.
#include "sim/game.h"
#include "app/globals.h"
#include "records/game_end.h"
#include "ui/menu.h"
#include "records/profile.h"
#include "replay/replay.h"

void run_demo(const char *file_name)
{
    if (file_name) {
        destroy_replay(demo);
        demo = load_replay(file_name);
    }
    if (!demo) return;

    int fo = 0;
    const bool touch_profile = !vkrcheck && profile;
    if (touch_profile) {
        // a playback always shows the first tile set
        fo = profile->start_floor;
        profile->start_floor = 0;
        set_start_floor_choice(profile);
    }
    if (new_game() == 1) {
        play();
        end_game();
    }
    if (touch_profile) {
        profile->start_floor = fo;
        floors.value = fo;
    }
}
