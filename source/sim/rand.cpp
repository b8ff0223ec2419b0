// The two generators. The tower's is the classic linear congruential rand, the same bits
// on every platform, so a replay's seed rebuilds its tower anywhere.
#include "sim/rand.h"

typedef long double ext;

uint32_t game_rand_state = 1;
double seed = 0;

int rand_next(uint32_t &state)
{
    state = state * 1103515245u + 12345u;
    return (int)((state / 65536u) % 32768u);
}

int game_rand()
{
    return rand_next(game_rand_state);
}

void game_srand(unsigned int s)
{
    game_rand_state = s;
}

// Carried in extended precision; only the stored state is rounded to double.
int new_rand()
{
    static const double M = 1.4294484665;
    ext t = (ext)seed * M;
    seed = (double)t;
    if (t > 65535) {
        while (t > 65535)
            t -= 65535;
        seed = (double)t;
    }
    long long i = (long long)t;
    ext f = (t - (ext)i) * 65535;
    return (int)f;
}

void new_srand(double s) { seed = s; }
