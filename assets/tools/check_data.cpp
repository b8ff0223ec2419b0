// Loads each built data file with its password and compares object count,
// types and order with the game's table of object numbers.
//   check_data <data dir>
#include "build_config.h"
#include "data/datafile_ids.h"
#include "data/password.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// Counts every mismatch found in all three files; main turns any nonzero total into exit status 1.
static int failures = 0;

// Spells a four-byte datafile type code as text, high byte first; buf needs room for four
// characters plus the terminator.
static const char *type_name(int t, char *buf)
{
    snprintf(buf, 5, "%c%c%c%c", (t >> 24) & 255, (t >> 16) & 255, (t >> 8) & 255, t & 255);
    return buf;
}

static void check(const std::string &path, const char *password, int count, int (*type_of)(int))
{
    // The password applies only while this one file loads; clearing it right after keeps it from
    // carrying over into the next check.
    packfile_password(password);
    DATAFILE *df = load_datafile(path.c_str());
    packfile_password(nullptr);
    if (!df) {
        fprintf(stderr, "%s: does not load with its password\n", path.c_str());
        failures++;
        return;
    }
    // Counts objects up to the DAT_END entry that ends the array.
    int n = 0;
    while (df[n].type != DAT_END) n++;
    if (n != count) {
        fprintf(stderr, "%s: %d objects, expected %d\n", path.c_str(), n, count);
        failures++;
    }
    // Compares only positions present in both the file and the table, so a count mismatch, already
    // reported once, never indexes past either end.
    for (int i = 0; i < n && i < count; i++) {
        char a[5], b[5];
        if (df[i].type != type_of(i)) {
            fprintf(stderr, "%s: object %d is %s, expected %s\n", path.c_str(), i, type_name(df[i].type, a),
                    type_name(type_of(i), b));
            failures++;
        }
        // Sound objects (DAT_DATA) must hold at least the four bytes of the Ogg capture pattern
        // tested next.
        if (df[i].type == DAT_DATA && df[i].size < 4) {
            fprintf(stderr, "%s: object %d is empty\n", path.c_str(), i);
            failures++;
        }
        if (df[i].type == DAT_DATA && memcmp(df[i].dat, "OggS", 4) != 0) {
            fprintf(stderr, "%s: object %d is not an Ogg Vorbis stream\n", path.c_str(), i);
            failures++;
        }
    }
    unload_datafile(df);
}

// Wraps the sfx lookup as a plain function of the form check takes.
static int sfx_type(int i) { return sfx_dat_object_type(i); }

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: check_data <data dir>\n");
        // Exit status 2 means wrong usage, 1 a mismatch, 0 that all three files match.
        return 2;
    }
    std::string dir = argv[1];
    set_uformat(U_ASCII);
    // SYSTEM_NONE starts Allegro with no display, which is enough to load datafiles.
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    set_color_conversion(COLORCONV_NONE);
    // The data key is built at run time by garbling a compiled-in string; loading.dat is checked
    // with its own password instead.
    char key[] = VORLAKEN_DATA_KEY;
    pwd_garble_string(key, DATA_PASSWORD_KEY);
    check(dir + "/loading.dat", VORLAKEN_LOADER_PASSWORD, LOADING_OBJECT_COUNT, loading_dat_object_type);
    check(dir + "/data.dat", key, DATA_OBJECT_COUNT, data_dat_object_type);
    check(dir + "/sfx15.dat", key, SFX_OBJECT_COUNT, sfx_type);
    if (failures) {
        fprintf(stderr, "data files do not match datafile_ids.h (%d problems)\n", failures);
        return 1;
    }
    return 0;
}
END_OF_MAIN()
