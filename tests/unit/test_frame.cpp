// The drawn frame, the pause screens and the playback keys, on a stand-in data file whose
// every picture is one flat colour, so a pixel tells which object lies where.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/drivers.h"
#include "platform/drivers.h"
#include "draw/screen.h"
#include "platform/control.h"
#include "characters/custom.h"
#include "data/datafile_ids.h"
#include "platform/directories.h"
#include "shown_log.h"
#include "draw/frame.h"
#include "draw/particle.h"
#include "app/globals.h"
#include "sim/map.h"
#include "records/options.h"
#include "ui/pause.h"
#include "sim/player.h"
#include "sim/rand.h"
#include "sim/state.h"
#include "records/profile.h"
#include "replay/game_run.h"
#include "replay/recorder.h"
#include "replay/replay.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
#include "scripted_platform.h"

namespace {

void clear_keys()
{
    for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
}

int object_colour(int n) { return makecol(n, 128, 64); }

void object_size(int n, int *w, int *h)
{
    *w = 8, *h = 8;
    if (n >= DATA_STRIPE_FIRST && n < DATA_STRIPE_FIRST + DATA_STRIPE_COUNT) *w = 566, *h = 128;
    else if (n == DATA_CLOCK_FACE) *w = 56, *h = 56;
    else if (n == DATA_COMBO_METER) *w = 16, *h = 100;
    else if (n >= DATA_TILES_FIRST && n < DATA_FONT_BIG) *w = 16, *h = 16;
    else if (n == DATA_HURRY_UP) *w = 200, *h = 50;
    else if (n == DATA_TOWER_WALL) *w = 132, *h = 124;
    else if (n >= DATA_SIGN_FIRST && n < DATA_SIGN_FIRST + DATA_SIGN_COUNT) *w = 32, *h = 16;
    else if (n == DATA_REPLAY_PANEL) *w = 140, *h = 40;
}

class FrameTest : public ::testing::Test {
protected:
    std::vector<DATAFILE> objects;
    BITMAP *back = nullptr;
    BITMAP *fake_screen = nullptr;
    BITMAP *old_screen = nullptr;
    BITMAP *old_swap = nullptr;
    DATAFILE *old_data = nullptr;
    Tplayer &player = game.player;
    Tprofile prof{};
    int old_depth = 8;
    int stripe_colour = 0;

    void SetUp() override
    {
        old_depth = get_color_depth();
        set_color_depth(32);
        objects.assign(DATA_OBJECT_COUNT + 1, DATAFILE());
        for (int n = 0; n < DATA_OBJECT_COUNT; n++) {
            DATAFILE &d = objects[n];
            d.type = data_dat_object_type(n);
            if (d.type == DAT_FONT) {
                d.dat = font;
            } else if (d.type == DAT_BITMAP) {
                int w, h;
                object_size(n, &w, &h);
                BITMAP *b = create_bitmap(w, h);
                clear_to_color(b, object_colour(n));
                d.dat = b;
            }
        }
        objects.back().type = DAT_END;
        stripe_colour = object_colour(DATA_STRIPE_FIRST);
        old_data = data;
        data = objects.data();

        back = create_bitmap(640, 480);
        old_swap = swap_screen;
        swap_screen = back;
        fake_screen = create_bitmap(640, 480);
        old_screen = screen;
        screen = fake_screen;

        game = Tgame_state();
        reset_player(&player);
        player.x = 320;
        player.y = 900; // off the picture
        profile = nullptr;
        reset_map(&game.map);
        for (auto &r : game.map.room) r.empty = 1, r.sign = 0;
        game.map.offset = 0;
        reset_frame_backdrop();
        game.hurry_y = 480;
        game.reward_time = 0;
        reset_particles(stars);
        recorder = Trecorder();
        recorder.recording = 1;
        demo = nullptr;
        use_null_platform();
        read_scripted_keys_and_close();
            closeButtonClicked = 0;
        game_run = Tgame_run();
        clear_keys();
        init_control(&ctrl);
        options.flash = 0;
        set_check_mode(0);
    }

