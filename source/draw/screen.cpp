// Showing the back buffer, fades, screenshots.
#include "draw/screen.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/directories.h"
#include "platform/regular_file.h"
#include "platform/timer.h"
#include "platform/input.h"
#include "platform/window.h"

BITMAP *swap_screen = nullptr;
DATAFILE *data = nullptr;

void blit_to_screen(BITMAP *bmp) { window_driver.present_frame(bmp, 0); }

void darken_grid(BITMAP *bmp)
{
    const int black = makecol(0, 0, 0);
    for (int x = 0; x < bmp->w; x += 2)
        vline(bmp, x, 0, bmp->h - 1, black);
    for (int y = 0; y < bmp->h; y += 2)
        hline(bmp, 0, y, bmp->w - 1, black);
}

// A speed below 1 would never reach black.
static int fade_speed(int speed) { return speed < 1 ? 1 : speed; }

std::vector<int> fade_out_alphas(int speed)
{
    speed = fade_speed(speed);
    std::vector<int> a;
    for (int k = 1;; k++) {
        a.push_back((k - 1) * speed);
        if (255 - k * speed <= 0)
            break;
    }
    return a;
}

std::vector<int> fade_in_alphas(int speed)
{
    speed = fade_speed(speed);
    std::vector<int> a;
    for (int k = 1;; k++) {
        a.push_back(255 - (k - 1) * speed);
        if (255 - k * speed <= 0)
            break;
    }
    return a;
}

void darken_bitmap(BITMAP *bmp, int level)
{
    set_trans_blender(0, 0, 0, level);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill(bmp, 0, 0, bmp->w - 1, bmp->h - 1, makecol(0, 0, 0));
    solid_mode();
}

void fadeOut(int speed)
{
    BITMAP *copy = swap_screen ? create_bitmap(swap_screen->w, swap_screen->h) : nullptr;
    if (copy) {
        window_driver.read_screen(copy);
        for (int alpha : fade_out_alphas(speed)) {
            if (window_driver.close_signalled()) break;
            clock_driver.restart_tick();
            draw_sprite(swap_screen, copy, 0, 0);
            darken_bitmap(swap_screen, alpha);
            blit_to_screen(swap_screen);
            clock_driver.wait_for_tick();
        }
    }
    if (copy)
        destroy_bitmap(copy);
    window_driver.clear_screen();
}

void fadeIn(BITMAP *bmp, int speed)
{
    BITMAP *work = create_bitmap(bmp->w, bmp->h);
    if (!work) {
        // Nothing to fade through: show the picture as it is.
        blit_to_screen(bmp);
        return;
    }
    for (int alpha : fade_in_alphas(speed)) {
        if (window_driver.close_signalled()) break;
        clock_driver.restart_tick();
        draw_sprite(work, bmp, 0, 0);
        darken_bitmap(work, alpha);
        blit_to_screen(work);
        clock_driver.wait_for_tick();
    }
    // a fade cut short by a signal still ends on its picture
    if (window_driver.close_signalled()) blit_to_screen(bmp);
    destroy_bitmap(work);
}

int next_screenshot_name(int *counter, char *name, size_t size)
{
    for (;;) {
        int n = *counter;
        *counter = n + 1;
        snprintf(name, size, "screenshots/vorlaken_%04d.png", n);
        if (*counter > 9999) {
            log2file("*** Too many screenshots in the screenshot folder! Delete some and try again.");
            return 0;
        }
        if (!exists(name))
            return 1;
    }
}

// rgb (w x h, three bytes a pixel) as a PNG into f; false when a write failed. Nothing
// here has a destructor: libpng's errors jump back to the setjmp.
static bool write_png_rows(FILE *f, int w, int h, const unsigned char *rgb)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++)
        png_write_row(png, rgb + (size_t)y * w * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The picture as an opaque 24-bit PNG at name, made exclusively; a failed write leaves no
// half picture behind.
static void save_screenshot(FILE *f, const char *name, BITMAP *bmp)
{
    const int depth = bitmap_color_depth(bmp);
    std::vector<unsigned char> rgb((size_t)bmp->w * bmp->h * 3);
    unsigned char *p = rgb.data();
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++) {
            int c = getpixel(bmp, x, y);
            *p++ = (unsigned char)getr_depth(depth, c);
            *p++ = (unsigned char)getg_depth(depth, c);
            *p++ = (unsigned char)getb_depth(depth, c);
        }
    bool ok = write_png_rows(f, bmp->w, bmp->h, rgb.data());
    ok = fclose(f) == 0 && ok;
    if (!ok)
        unlink(name);
}

void take_screenshot(BITMAP *bmp)
{
    static int number = 0;
    char name[64];
    mkdir("screenshots", 0755); // a first screenshot finds no folder

    // A name taken since it was looked at, or a link planted there, passes to the next one.
    FILE *f = nullptr;
    do {
        if (!next_screenshot_name(&number, name, sizeof(name)))
            return;
        f = fopen_new(name);
    } while (!f && errno == EEXIST);
    if (f)
        save_screenshot(f, name, bmp);

    // the window's close button ends the wait too, so a held F1 cannot keep the game up
    while (input_driver.key_down(KEY_F1) && !window_driver.close_requested()) {
        input_driver.poll_keys();
        clock_driver.rest(2);
    }
}
