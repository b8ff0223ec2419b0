// Set-up of a game, the loop's stop rules, the game end and the check mode re-simulating
// recorded games.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/drivers.h"
#include "characters/custom.h"
#include "records/game_end.h"
#include "records/profile_list.h"
#include "../tools/bot_game.h"
#include "replay/game_data.h"
#include "game_fixture.h"
#include "draw/screen.h"
#include "sim/rand.h"
#include "ui/menu.h"
#include "ui/menu_tables.h"
#include "platform/timer.h"

namespace {
int g_music_stops = 0;
const SAMPLE *g_music = nullptr;
void count_music_stop(const SAMPLE *s)
{
    if (s == g_music) g_music_stops++;
}
unsigned fixed_seed() { return 1234; }

std::string temp_folder()
{
    char tmpl[] = "/tmp/vorlaken-game-XXXXXX";
    const char *d = mkdtemp(tmpl);
    return d ? std::string(d) + "/" : std::string();
}
bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
void touch(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f) fclose(f);
}
// The rows of two towers, an empty row's ends aside (left-overs).
void expect_same_tower(const Tmap &a, const Tmap &b)
{
    for (int k = 0; k < MAP_ROWS; k++) {
        const Tfloor &x = a.room[k], &y = b.room[k];
        EXPECT_EQ(x.empty, y.empty) << k;
        EXPECT_EQ(x.level, y.level) << k;
        EXPECT_EQ(x.sign, y.sign) << k;
        EXPECT_EQ(x.tiles, y.tiles) << k;
        if (x.empty == 0) {
            EXPECT_EQ(x.start_tile, y.start_tile) << k;
            EXPECT_EQ(x.end_tile, y.end_tile) << k;
        }
    }
}
// The tower of a new game from seed, played with s.
Tgame_state tower_from(uint32_t seed, const Tgame_settings &s)
{
    Tgame_state ref;
    sim_new_game(ref, seed, s);
    return ref;
}
}  // namespace

class GameTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        closeButtonClicked = 0;
        g_music_stops = 0;
        is_playing_custom_game = 0;
    }
    void TearDown() override
    {
        set_check_mode(0);
        closeButtonClicked = 0;
        game_windowed = 0;
        GameFixture::TearDown();
    }
    // Re-simulates r in check mode as the binary does; the report goes to gameData.
    void check(Treplay *r)
    {
        destroy_replay(demo);
        demo = r;
        set_check_mode(1);
        ASSERT_EQ(new_game(), 1);
        play_begin();
        while (play_pass()) {
        }
        fill_game_data(gameData, get_player(), demo);
        set_check_mode(0);
    }
    static bool claims_reached(const Tgame_data *gd, const Treplay *r)
    {
        bool same = gd->score == r->score && gd->floor == r->floor && gd->combo == r->combo &&
                    gd->no_combo_top_floor == r->no_combo_top_floor &&
                    gd->biggest_lost_combo == r->biggest_lost_combo;
        for (int i = 0; i < 5; i++) same = same && gd->ccc[i] == r->ccc[i] && gd->jc[i] == r->jc[i];
        return same;
    }
    // The bot's game saved and loaded back, as a stored replay is checked.
    Treplay *stored_copy(const std::string &dir)
    {
        EXPECT_EQ(save_replay(dir.c_str(), "game.vkr", demo, recorder.rec_pos + 2, 1), 0);
        return load_replay((dir + "game.vkr").c_str());
    }
    // A climber's game of seed 33, saved as DIR/c.vkr; the recording is let go.
    void save_climb(const std::string &dir)
    {
        BotBrain b;
        b.style = BOT_CLIMBER;
        b.rng = 3;
        BotSettings classic;
        bot_play_game(b, classic, 33, 40000);
        ASSERT_EQ(save_replay(dir.c_str(), "c.vkr", demo, recorder.rec_pos + 2, 1), 0);
        destroy_replay(demo);
        demo = nullptr;
    }
    // run_check of DIR/c.vkr as the binary takes it (tiny report); its answer must be 1.
    std::string check_report(const std::string &dir)
    {
        Tcommandline saved = cmdline;
        cmdline = Tcommandline();
        cmdline.tiny = 1;
        set_check_mode(1);
        testing::internal::CaptureStdout();
        EXPECT_EQ(run_check((dir + "c.vkr").c_str()), 1);
        std::string out = testing::internal::GetCapturedStdout();
        set_check_mode(0);
        cmdline = saved;
        return out;
    }
};

