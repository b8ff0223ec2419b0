// The headless player: plays recorded games with scripted and random controls through the
// same passes as live play and saves each replay, for the check mode to re-simulate.
//   bot OUTDIR FIRST_SEED COUNT [--long]
// Prints one line per game: file, style, passes, floor, score, best combo, first speed-up
// floor, whether it died, whether the recording was closed early.
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bot_game.h"
#include "replay/game_data.h"
#include "sim/player.h"
#include "sim/combo.h"

static BotSettings settings_for(unsigned seed, BotBrain &b)
{
    BotSettings s;
    b.rng = seed * 2654435761u + 1;
    b.style = (int)(seed % 4);   // climber, bouncer, random, fidget in turn
    if (seed % 4 == 3 && seed % 8 == 7) b.style = BOT_IDLE;
    s.jump_hold = (seed / 4) % 3 == 0;
    if (seed % 5 == 4) {
        s.custom = 1;
        s.floor_shrink = (int)(b.next() % 2);
        s.floor_size = (int)(b.next() % 5);
        s.start_speed = (int)(b.next() % 6);
        s.speed_increase = (int)(b.next() % 2);
        s.gravity = (int)(b.next() % 3);
    }
    if (b.style == BOT_BOUNCER && seed % 3 == 0) {
        // light gravity and wide floors: high jumps that chain into long combos
        s.custom = 1;
        s.floor_shrink = 0;
        s.floor_size = 0;
        s.start_speed = 5;
        s.speed_increase = 1;
        s.gravity = 0;
    }
    return s;
}

static int save_game(const char *dir, const std::string &name)
{
    return save_replay(dir, name.c_str(), demo, recorder.rec_pos + 2, 1);
}

static void report(const std::string &name, const BotBrain &b, const BotResult &r)
{
    const Tplayer *p = get_player();
    printf("%s style=%d passes=%d floor=%d score=%d combo=%d ccc1=%d died=%d closed=%d records=%d\n",
           name.c_str(), b.style, r.passes, p->level, game_score(*p), p->best_combo, p->ccc[0],
           r.died, r.closed, r.records);
}

static int play_and_save(const char *dir, const std::string &name, BotBrain &b, const BotSettings &s,
                         unsigned seed, int max_passes)
{
    BotResult r = bot_play_game(b, s, seed, max_passes);
    if (save_game(dir, name) != 0) {
        fprintf(stderr, "bot: cannot save %s%s\n", dir, name.c_str());
        return 1;
    }
    report(name, b, r);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: bot OUTDIR FIRST_SEED COUNT [--long]\n");
        return 2;
    }
    std::string dir = argv[1];
    if (dir.empty() || dir.back() != '/') dir += '/';
    unsigned first = (unsigned)strtoul(argv[2], nullptr, 10);
    int count = atoi(argv[3]);
    bool with_long = argc > 4 && strcmp(argv[4], "--long") == 0;

    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_check_mode(0);
    game_windowed = 0;
    options.flash = 0;

    int failures = 0;
    for (int i = 0; i < count; i++) {
        unsigned seed = first + (unsigned)i;
        BotBrain b;
        BotSettings s = settings_for(seed, b);
        int cap = b.style == BOT_FIDGET || b.style == BOT_IDLE ? 1500 + (int)(seed % 7) * 100 : 40000;
        char name[32];
        snprintf(name, sizeof name, "bot_%u.vkr", seed);
        failures += play_and_save(dir.c_str(), name, b, s, seed, cap);
        if (i == 0) {
            // the same game with a claim that was not reached: the check must refuse it
            demo->score += 1;
            snprintf(name, sizeof name, "tampered_%u.vkr", seed);
            failures += save_game(dir.c_str(), name) != 0;
        }
    }
    if (with_long) {
        // the record limit: keys that change on every pass, on the ground and climbing
        BotBrain b;
        b.style = BOT_FIDGET;
        BotSettings s;
        failures += play_and_save(dir.c_str(), "limit_fidget.vkr", b, s, 4242, 1 << 30);
        BotBrain t;
        t.style = BOT_TOGGLER;
        t.rng = 99;
        BotSettings slow;
        slow.custom = 1;
        slow.floor_shrink = 0;
        slow.floor_size = 0;
        slow.speed_increase = 0;
        failures += play_and_save(dir.c_str(), "limit_toggler.vkr", t, slow, 4343, 1 << 30);
    }
    destroy_replay(demo);
    demo = nullptr;
    destroy_game_data(gameData);
    gameData = nullptr;
    return failures ? 1 : 0;
}
END_OF_MAIN()
