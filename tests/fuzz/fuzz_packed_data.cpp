// The packed data-file check on arbitrary unpacked contents: it never reads past the bytes
// it is given, and what it lets through the library loads without harm.
#include <allegro.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/file_checks.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!packed_data_fits(data, size))
        return 0;
    // what passes goes to the library as a file of its own, as the game hands it over
    static char path[64] = "";
    if (!path[0])
        snprintf(path, sizeof path, "/tmp/fuzz_packed_%d.dat", (int)getpid());
    PACKFILE *f = pack_fopen(path, F_WRITE_NOPACK);
    if (!f)
        return 0;
    pack_fwrite(data, (long)size, f);
    pack_fclose(f);
    if (!packed_file_fits(path))
        abort();   // the file check must agree with the check of its contents
    DATAFILE *df = load_datafile(path);
    if (df)
        unload_datafile(df);
    return 0;
}
