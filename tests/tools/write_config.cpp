// Writes "tower.cfg" in the current folder through the game's own save: default options
// with full_screen from the first argument, past the first start (no first-run dialog);
// a second argument names the last profile.
//   write_config FULL_SCREEN [LAST_PROFILE]
#include <allegro.h>
#include <cstdio>
#include <cstdlib>

#include "records/hisc.h"
#include "records/options.h"

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    reset_options(&options);
    options.full_screen = atoi(argv[1]);
    options.timesStarted = 1;
    if (argc > 2)
        snprintf(options.lastProfile, sizeof options.lastProfile, "%s", argv[2]);
    if (!create_hisc_tables())
        return 3;
    return save_config() == 0 ? 0 : 1;
}
