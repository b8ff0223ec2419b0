// Reads "tower.cfg" of the current folder with the game's own loader and prints the stored
// settings the window tests look at. Usage (from the run folder): read_config
// Prints "read=1 sort_method=2 times_started=3 last_profile=guest"; read=0 when there is
// no file (the defaults are printed then).
#include <allegro.h>
#include <cerrno>
#include <cstdio>

#include "app/globals.h"
#include "records/hisc.h"
#include "records/options.h"

int main()
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    vkrcheck = 1;   // no log lines from the loader
    create_hisc_tables();
    int read = load_config();
    printf("read=%d sort_method=%d times_started=%d last_profile=%s\n", read, options.sort_method,
           options.timesStarted, options.lastProfile);
    destroy_hisc_tables();
    return 0;
}