    void TearDown() override
    {
        clear_keys();
        closeButtonClicked = 0;
        destroy_replay(demo);
        demo = nullptr;
        screen = old_screen;
        swap_screen = old_swap;
        destroy_bitmap(back);
        destroy_bitmap(fake_screen);
        for (int n = 0; n < DATA_OBJECT_COUNT; n++)
            if (objects[n].type == DAT_BITMAP) destroy_bitmap((BITMAP *)objects[n].dat);
        data = old_data;
        game = Tgame_state();
        profile = nullptr;
        recorder = Trecorder();
        game_run = Tgame_run();
        set_color_depth(old_depth);
    }

    int pixel(int x, int y) { return getpixel(back, x, y); }
    // The kind of the background stripe drawn over row y at the picture's middle.
    int stripe_at(int y) { return getr(pixel(320, y)) - DATA_STRIPE_FIRST; }
    std::string last_line()
    {
        char s[256];
        copy_last_log(s, sizeof s);
        return s;
    }
};

// Row k from the top of the picture (k 0 is room entry 31).
Tfloor &row_from_top(int k) { return game.map.room[MAP_ROWS - 1 - k]; }

TEST_F(FrameTest, FloorTilesAndSignsSitAtTheirPlaces)
{
    struct Case {
        int start, end, level, tiles, start_floor;
        int left_obj, mid_obj, right_obj, right_x;
        int recording = 1;
    } cases[] = {
        {10, 14, 6, 0, 0, 17, 18, 19, 16 * 14},
        {12, 12, 6, 1, 0, 20, -1, 22, 16 * 13},       // one tile: no middle, right end beside
        {10, 13, 5001, 10, 0, 47, 48, 49, 16 * 13},   // from floor 1000 on: beyond the cap
        {10, 13, 6, 2, 3, 17 + 15, 18 + 15, 19 + 15, 16 * 13}, // the start floor's set
        {10, 13, 6, 2, 3, 17 + 6, 18 + 6, 19 + 6, 16 * 13, 0}, // a playback: the first set
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left_obj);
        for (auto &r : game.map.room) r.empty = 1, r.sign = 0;
        recorder.recording = c.recording;
        prof.start_floor = c.start_floor;
        profile = &prof;
        Tfloor &r = row_from_top(20); // base line -32 + 320
        r = Tfloor{0, c.start, c.end, c.level, 0, c.tiles};
        draw_frame(back);
        const int y = 288 - 6;
        EXPECT_EQ(pixel(16 * c.start - 5, y), object_colour(c.left_obj));
        EXPECT_EQ(pixel(16 * c.start - 6, y), stripe_colour);
        if (c.mid_obj >= 0) {
            EXPECT_EQ(pixel(16 * (c.start + 1) + 11, y + 15), object_colour(c.mid_obj));
        }
        EXPECT_EQ(pixel(c.right_x, y), object_colour(c.right_obj));
        EXPECT_EQ(pixel(c.right_x + 15, y), object_colour(c.right_obj));
        EXPECT_EQ(pixel(c.right_x + 16, y), stripe_colour);
        EXPECT_EQ(pixel(16 * c.start - 5, y - 1), stripe_colour);
    }

    // A sign in the middle of its floor, ten pixels below the base line; the stripes move at
    // half the floors' speed, the floors follow the offset modulo 16.
    profile = nullptr;
    for (auto &r : game.map.room) r.empty = 1, r.sign = 0;
    game.map.offset = 16 * 5 + 7; // below 256: no new stripe
    Tfloor &s = row_from_top(20);
    s = Tfloor{0, 10, 15, 5000, 990, 9}; // sign 101 + 9, plus one from floor 1000 on
    draw_frame(back);
    const int ys = 288 + 7 + 10, xs = 16 * ((15 - 10) / 2 + 10);
    EXPECT_EQ(pixel(xs + 31, ys), object_colour(111));
    EXPECT_EQ(pixel(xs + 32, ys + 1), stripe_colour);
    EXPECT_EQ(pixel(16 * 10 - 5, 288 + 7 - 6), object_colour(17 + 27 + 3));
}

TEST_F(FrameTest, ParticlesAreDrawnAtTheNearestPixel)
{
    stars[5].intensity = 10;
    stars[5].color = 3;
    stars[5].x = 200 * 65536 + 32768; // a half rounds upward
    stars[5].y = 300 * 65536 + 32767;
    draw_frame(back);
    EXPECT_EQ(pixel(201, 300), object_colour(DATA_PARTICLE_FIRST + 3));
    EXPECT_EQ(pixel(200, 300), stripe_colour);
    EXPECT_EQ(pixel(201, 299), stripe_colour);
}