TEST_F(GameTest, IsCustomReplay)
{
    struct Case { int s[5]; int custom; };
    const Case cases[] = {{{1, 1, 5, 1, 1}, 0}, {{1, 1, 5, 1, 2}, 1}, {{0, 1, 5, 1, 1}, 1},
                          {{1, 0, 5, 1, 1}, 1}, {{1, 1, 4, 1, 1}, 1}, {{1, 1, 5, 0, 1}, 1}};
    for (const Case &c : cases) {
        set_settings(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4]);
        EXPECT_EQ(is_custom_replay(demo), c.custom);
    }
    EXPECT_EQ(is_custom_replay(nullptr), 0);
}

TEST_F(GameTest, CheckModeSetUpStopsAfterPlacingThePlayer)
{
    set_check_mode(1);
    demo->random_seed = 777;
    demo->rejump = 1;
    set_settings(1, 1, 5, 1, 2);
    stars[3].intensity = 9;
    floors.value = 4;
    floors.max = 7;
    Tprofile prof{};
    prof.best_floor = 50;
    prof.start_floor = 5;
    profile = &prof;
    ASSERT_EQ(new_game(), 1);
    EXPECT_EQ(recorder.recording, 0);
    EXPECT_EQ(game_run.settings.rejump, 1);
    EXPECT_EQ(game_run.settings.gravity, 2);
    // the tower grows from the replay's seed
    const Tgame_state ref = tower_from(777, replay_settings(demo));
    expect_same_tower(g.map, ref.map);
    EXPECT_EQ(g.rand_state, ref.rand_state);
    EXPECT_EQ(is_playing_custom_game, 1);
    EXPECT_EQ(stars[3].intensity, 9);   // particles untouched
    EXPECT_EQ(floors.value, 4);         // start floor untouched
    EXPECT_EQ(floors.max, 7);
    EXPECT_EQ(player.x, 200.0);
    EXPECT_EQ(player.y, 431.0);
    EXPECT_EQ(player.sx, 0.001);
    EXPECT_EQ(player.status, 0);
    EXPECT_EQ(player.jump_key, 1);
    EXPECT_EQ(g.hurry_y, 480);
    EXPECT_EQ(g.map.room[2].level, 1);
    EXPECT_EQ(g.map.room[31].level, 30);
    ASSERT_NE(gameData, nullptr);
    EXPECT_EQ(gameData->replay, demo);
    EXPECT_EQ(end_game(), 0);
    profile = nullptr;
}

TEST_F(GameTest, RecordingTakesTheSettingsAndASeed)
{
    options.floor_shrink = 0; options.floor_size = 4; options.start_speed = 0;
    options.speed_increase = 0; options.gravity = 2; options.jump_hold = 1;
    clock_driver.seed_source = fixed_seed;
    Tprofile prof{};
    strcpy(prof.handle, "Skimbo");
    profile = &prof;
    for (int custom : {0, 1}) {
        destroy_replay(demo);
        demo = nullptr;
        is_playing_custom_game = custom;
        ASSERT_EQ(new_game(), 1);
        ASSERT_NE(demo, nullptr);
        EXPECT_EQ(recorder.recording, 1);
        EXPECT_EQ(demo->size, 64000);
        EXPECT_STREQ(demo->name, "Skimbo");
        game_srand(1234);
        EXPECT_EQ(demo->random_seed, game_rand());
        const Tgame_state ref = tower_from((uint32_t)demo->random_seed, replay_settings(demo));
        expect_same_tower(g.map, ref.map);
        EXPECT_EQ(g.rand_state, ref.rand_state);
        EXPECT_EQ(game_run.settings.rejump, 1);
        if (custom) {
            EXPECT_EQ(demo->floor_shrink, 0);
            EXPECT_EQ(demo->floor_size, 4);
            EXPECT_EQ(demo->start_speed, 0);
            EXPECT_EQ(demo->speed_increase, 0);
            EXPECT_EQ(demo->gravity, 2);
        } else {
            EXPECT_EQ(is_custom_replay(demo), 0);
        }
    }
    profile = nullptr;
}

TEST_F(GameTest, StartFloorIsClampedToWhatIsUnlocked)
{
    struct Case { int best, start, max, value; };
    const Case cases[] = {{1000, 9, 9, 9}, {5000, 3, 9, 3}, {999, 9, 9, 9}, {250, 5, 2, 2}, {250, 1, 2, 1}, {0, 4, 0, 0}};
    Tprofile prof{};
    profile = &prof;
    for (const Case &c : cases) {
        prof.best_floor = c.best;
        prof.start_floor = c.start;
        set_start_floor_choice(&prof);   // what the menu does before a recorded game
        EXPECT_EQ(floors.max, c.max) << c.best;
        EXPECT_EQ(floors.value, c.value) << c.best;
    }
    profile = nullptr;
}

