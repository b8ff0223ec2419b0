// What a huge "gamepad.txt" costs the start with a joystick: the mapping read from a file of
// the stick's and the buttons' lines followed by some 60 MB of further key lines, in a child
// process of its own: its time and how far its resident memory rose (the kernel's high-water
// mark, reset before the work).
//
//   bench_gamepad_file [MEGABYTES (60)] [scratch_folder]
#include <allegro.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "../unit/peak_memory.h"
#include "platform/control.h"

int main(int argc, char **argv)
{
    const long mb = argc > 1 ? atol(argv[1]) : 60;
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    char tmpl[] = "/tmp/vorlaken_bench_gamepad_XXXXXX";
    std::string dir = argc > 2 ? argv[2] : mkdtemp(tmpl);
    if (chdir(dir.c_str()) != 0) {
        perror(dir.c_str());
        return 1;
    }
    FILE *f = fopen("gamepad.txt", "w");
    if (!f)
        return 1;
    fputs("up = up\ndown = down\nleft = left\nright = right\nb1 = jump\n", f);
    const long target = mb << 20;
    long written = 0;
    for (long i = 0; written < target; i++)
        written += fprintf(f, "spare%ld = jump\n", i);
    if (fclose(f) != 0)
        return 1;
    printf("gamepad.txt: %ld bytes\n", written);

    double *ms = static_cast<double *>(mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE,
                                            MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    peakmem::Result r = peakmem::in_child([&] {
        auto t0 = std::chrono::steady_clock::now();
        read_gamepad_mapping();
        *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return gamepad.up == 4 && gamepad.b[0] == 16 && gamepad.b[1] == 0;
    });
    printf("reading the mapping: %s, %.1f ms, peak +%lld kB\n", r.ok ? "ok" : "WRONG MAPPING", *ms, r.grown_kb);
    munmap(ms, sizeof(double));
    if (argc <= 2) {
        unlink("gamepad.txt");
        unlink("log.txt");
        rmdir(dir.c_str());
    }
    return r.ok ? 0 : 1;
}
END_OF_MAIN()