TEST_F(FrameTest, HurrySignHidesWithoutEyeCandyAndWallsCoverTheEdges)
{
    game.hurry_y = 200;
    draw_frame(back);
    EXPECT_EQ(pixel(320, 200), object_colour(DATA_HURRY_UP));
    EXPECT_EQ(pixel(220, 200), object_colour(DATA_HURRY_UP));
    EXPECT_EQ(pixel(219, 200), stripe_colour);
    EXPECT_EQ(pixel(600, 240), object_colour(DATA_TOWER_WALL));
    EXPECT_EQ(pixel(70, 240), object_colour(DATA_TOWER_WALL));
    options.flash = 2;
    draw_frame(back);
    EXPECT_EQ(pixel(320, 200), stripe_colour);
}

TEST_F(FrameTest, StripesFollowTheOffsetOnceForEvery256Pixels)
{
    // The stripes drawn at offset, newest first; the newest shows only while the offset is
    // off a multiple of 256 (then its last rows are at the top).
    auto shown = [&](int offset) {
        game.map.offset = offset;
        draw_frame(back);
        const int shift = offset % 256 / 2;
        std::vector<int> kinds;
        for (int i = shift > 0 ? -1 : 0; i <= 3; i++)
            kinds.push_back(stripe_at(std::max(0, 128 * i + shift)));
        return kinds;
    };
    auto tail = [](const std::vector<int> &v, int n) { return std::vector<int>(v.end() - n, v.end()); };
    auto head = [](const std::vector<int> &v, int n) { return std::vector<int>(v.begin(), v.begin() + n); };

    // Three steps within one drawn frame (fast forward).
    new_srand(12345);
    const std::vector<int> three = shown(256 * 3 + 10);
    ASSERT_EQ(three.size(), 5u);
    for (int k : three) EXPECT_TRUE(k == 0 || k == 1) << k;
    ASSERT_NE(std::count(three.begin(), three.begin() + 3, 1), 0); // the seed makes new stripes
    const double after_three = seed;
    EXPECT_EQ(shown(256 * 3 + 10), three); // no new step, no change
    EXPECT_EQ(seed, after_three);

    // One more step at the next multiple of 256: everything moves down by one stripe.
    const std::vector<int> four = shown(256 * 4);
    EXPECT_EQ(four, head(three, 4));
    const double after_four = seed;
    EXPECT_NE(after_four, after_three);
    EXPECT_EQ(shown(256 * 4), four);
    EXPECT_EQ(seed, after_four);

    // The same three steps one frame each make the same stripes from as many draws.
    reset_frame_backdrop();
    new_srand(12345);
    const double seeded = seed;
    std::vector<int> prev = shown(10);
    EXPECT_EQ(seed, seeded);
    for (int step = 1; step <= 3; step++) {
        SCOPED_TRACE(step);
        const std::vector<int> now = shown(256 * step + 10);
        EXPECT_EQ(tail(now, 4), head(prev, 4));
        prev = now;
    }
    EXPECT_EQ(prev, three);
    EXPECT_EQ(seed, after_three);

    EXPECT_EQ(stripe_kinds_for_level(200), 2);
    EXPECT_EQ(stripe_kinds_for_level(201), 3);
    EXPECT_EQ(stripe_kinds_for_level(600), 4);
    EXPECT_EQ(stripe_kinds_for_level(601), 5);
}