TEST_F(GameTest, PlaybacksBuildTheSameTower)
{
    set_check_mode(1);
    demo->random_seed = 4321;
    ASSERT_EQ(new_game(), 1);
    Tmap first = g.map;
    for (int i = 0; i < 17; i++) game_rand();   // whatever ran in between
    ASSERT_EQ(new_game(), 1);
    expect_same_tower(first, g.map);
}

TEST_F(GameTest, RecordedGameRunsThirteenPassesAfterDeath)
{
    destroy_replay(demo);
    demo = nullptr;
    ASSERT_EQ(new_game(), 1);
    play_begin();
    for (int i = 0; i < 10; i++) ASSERT_TRUE(play_pass());
    player.y = 600.0;   // off the bottom of the screen
    ASSERT_TRUE(play_pass());
    EXPECT_EQ(player.dead, 9);   // 1 at death, and this pass's counters already ran
    int more = 0;
    while (play_pass()) more++;
    EXPECT_EQ(more + 1, 13);
    EXPECT_EQ(demo->data[recorder.rec_pos + 1].key_flags, CTRL_END_OF_RECORDING);
}

// The time of day stepped a day forward mid-game: the play time is what the monotonic clock
// measured.
TEST_F(GameTest, PlayTimeIsMeasuredOnTheMonotonicClock)
{
    static int64_t mono;
    static time_t wall;
    mono = 500;
    wall = 1700000000;
    clock_driver.monotonic_seconds = [] { return mono; };
    clock_driver.time_now = [] { return wall; };
    destroy_replay(demo);
    demo = nullptr;
    ASSERT_EQ(new_game(), 1);
    play_begin();
    for (int i = 0; i < 10; i++) ASSERT_TRUE(play_pass());
    wall += 86400;
    mono += 42;
    player.y = 600.0;   // off the bottom of the screen
    ASSERT_TRUE(play_pass());
    EXPECT_EQ(game_run.startTime, 500);
    EXPECT_EQ(game_run.endTime, 542);
}

TEST_F(GameTest, CloseButtonBeforeTheFirstPass)
{
    destroy_replay(demo);
    demo = nullptr;
    ASSERT_EQ(new_game(), 1);
    // the music stops only where a window shows the game: a memory screen stands in
    BITMAP *old_screen = screen, *old_swap = swap_screen;
    const int old_depth = get_color_depth();
    set_color_depth(32);   // the fade's blender works on true colour
    screen = create_bitmap(640, 480);
    swap_screen = create_bitmap(640, 480);
    SAMPLE *music = create_sample(16, 0, 22050, 16);
    SAMPLE *old_music = custom.bg_music;
    custom.bg_music = music;
    g_music = music;
    clock_driver.wait_for_tick = [] {};
    audio_driver.stop_sample = count_music_stop;
    window_driver.close_requested = [] { return 1; };
    game_windowed = 1;
    EXPECT_EQ(play(), GAME_LEAVE);
    game_windowed = 0;
    EXPECT_EQ(g_music_stops, 1);
    EXPECT_EQ(g.ps.step_count, 0);   // not one pass
    custom.bg_music = old_music;
    g_music = nullptr;
    destroy_sample(music);
    destroy_bitmap(screen);
    destroy_bitmap(swap_screen);
    screen = old_screen;
    swap_screen = old_swap;
    set_color_depth(old_depth);
}

TEST_F(GameTest, KeyPressesAreRisingEdges)
{
    const unsigned char flags[] = {0, 16, 17, 1, 0, 16, 2, 2, 18};
    demo->size = (int)sizeof flags;
    for (int i = 0; i < demo->size; i++) demo->data[i] = {flags[i], 3};
    Tgame_data *gd = create_game_data();
    fill_game_data(gd, &player, demo);
    EXPECT_EQ(gd->jump, 3);
    EXPECT_EQ(gd->left, 1);
    EXPECT_EQ(gd->right, 1);
    destroy_game_data(gd);
}

