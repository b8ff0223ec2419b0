// Settings-file helper of the end-to-end scripts, run in a run folder beside "tower.cfg".
//   config_tool show          prints "lastProfile=NAME timesStarted=N"
//   config_tool full-scores   keeps the options, fills all fifteen tables with five entries
// Both go through the game's own load_config and save_config.
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/globals.h"
#include "records/hisc.h"
#include "records/options.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    set_check_mode(1);   // keeps the run folder's log.txt to the game's own lines
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    if (!create_hisc_tables())
        return 3;
    const int read = load_config();

    int rc = 0;
    if (!strcmp(argv[1], "show")) {
        if (!read) {
            fprintf(stderr, "no readable tower.cfg\n");
            rc = 1;
        } else {
            printf("lastProfile=%s timesStarted=%d\n", options.lastProfile, options.timesStarted);
        }
    } else if (!strcmp(argv[1], "full-scores")) {
        for (int t = 0; t < NUM_HISC_TABLES; t++)
            for (int j = 0; j < HISC_POSTS; j++) {
                snprintf(hisc_tables[t]->posts[j].name, 32, "Table%02d-place%d", t + 1, j + 1);
                hisc_tables[t]->posts[j].value = 90000u - 1000u * t - 10u * j;
            }
        rc = save_config() == 0 ? 0 : 1;
    } else {
        rc = 2;
    }
    destroy_hisc_tables();
    return rc;
}
END_OF_MAIN()
