// Prints what the game stored, read by the game's own loaders: the options of
// "tower.cfg" in the given folder, and a profile's record and controls block.
//
//   settings_dump FOLDER [HANDLE]
//
// One "name value" line per field, for the window tests to grep.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/globals.h"
#include "platform/control.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: settings_dump FOLDER [HANDLE]\n");
        return 2;
    }
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "no folder %s\n", argv[1]);
        return 1;
    }
    set_check_mode(1); // keeps the log of the folder read untouched
    create_hisc_tables();
    if (!load_config()) {
        fprintf(stderr, "tower.cfg did not load\n");
        return 1;
    }
    const Toptions &o = options;
    printf("flash %d\njump_hold %d\nfull_screen %d\nfloor_shrink %d\nfloor_size %d\n"
           "start_speed %d\nspeed_increase %d\ngravity %d\nmsc_volume %d\nsnd_volume %d\n"
           "sort_method %d\nlastProfile %s\ntimesStarted %d\n",
           o.flash, o.jump_hold, o.full_screen, o.floor_shrink, o.floor_size, o.start_speed,
           o.speed_increase, o.gravity, o.msc_volume, o.snd_volume, o.sort_method, o.lastProfile,
           o.timesStarted);
    if (argc < 3) return 0;

    init_control(&ctrl);
    ctrl.key_left = ctrl.key_right = ctrl.key_up = ctrl.key_down = -1; // a missing block shows
    Tprofile *p = load_profile(argv[2]);
    if (!p) {
        fprintf(stderr, "profile %s did not load\n", argv[2]);
        return 1;
    }
    printf("profile.flash %d\nprofile.jump_hold %d\nprofile.start_floor %d\nprofile.msc_volume %d\n"
           "profile.snd_volume %d\nprofile.last_avatar %.63s\n",
           p->flash, p->jump_hold, p->start_floor, p->msc_volume, p->snd_volume, p->last_avatar);
    printf("profile.games_played %d\nprofile.total_jumps %d\nprofile.seconds_spent_playing %d\n",
           p->games_played, p->total_jumps, p->seconds_spent_playing);
    printf("key_left %d\nkey_right %d\nkey_up %d\nkey_down %d\nkey_fire %d\nkey_enter %d\n"
           "key_pause %d\nuse_joy %d\n",
           ctrl.key_left, ctrl.key_right, ctrl.key_up, ctrl.key_down, ctrl.key_fire, ctrl.key_enter,
           ctrl.key_pause, ctrl.use_joy);
    free(p);
    return 0;
}
END_OF_MAIN()