TEST(FrameChoice, PlayerSpriteByState)
{
    int w[15], h[15];
    for (int i = 0; i < 15; i++) w[i] = 30 + i, h[i] = 40 + i;
    struct Case {
        const char *what;
        int status;
        double sx, sy;
        int edge, rotate, offset, logic;
        double y;
        int frame, mirrored, rotated, x, top;
    } cases[] = {
        {"standing, sx 0 faces left", 0, 0.0, 0, 0, 0, 0, 20, 300, 0, 1, 0, 200 - 15, 261},
        {"new game faces right", 0, 0.001, 0, 0, 0, 0, 20, 300, 0, 0, 0, 200 - 15, 261},
        {"idle at the start of a second", 0, 0.0, 0, 0, 0, 0, 5, 300, 9, 1, 0, 200 - 19, 261},
        {"idle in the middle", 0, 0.01, 0, 0, 0, 0, 30, 300, 10, 0, 0, 200 - 20, 261},
        {"low on a scrolling screen", 0, 0.0, 0, 0, 0, 201, 30, 400.5, 11, 1, 0, 200 - 20, 361},
        {"edge 1 never mirrored", 0, -0.01, 0, 1, 0, 0, 8, 300, 13, 0, 0, 189, 261},
        {"edge 2 mirrored", 0, 0.01, 0, 2, 0, 0, 7, 300, 14, 1, 0, 200 - 44 + 11, 261},
        {"standing never rotated", 0, 0.0, 0, 0, 1, 0, 20, 300, 0, 1, 0, 200 - 15, 261},
        {"walking slowly", 0, 0.1, 0, 0, 0, 0, 20, 300, 1, 0, 0, 200 - 15, 261},
        {"rising fast", 1, -1.0, -5.0, 0, 0, 0, 20, 300, 5, 1, 0, 200 - 17, 261},
        {"falling fast", 2, 1.0, 5.0, 0, 0, 0, 20, 300, 7, 0, 0, 200 - 18, 261},
        {"in the air, no sideways speed", 3, 0.005, 5.0, 0, 0, 0, 20, 300, 8, 0, 0, 200 - 19, 261},
        {"somersault", 1, 2.0, -30.0, 0, 1, 0, 20, 300, 12, 0, 1, 200 - 21, 300 - 8 - 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tplayer p{};
        p.x = 200.7;
        p.y = c.y;
        p.status = c.status;
        p.sx = c.sx;
        p.sy = c.sy;
        p.edge = c.edge;
        p.rotate = c.rotate;
        p.frame = 2;
        const Tsprite_choice s = choose_player_sprite(&p, c.offset, c.logic, w, h);
        EXPECT_EQ(s.frame, c.frame);
        EXPECT_EQ(s.mirrored, c.mirrored);
        EXPECT_EQ(s.rotated, c.rotated);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.top);
    }

    // The walk cycle shows 1 + frame and starts over past its fourth step.
    Tplayer p{};
    p.x = 100, p.y = 100, p.sx = 0.5;
    p.frame = 3;
    EXPECT_EQ(choose_player_sprite(&p, 0, 0, w, h).frame, 4);
    p.frame = 4;
    EXPECT_EQ(choose_player_sprite(&p, 0, 0, w, h).frame, 1);
    EXPECT_EQ(p.frame, 0);
}

TEST(FrameChoice, ClockAngleAndProgressBar)
{
    EXPECT_EQ(clock_hand_angle(0), 0);
    EXPECT_EQ(clock_hand_angle(1500), 0);
    EXPECT_EQ(clock_hand_angle(750), ftofix(750 * 0.1706666));
    EXPECT_LT(clock_hand_angle(-750), 0);

    EXPECT_EQ(replay_progress_length(0, 0), 116); // no records: shown as played out, no division
    EXPECT_EQ(replay_progress_length(5, 10), 58);
    EXPECT_EQ(replay_progress_length(10, 10), 116);
    EXPECT_EQ(replay_progress_length(500, 10), 116);
    EXPECT_EQ(replay_progress_length(0, 10), 0);
}

