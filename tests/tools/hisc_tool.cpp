// The high-score tables of "tower.cfg" in the working folder, through the game's own
// loader and saver: "zero" writes default options with every entry empty, "full" with
// every entry out of a game's reach, "print" lists every entry as "table place name value".
#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "records/hisc.h"
#include "records/options.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: hisc_tool zero|full|print\n");
        return 2;
    }
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 3;
    if (!create_hisc_tables()) return 4;
    const bool full = strcmp(argv[1], "full") == 0;
    if (strcmp(argv[1], "zero") == 0 || full) {
        reset_options(&options);
        for (int t = 0; t < NUM_HISC_TABLES; t++)
            for (int i = 0; i < HISC_POSTS; i++) {
                strcpy(hisc_tables[t]->posts[i].name, "...");
                hisc_tables[t]->posts[i].value = full ? 2000000000u - i : 0;
            }
        return save_config() == 0 ? 0 : 1;
    }
    if (!load_config()) return 1;
    for (int t = 0; t < NUM_HISC_TABLES; t++)
        for (int i = 0; i < HISC_POSTS; i++)
            printf("%d %d %s %u\n", t, i + 1, hisc_tables[t]->posts[i].name, hisc_tables[t]->posts[i].value);
    destroy_hisc_tables();
    return 0;
}
END_OF_MAIN()
