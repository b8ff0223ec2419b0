// Makes the profile HANDLE (its bytes as given) in the current folder through the game's own
// save, as if another copy of the game had made it: "make_profile HANDLE".
#include <allegro.h>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/directories.h"
#include "records/profile.h"

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    set_filename_encoding(U_ASCII);
    char dir[1024];
    get_profiles_dir(dir, sizeof dir);
    mkdir(dir, 0755);
    Tprofile *p = create_profile(argv[1], 1);
    if (!p)
        return 1;
    free(p);
    return 0;
}