TEST_F(GameTest, BotGamesReSimulateToTheirClaims)
{
    std::string dir = temp_folder();
    ASSERT_FALSE(dir.empty());
    struct Case { int style; unsigned seed; int cap; BotSettings s; };
    BotSettings classic, helium, insane;
    helium.custom = 1; helium.floor_shrink = 0; helium.floor_size = 0; helium.gravity = 0;
    insane.custom = 1; insane.start_speed = 0; insane.jump_hold = 1; insane.gravity = 2;
    const Case cases[] = {{BOT_CLIMBER, 11, 40000, classic}, {BOT_BOUNCER, 12, 40000, helium},
                          {BOT_RANDOM, 13, 40000, insane}, {BOT_IDLE, 14, 500, classic}};
    for (const Case &c : cases) {
        BotBrain b;
        b.style = c.style;
        b.rng = c.seed;
        BotResult res = bot_play_game(b, c.s, c.seed, c.cap);
        ASSERT_GT(res.passes, 0);
        Treplay *copy = stored_copy(dir);
        ASSERT_NE(copy, nullptr);
        Treplay claims = *copy;
        logic_count = 3;   // the animation clock decides nothing
        check(copy);
        EXPECT_TRUE(claims_reached(gameData, &claims)) << "style " << c.style;
        char *first = getGameDataXML(gameData);

        Treplay *again = load_replay((dir + "game.vkr").c_str());
        logic_count = 29;
        check(again);
        char *second = getGameDataXML(gameData);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_STREQ(first, second);
        free(first);
        free(second);
        if (c.style == BOT_IDLE) {
            // no death: the run stops 3000 passes after the records are used up
            EXPECT_EQ(g.ps.step_count, c.cap + CHECK_PASSES_AFTER_KEYS);
            EXPECT_EQ(player.dead, 0);
        }
    }
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
}

TEST_F(GameTest, BestReplayNamesFitTheirWidth)
{
    struct Case { const char *handle; const char *suffix; const char *name; };
    const Case cases[] = {
        {"Gorvin", "_best_floor_120.vkr", "Gorvin_best_floor_120.vkr"},
        {"AVeryLongHandleOfThirtyOneChars", "_best_lost_combo_1234.vkr", "AVeryL_best_lost_combo_1234.vkr"},
        {"abcdefghij", "_best_jj5_12345678.vkr", "abcdefghi_best_jj5_12345678.vkr"},
    };
    for (const Case &c : cases) {
        std::string n = best_replay_name(c.handle, c.suffix);
        EXPECT_EQ(n, c.name);
        EXPECT_LE(n.size(), 31u);
    }
}

// A recorded classic game with new bests: the new replays are written, the old ones named
// in the profile go, and only plain replay names inside the folder are ever deleted.
TEST_F(GameTest, PersonalBestReplaysReplaceTheOldOnes)
{
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string root = temp_folder();
    ASSERT_EQ(chdir(root.c_str()), 0);
    std::string dir = root + "replays/";
    snprintf(replay_directory, sizeof replay_directory, "%s", dir.c_str());
    mkdir(dir.c_str(), 0755);
    touch(dir + "old_floor.vkr");
    touch(root + "keep.vkr");
    // the old best goes once the profile naming the new one is stored
    mkdir((root + "profiles").c_str(), 0755);

    Tprofile *prof = (Tprofile *)calloc(1, sizeof(Tprofile));
    strcpy(prof->handle, "Tester");
    strcpy(prof->best_replay_names[2], "old_floor.vkr");
    strcpy(prof->best_replay_names[1], "../keep.vkr");
    profile = prof;

    BotBrain b;
    b.style = BOT_CLIMBER;
    b.rng = 5;
    BotSettings classic;
    bot_play_game(b, classic, 21, 40000);
    ASSERT_GT(player.level, 0);
    game_run.playing = 0;
    play_finish();

    std::string floor_name = "Tester_best_floor_" + std::to_string(player.level) + ".vkr";
    EXPECT_STREQ(prof->best_replay_names[2], floor_name.c_str());
    EXPECT_TRUE(exists(dir + floor_name));
    EXPECT_FALSE(exists(dir + "old_floor.vkr"));
    EXPECT_TRUE(exists(root + "keep.vkr"));
    EXPECT_TRUE(exists(dir + "last_game.vkr"));
    EXPECT_EQ(new_personal_best[2], 1);
    EXPECT_EQ(prof->best_floor, player.level);
    EXPECT_EQ(prof->games_played, 1);
    EXPECT_NE(uberChecksum, 0);
    EXPECT_EQ(demo->floor, player.level);

    profile = nullptr;
    free(prof);
    replay_directory[0] = 0;
    ASSERT_EQ(chdir(cwd), 0);
    std::string rm = "rm -rf '" + root + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
}

