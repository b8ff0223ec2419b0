// Drawing of the reward picture: zooms in turning, stays, and shrinks out.
#include "draw/reward_draw.h"

#include <cmath>

#include "draw/screen.h"
#include "data/datafile_ids.h"
#include "records/options.h"
#include "draw/particle.h"
#include "sim/state.h"

static int round_half_up(long double v)
{
    // Halves go up: 2.5 gives 3 and -2.5 gives -2.
    return (int)std::floor(v + 0.5L);
}

void draw_reward(BITMAP *bmp)
{
    if (!data || game.reward_shown < 0 || game.reward_shown > 9 || !bmp) return;
    BITMAP *reward_bmp = (BITMAP *)data[DATA_REWARD_FIRST + game.reward_shown].dat;
    if (!reward_bmp) return;
    // s is the scale in 16.16, so 65536 is full size. hs is half of it.
    const int s = game.reward_scale;
    const int hs = s / 2;
    const int w = reward_bmp->w, h = reward_bmp->h;
    if (options.flash == 0) {
        // X centres the scaled width on x 320.
        int X = 320 - (int)((long long)hs * w / 65536);
        int Y = 360 - (int)(((long long)120 * s - (long long)hs * h) / 65536);
        // The angle grows with the scale, so the picture turns as it zooms.
        rotate_scaled_sprite(bmp, reward_bmp, X, Y, itofix(0) + s * 256, s);
    } else if (options.flash == 1) {
        // Flash option 1 stretches the picture without turning it, and skips a size that rounds to
        // 0. Any other setting draws nothing.
        int W = round_half_up((long double)w * s / 65536);
        int H = round_half_up((long double)h * s / 65536);
        int X = 320 - (int)((long long)hs * w / 65536);
        int Y = 360 - (int)((long long)hs * h / 65536) -
                round_half_up((long double)(((long long)h * s) / 2) / 65536);
        if (W > 0 && H > 0) stretch_sprite(bmp, reward_bmp, X, Y, W, H);
    }
}
