// The MIDI and WAV checks on arbitrary bytes: they never read past the bytes they are
// given, and a tune that passes loads without harm.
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    wav_data_fits(data, size);
    if (!midi_data_fits(data, size))
        return 0;
    static char path[64] = "";
    if (!path[0])
        snprintf(path, sizeof path, "/tmp/fuzz_midi_%d.mid", (int)getpid());
    FILE *f = fopen(path, "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    MIDI *m = load_midi(path);
    if (m)
        destroy_midi(m);
    return 0;
}
