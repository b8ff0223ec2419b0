// The tower's generator: the classic linear congruential rand, the same bits on every
// platform, so a replay's seed rebuilds its tower anywhere.
#include "sim/game.h"

uint32_t game_rand_state = 1;

int game_rand()
{
    game_rand_state = game_rand_state * 1103515245u + 12345u;
    return (int)((game_rand_state / 65536u) % 32768u);
}

void game_srand(unsigned int s)
{
    game_rand_state = s;
}