TEST_F(FrameTest, ReplayPanelTitleScrollsOnlyWithAComment)
{
    recorder.recording = 0;
    demo = create_replay(0); // a replay of 0 records draws without dividing by zero
    ASSERT_TRUE(demo);
    recorder.rec_pos = 0;
    BITMAP *panel = (BITMAP *)data[DATA_REPLAY_PANEL].dat;
    const int px = 635 - panel->w, py = 475 - panel->h;
    // The title's right end in each of n drawn frames: its rightmost light pixel, -1 when
    // none shows.
    auto title_ends = [&](int n) {
        const int light = makecol(200, 200, 210);
        std::vector<int> ends;
        for (int i = 0; i < n; i++) {
            draw_frame(back);
            int end = -1;
            for (int x = 623; x >= px + 10 && end < 0; x--)
                for (int y = py + 14; y < py + 22; y++)
                    if (pixel(x, y) == light) end = x;
            ends.push_back(end);
        }
        return ends;
    };

    const std::vector<int> plain = title_ends(300);
    ASSERT_NE(plain[0], -1);
    for (int e : plain) EXPECT_EQ(e, plain[0]);
    EXPECT_EQ(pixel(px + 10 + 116, py + 29), makecol(50, 200, 50));

    // A comment short enough that the whole title shows before it scrolls. The title waits
    // 100 frames, then moves one pixel every second frame; it wraps once half the count passes
    // the title's width, 250 counts before its start.
    std::strcpy(demo->comment, "x");
    const int whole = text_length(font, "Gorvin - x");
    const int wrap = 101 + 2 * whole + 1; // the frame whose count wraps; 1 is the first with the comment
    const std::vector<int> ends = title_ends(wrap + 260);
    auto end_at = [&](int frame) { return ends[frame - 1]; };
    const int start = end_at(1);
    ASSERT_NE(start, -1);
    for (int f = 1; f <= 102; f++) EXPECT_EQ(end_at(f), start) << f;
    EXPECT_EQ(end_at(103), start - 1);
    EXPECT_EQ(end_at(104), start - 1);
    EXPECT_EQ(end_at(105), start - 2);
    EXPECT_EQ(end_at(101 + 2 * 60), start - 60);
    EXPECT_EQ(end_at(101 + 2 * 60 + 1), start - 60);
    EXPECT_EQ(end_at(wrap), -1); // scrolled out
    EXPECT_EQ(end_at(wrap + 1), -1); // wrapped: beyond the panel's right side
    EXPECT_EQ(end_at(wrap + 249), start + 1);
    for (int f = wrap + 250; f <= wrap + 252; f++) EXPECT_EQ(end_at(f), start) << f;
    EXPECT_EQ(end_at(wrap + 253), start - 1);
}

TEST_F(FrameTest, ShakingFrameMovesUp)
{
    for (int y = 0; y < 480; y++) hline(back, 0, y, 639, makecol(y % 256, 0, 0));
    install_real_window();
    window_driver.present_frame(back, 5);
    use_null_window();
    EXPECT_EQ(getpixel(fake_screen, 10, 0), makecol(5, 0, 0));
    EXPECT_EQ(getpixel(fake_screen, 10, 474), makecol(479 % 256, 0, 0));
    EXPECT_EQ(getpixel(fake_screen, 10, 479), makecol(479 % 256, 0, 0)); // the bottom rows keep theirs
}

TEST_F(FrameTest, PausePatternBlackensEvenRowsAndColumns)
{
    clear_to_color(back, makecol(200, 100, 50));
    darken_grid(back);
    const int keep = makecol(200, 100, 50), black = makecol(0, 0, 0);
    for (int y : {0, 1, 2, 3, 478, 479})
        for (int x : {0, 1, 2, 3, 638, 639}) {
            SCOPED_TRACE(x * 1000 + y);
            EXPECT_EQ(pixel(x, y), (x % 2 && y % 2) ? keep : black);
        }
}

TEST(PlaybackKeys, FastFastForwardTarget)
{
    // a replay ending at floor 250
    EXPECT_EQ(fast_fast_forward_target(0, 250), 100);
    EXPECT_EQ(fast_fast_forward_target(150, 250), 200);
    EXPECT_EQ(fast_fast_forward_target(235, 250), 240);
    EXPECT_EQ(fast_fast_forward_target(240, 250), -1);
    EXPECT_EQ(fast_fast_forward_target(0, 5), -1);
}