// Timing samples of a recorded game: one every 1000 passes of scrolling play, read from a
// clock that never runs backwards.
TEST_F(GameTest, TimingSamplesWhileTheTowerScrolls)
{
    BotSettings classic;
    BotBrain b;
    int passes = 0;
    for (unsigned seed = 1; seed < 40 && passes < 2500; seed++) {
        b = BotBrain();
        b.style = BOT_CLIMBER;
        b.rng = seed;
        passes = bot_play_game(b, classic, seed, 40000).passes;
    }
    ASSERT_GE(passes, 2500) << "no climbing game long enough";
    ASSERT_GE(demo->tc_posts, 1);
    EXPECT_LE(demo->tc_posts, 99);
    for (int i = 0; i < demo->tc_posts; i++) {
        EXPECT_TRUE(demo->tc_c_data[i] == 50.0f || demo->tc_c_data[i] == -0.05f);
        EXPECT_GE(demo->tc_q_data[i], 0.0f);
        EXPECT_GE(demo->tc_t_data[i], 0.0f);
        EXPECT_GE(demo->tc_f_data[i], 0.0f);
        EXPECT_EQ(demo->tc_s_data[i], 0.0f);   // no timing voice without sound
    }
}

// The check path as the binary takes it: run_check loads the file and prints the report.
TEST_F(GameTest, CheckModePrintsTheReportOfTheLoadedReplay)
{
    std::string dir = temp_folder();
    save_climb(dir);
    const std::string out = check_report(dir);
    EXPECT_NE(out.find("<result>match</result>"), std::string::npos) << out;
    EXPECT_EQ(out.rfind("</vkrcheck_results>\n"), out.size() - 20);
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
}

// A replay whose records claim 2^31-1 passes of standing still: the check stops at its bound
// and reports what was reached, instead of playing for hours.
TEST_F(GameTest, CheckRunEndsAtItsPassBound)
{
    std::string dir = temp_folder();
    BotBrain b;
    b.style = BOT_CLIMBER;
    b.rng = 5;
    BotSettings classic;
    bot_play_game(b, classic, 7, 2000);
    Treplay *r = stored_copy(dir);
    ASSERT_NE(r, nullptr);
    ASSERT_GT(r->size, 2);
    r->data[0].key_flags = 0;
    r->data[0].cycle_count = INT32_MAX;
    check(r);
    EXPECT_EQ(game_run.check_passes, CHECK_PASS_LIMIT);
    EXPECT_EQ(get_player()->dead, 0);
    EXPECT_EQ(gameData->floor, 0);
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
}

// Check mode re-simulates without the machine: not one entry of the window, sound or key
// tables, no wait and no tick, no spark; the report all the same.
TEST_F(GameTest, CheckRunTouchesNoWindowSoundKeysOrWait)
{
    std::string dir = temp_folder();
    save_climb(dir);

    static int touched;
    touched = 0;
    window_driver.present_frame = [](BITMAP *, int) { touched++; };
    window_driver.clear_screen = [] { touched++; };
    window_driver.vsync = [] { touched++; };
    window_driver.take_focus_change = [] { touched++; return -1; };
    window_driver.close_requested = [] { touched++; return 0; };
    audio_driver.play_sample = [](const SAMPLE *, int, int, int, int) { touched++; return -1; };
    audio_driver.stop_sample = [](const SAMPLE *) { touched++; };
    audio_driver.voice_stop = [](int) { touched++; };
    audio_driver.voice_position = [](int) { touched++; return 0; };
    audio_driver.adjust_sample = [](const SAMPLE *, int, int, int, int) { touched++; };
    input_driver.poll_controls = [](Tcontrol *) { touched++; };
    input_driver.keypressed = [] { touched++; return 0; };
    input_driver.key_presses = [](int) { touched++; return 0u; };
    clock_driver.restart_tick = [] { touched++; };
    clock_driver.wait_for_tick = [] { touched++; };
    clock_driver.rest = [](int) { touched++; };
    clock_driver.count_logic_step = [] { touched++; };
    reset_particles(stars);
    options.flash = 0;   // sparks would be made outside check mode

    const std::string out = check_report(dir);
    EXPECT_EQ(touched, 0);
    for (const Tparticle &s : stars) EXPECT_EQ(s.intensity, 0);
    EXPECT_GT(g.ps.step_count, 1000);
    EXPECT_NE(out.find("<result>match</result>"), std::string::npos) << out;
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
}
