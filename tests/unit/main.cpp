// Unit-test entry: the library runs display-less, as in check mode.
#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // character sheets are PNG files, as in the game
    register_png_file_type();
    ::testing::InitGoogleTest(&argc, argv);
    // The game writes beside its working folder (log.txt, cache/, ...): a test that sets up
    // no folder of its own writes into this one, never into the build tree.
    char tmpl[] = "/tmp/vorlaken-unit-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) {
        perror("unit tests: temporary folder");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    if (chdir("/") == 0) {
        std::string cmd = std::string("rm -rf '") + tmpl + "'";
        if (system(cmd.c_str()) != 0)
            fprintf(stderr, "unit tests: could not remove %s\n", tmpl);
    }
    return result;
}