TEST_F(FrameTest, PlaybackKeysSteerTheSpeedAndTheEnd)
{
    demo = create_replay(10);
    demo->floor = 250;
    recorder.recording = 0;
    Tgame_run s{};
    s.playing = 1;
    s.next_floor = -1;

    key[KEY_RIGHT] = 1;
    playback_keys(&s);
    playback_keys(&s);
    EXPECT_EQ(s.fast_forward, 2);
    key[KEY_RIGHT] = 0;
    playback_keys(&s);
    EXPECT_EQ(s.fast_forward, 0); // released: normal speed at the next pass

    player.level = 10;
    key[KEY_UP] = 1;
    playback_keys(&s);
    EXPECT_EQ(s.fast_fast_forward, 1);
    EXPECT_EQ(s.next_floor, 100);
    key[KEY_UP] = 0;
    player.level = 99;
    playback_keys(&s);
    EXPECT_EQ(s.fast_fast_forward, 1); // goes on by itself below the target
    player.level = 100;
    playback_keys(&s);
    EXPECT_EQ(s.fast_fast_forward, 0);
    EXPECT_EQ(s.next_floor, -1);

    player.level = 241;
    key[KEY_UP] = 1;
    playback_keys(&s);
    EXPECT_EQ(s.fast_fast_forward, 0); // within 10 floors of the end
    key[KEY_UP] = 0;
    EXPECT_TRUE(s.playing);

    // Escape leaves, and its press is spent: the call returns once Escape is up, so the
    // screen after the replay cannot read the same press.
    key[KEY_ESC] = 1;
    std::atomic<int> released{0};
    std::thread releaser([&released] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = 1;
        key[KEY_ESC] = 0;
    });
    playback_keys(&s);
    EXPECT_EQ(released.load(), 1);
    releaser.join();
    EXPECT_EQ(s.quit, 1);
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(last_line(), "  quit from replay");

    s = Tgame_run{};
    s.playing = 1;
    player.dead = 1;
    key[KEY_UP] = 1;
    playback_keys(&s);
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(s.quit, 0);
    EXPECT_EQ(s.fast_fast_forward, 0);
    EXPECT_EQ(last_line(), "  replay ended after death");
}

TEST_F(FrameTest, ReplayPauseEndsBothFastForwardsAndGivesWayToTheCloseButton)
{
    demo = create_replay(10);
    recorder.recording = 0;
    Tgame_run s{};
    s.playing = 1;
    s.fast_forward = 3;
    s.fast_fast_forward = 2;
    key[KEY_SPACE] = 1;
    closeButtonClicked = 1; // the waits end at once instead of hanging
    playback_keys(&s);
    EXPECT_EQ(s.fast_fast_forward, 0);
    EXPECT_EQ(s.fast_forward, 0);
    EXPECT_EQ(last_line(), "  replay unpaused");
}

TEST_F(FrameTest, OnlyTheEscapeScreenQuitsAndEscapeAfterDeathEnds)
{
    prof.games_quit = 4;
    profile = &prof;
    Tgame_run s{};
    s.playing = 1;
    s.startTime = clock_driver.monotonic_seconds();
    closeButtonClicked = 1;
    key[KEY_ESC] = 1;
    clear_to_color(back, makecol(9, 9, 9));

    // Escape on the pause-key screen only resumes.
    pause_key_screen(&s);
    EXPECT_EQ(s.quit, 0);
    EXPECT_TRUE(s.playing);
    EXPECT_EQ(prof.games_quit, 4);
    EXPECT_EQ(last_line(), "  game unpaused");
    EXPECT_EQ(getpixel(fake_screen, 0, 1), makecol(0, 0, 0)); // the darkened picture is shown
    EXPECT_EQ(getpixel(fake_screen, 1, 1), makecol(9, 9, 9));

    // Escape held when the Escape screen ends: the game is left and counted as quit.
    recording_keys(&s, pass_keys(&ctrl));
    EXPECT_EQ(s.quit, 1);
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(prof.games_quit, 5);
    EXPECT_GE(s.endTime, s.startTime);

    // Escape after death ends the game at once, as finished.
    s = Tgame_run{};
    s.playing = 1;
    player.dead = 5;
    recording_keys(&s, pass_keys(&ctrl));
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(s.quit, 0);
    EXPECT_EQ(prof.games_quit, 5);
    EXPECT_EQ(last_line(), "  player quit after dying");
}

