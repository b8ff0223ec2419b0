// Check-mode benchmark: a recorded game of some 30000 passes (ten minutes of play) is
// re-simulated headless again and again; prints passes per second.
//   bench_check [ITERATIONS] [REPLAY_OUT.vkr]
// With REPLAY_OUT the game is also saved, so that the whole check can be timed:
//   time ./vorlaken -check -tiny REPLAY_OUT.vkr
// Instructions per pass: valgrind --tool=callgrind bench_check 3, divided by the passes.
#include <allegro.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../tools/bot_game.h"
#include "replay/game_data.h"

int main(int argc, char **argv)
{
    int iterations = argc > 1 ? atoi(argv[1]) : 20;
    const char *out = argc > 2 ? argv[2] : nullptr;
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);

    // a climbing game on a tower that scrolls slowly and never speeds up
    BotBrain brain;
    brain.style = BOT_CLIMBER;
    brain.rng = 7;
    BotSettings s;
    s.custom = 1;
    s.floor_shrink = 0;
    s.floor_size = 0;
    s.speed_increase = 0;
    BotResult r = bot_play_game(brain, s, 2026, 30000);
    Treplay *game = demo;
    demo = nullptr;
    game->size = recorder.rec_pos + 2;
    std::vector<Trecord> records(game->data, game->data + game->size);
    printf("game: %d passes recorded, %d records, floor %d\n", r.passes, game->size, game->floor);
    if (out) {
        std::string path(out);
        size_t slash = path.rfind('/');
        std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        if (save_replay(dir.c_str(), file.c_str(), game, game->size, 1) != 0)
            fprintf(stderr, "bench_check: cannot save %s\n", out);
    }

    set_check_mode(1);
    long long passes = 0;
    int matches = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; i++) {
        // playback uses the records up in place: every run starts from a fresh copy
        memcpy(game->data, records.data(), records.size() * sizeof(Trecord));
        demo = game;
        if (!new_game()) return 1;
        play_begin();
        while (play_pass()) {
        }
        passes += ::game.ps.step_count;   // the game state, not the replay
        fill_game_data(gameData, get_player(), game);
        matches += gameData->score == game->score && gameData->floor == game->floor;
    }
    auto t1 = std::chrono::steady_clock::now();
    double secs = std::chrono::duration<double>(t1 - t0).count();
    printf("%d runs, %lld passes in %.3f s: %.0f passes/s, %.3f ms per run, %d of %d matched\n",
           iterations, passes, secs, passes / secs, 1000 * secs / iterations, matches, iterations);
    demo = nullptr;
    destroy_replay(game);
    destroy_game_data(gameData);
    gameData = nullptr;
    return matches == iterations ? 0 : 1;
}
END_OF_MAIN()
