// Unit-test entry: the library runs display-less, as in check mode.
#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>
#include <cerrno>

int main(int argc, char **argv)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // character sheets are PNG files, as in the game
    register_png_file_type();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