// Both pause screens log they are open once their picture is on the screen.
TEST_F(FrameTest, PauseScreensAreLoggedOnceShown)
{
    ui_test::Tshown_log lines;
    ui_test::shown_log = &lines;
    window_driver.present_frame = ui_test::present_marking;
    closeButtonClicked = 1;   // every wait ends at once
    for (const bool escape : {true, false}) {
        const std::string line = escape ? "  game paused with esc" : "  game paused with pause key";
        clear_to_color(back, makecol(9, 9, 9));
        clear_to_color(fake_screen, makecol(9, 9, 9));
        Tgame_run s{};
        s.playing = 1;
        lines.begin();
        const uint64_t before = lines.last;
        if (escape) escape_pause_screen(&s, pass_keys(&ctrl));
        else pause_key_screen(&s);
        lines.mark();
        ASSERT_TRUE(lines.logged(line)) << line;
        EXPECT_NE(lines.frame_of(line), before) << line;
        EXPECT_EQ(lines.frame_of(line), lines.last) << line;
    }
    ui_test::shown_log = nullptr;
}

// The Escape screen's keys, step by step. Wait steps are counted at the clock's rest;
// the input table counts Escape's fresh presses and holds the key buffer; a change may
// come inside the screen's blit, while its picture is shown.
enum Tkey_change { ESC_DOWN, ESC_UP, ESC_TAP, SPACE_TAP, PAUSE_DOWN, PAUSE_UP };
struct Key_change {
    int step; // -1: inside the blit
    Tkey_change change;
};
std::vector<Key_change> pause_script;
std::vector<int> pause_buffer;
unsigned pause_escapes;
bool pause_held;   // the pause key, which the controls read as the pause action
int pause_step;
GFX_VTABLE shown_vtable;
void (*shown_acquire)(BITMAP *);

void apply_changes(int step)
{
    for (const Key_change &c : pause_script) {
        if (c.step != step) continue;
        if (c.change == ESC_DOWN || c.change == ESC_TAP) {
            pause_escapes++;
            pause_buffer.push_back(KEY_ESC << 8 | 27);
        }
        if (c.change == ESC_DOWN) key[KEY_ESC] = 1;
        if (c.change == ESC_UP) key[KEY_ESC] = 0;
        if (c.change == SPACE_TAP) pause_buffer.push_back(KEY_SPACE << 8 | ' ');
        if (c.change == PAUSE_DOWN) {
            pause_held = true;
            pause_buffer.push_back(KEY_P << 8 | 'p');
        }
        if (c.change == PAUSE_UP) pause_held = false;
    }
}

void pause_rest(int)
{
    ++pause_step;
    apply_changes(pause_step);
    if (pause_step >= 200) closeButtonClicked = 1; // nothing ended the screen
}

void press_while_shown(BITMAP *b)
{
    apply_changes(-1);
    if (shown_acquire) shown_acquire(b);
}

// Escape's presses and the key buffer of the pause screens come from the script.
void script_pause_keys()
{
    input_driver.key_presses = [](int k) { return k == KEY_ESC ? pause_escapes : 0u; };
    input_driver.keypressed = [] { return pause_buffer.empty() ? 0 : 1; };
    input_driver.readkey = [] {
        if (pause_buffer.empty()) return 0;
        const int k = pause_buffer.front();
        pause_buffer.erase(pause_buffer.begin());
        return k;
    };
    input_driver.clear_keybuf = [] { pause_buffer.clear(); };
}

TEST_F(FrameTest, EscapeScreenQuitsOnEveryFreshPressOfEscape)
{
    script_pause_keys();
    clock_driver.rest = pause_rest;
    shown_vtable = *fake_screen->vtable;
    shown_acquire = shown_vtable.acquire;
    shown_vtable.acquire = press_while_shown;
    GFX_VTABLE *const own_vtable = fake_screen->vtable;
    fake_screen->vtable = &shown_vtable;

    // Escape went down before the pass's reading (one press counted); the changes follow.
    struct Case {
        const char *what;
        bool let_go_before_blit;
        std::vector<Key_change> changes;
        bool quit;
        int returned_by; // the step by which the screen is left
    } cases[] = {
        {"let go, pressed again while the screen is shown", true, {{-1, ESC_DOWN}, {5, ESC_UP}}, true, 5},
        {"let go, tapped while the screen is shown", true, {{-1, ESC_TAP}}, true, 0},
        {"held, let go, pressed again", false, {{3, ESC_UP}, {6, ESC_DOWN}, {9, ESC_UP}}, true, 9},
        {"held, let go, tapped between two readings", false, {{3, ESC_UP}, {6, ESC_TAP}}, true, 6},
        {"held long: the library's repeats are no press", false, {{100, ESC_UP}}, false, 200},
        {"held, let go, nothing more", false, {{3, ESC_UP}}, false, 200},
        {"held, let go, Space resumes", false, {{3, ESC_UP}, {6, SPACE_TAP}}, false, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pause_script = c.changes;
        pause_buffer.clear();
        pause_step = 0;
        closeButtonClicked = 0;
        key[KEY_ESC] = 1;
        pause_escapes = 1;
        const Tpass_keys opening = pass_keys(&ctrl);
        if (c.let_go_before_blit) key[KEY_ESC] = 0;
        Tgame_run s{};
        s.playing = 1;
        escape_pause_screen(&s, opening);
        EXPECT_EQ(s.quit, c.quit ? 1 : 0);
        EXPECT_EQ(s.playing, c.quit ? 0 : 1);
        EXPECT_LE(pause_step, c.returned_by);
        EXPECT_EQ(last_line(), "  game unpaused");
    }
    fake_screen->vtable = own_vtable;
    pause_script.clear();
    use_null_platform();
}

// The pause key on the Escape screen resumes once: the screen waits for its release, or
// the pass after it would open the pause screen on the same press.
TEST_F(FrameTest, EscapeScreenLeftByThePauseKeyWaitsForItsRelease)
{
    script_pause_keys();
    input_driver.poll_controls = [](Tcontrol *c) { c->flags = pause_held ? CTRL_PAUSE : 0; };
    clock_driver.rest = pause_rest;
    Tplayer &player = *get_player();
    player.dead = 0;

    struct Case {
        const char *what;
        std::vector<Key_change> changes;
        int released; // the step the pause key goes up
    } cases[] = {
        {"held a while", {{3, ESC_UP}, {6, PAUSE_DOWN}, {40, PAUSE_UP}}, 40},
        {"a short tap", {{3, ESC_UP}, {6, PAUSE_DOWN}, {8, PAUSE_UP}}, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pause_script = c.changes;
        pause_buffer.clear();
        pause_held = false;
        pause_step = 0;
        closeButtonClicked = 0;
        key[KEY_ESC] = 1;
        pause_escapes = 1;
        Tgame_run s{};
        s.playing = 1;
        recording_keys(&s, pass_keys(&ctrl));
        EXPECT_EQ(s.quit, 0);
        EXPECT_EQ(s.playing, 1);
        EXPECT_EQ(pause_step, c.released) << "the screen did not wait for the pause key's release";
        EXPECT_EQ(last_line(), "  game unpaused");
        // the next pass reads no pause: no pause screen follows
        input_driver.poll_controls(&ctrl);
        const int before = pause_step;
        recording_keys(&s, pass_keys(&ctrl));
        EXPECT_EQ(pause_step, before);
        EXPECT_EQ(last_line(), "  game unpaused");
    }
    pause_script.clear();
    pause_held = false;
    use_null_platform();
}

} // namespace

// The somersault at the screen's left or top edge: drawn as the library draws it further in,
// without its undefined shift of a negative position.
TEST(FrameRotation, NegativePositionsDrawAsTheLibraryDoesFurtherIn)
{
    BITMAP *sprite = create_bitmap_ex(32, 20, 12);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 20; x++)
            putpixel(sprite, x, y, makecol32(10 * x, 20 * y, x == y ? 255 : 0));
    BITMAP *edge = create_bitmap_ex(32, 100, 100), *inside = create_bitmap_ex(32, 100, 100);
    for (int angle : {0, 37, 64, 200}) {
        for (int at : {-7, -19, 3}) {
            SCOPED_TRACE(angle * 1000 + at);
            clear_bitmap(edge);
            clear_bitmap(inside);
            rotate_sprite_at(edge, sprite, at, at - 2, angle << 16);
            rotate_sprite(inside, sprite, at + 30, at + 28, angle << 16);
            int differing = 0;
            for (int y = 0; y < 60; y++)
                for (int x = 0; x < 60; x++)
                    differing += getpixel(edge, x, y) != getpixel(inside, x + 30, y + 30);
            EXPECT_EQ(differing, 0);
        }
    }
    destroy_bitmap(sprite);
    destroy_bitmap(edge);
    destroy_bitmap(inside);
}
