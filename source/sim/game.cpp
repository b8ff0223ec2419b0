// One game: its set-up and the passes of play in their fixed order.
// Recording, playback and the check mode all run through these same passes.
#include "sim/game.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/calls.h"
#include "app/globals.h"
#include "characters/character_sounds.h"
#include "records/options.h"
#include "records/profile.h"
#include "replay/game_data.h"
#include "replay/replay.h"
#include "sim/collision.h"
#include "sim/controls.h"
#include "sim/map.h"
#include "sim/particle.h"
#include "sim/play_steps.h"
#include "sim/player.h"

// Selects run_collision's variant; new_game resets it to 2, the vector collision.
int collision_type = 2;
int rec_seed = 0;
int scroll_count = 0;
int scroll_delay = 100;
int bg_stripe_ids[5] = {0, 0, 0, 0, 0};
int last_stripe_y = 0;
Tgame_data *gameData = nullptr;
int new_personal_best[15];
int checkMusicVoiceID = -1;
int uberChecksum = 0;
int someCounter = 0;
Tplay_state ps;
int fast_forward = 0;
int fast_fast_forward = 0;

// Set only when new_game loaded a character, so end_game releases only what was loaded.
static int character_loaded = 0;

// ---- the platform calls, null answered neutrally --------------------------------

void sim_log(const char *format, ...)
{
    // Without a log callback nothing is formatted; longer lines are cut to 511 characters.
    if (!platform_calls.log_line) return;
    char line[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    platform_calls.log_line(line);
}

time_t sim_time() { return platform_calls.time_now ? platform_calls.time_now() : 0; }
static clock_t cpu_clock() { return platform_calls.cpu_clock ? platform_calls.cpu_clock() : 0; }
static uint32_t performance_counter()
{
    return platform_calls.performance_counter ? platform_calls.performance_counter() : 0;
}
static int close_requested() { return platform_calls.close_requested ? platform_calls.close_requested() : 0; }

// The standard settings are 1, 1, 5, 1 and 1 for shrink, size, start speed, increase and gravity.
// Any other combination is custom, but null is not.
int is_custom_replay(const Treplay *r)
{
    if (!r) return 0;
    return !(r->floor_shrink == 1 && r->floor_size == 1 && r->start_speed == 5 &&
             r->speed_increase == 1 && r->gravity == 1);
}

static void start_timing_voice()
{
    if (bg_beat && platform_calls.start_timing_voice)
        checkMusicVoiceID = platform_calls.start_timing_voice();
}

static void stop_timing_voice()
{
    if (checkMusicVoiceID >= 0 && platform_calls.voice_stop)
        platform_calls.voice_stop(checkMusicVoiceID);
    checkMusicVoiceID = -1;
}

static void stop_game_music()
{
    if (platform_calls.stop_game_music) platform_calls.stop_game_music();
}

void stop_game_sounds()
{
    stop_game_music();
    stop_timing_voice();
}

int check_passes = 0;

// Answers 1 when the game is ready, and 0 when the game record, the replay or the character cannot
// be made.
int new_game()
{
    sim_log(" init new game");
    collision_type = 2;
    // new_rand is seeded from the standard generator before that generator is reseeded for the
    // tower below.
    new_srand((double)(game_rand() % 102392));
    rec_pos = 0;
    rec_closed = 0;
    rec_passes_without_keys = 0;
    check_passes = 0;
    for (int i = 0; i < 5; i++) bg_stripe_ids[i] = 0;
    last_stripe_y = 0;

    jumpSequence = {0, 0, 0};
    gdLastJumpDiff = 0;
    gdComboStart = 0;

    // The previous game's record is freed before a new one is made.
    destroy_game_data(gameData);
    gameData = create_game_data();
    if (!gameData) {
        sim_log(" *** failed to create the game record");
        return 0;
    }
    gameData->replay = demo;

    // Playback takes rejump, the seed and the settings from the loaded replay; recording fills
    // them into a new one.
    if (demo) {
        sim_log(" preparing to show replay");
        recording = 0;
        rejump = demo->rejump;
        rec_seed = demo->random_seed;
        is_playing_custom_game = is_custom_replay(demo);
        scroll_count = 0;
        scroll_delay = 100;
    } else {
        sim_log(" setting up for replay recording");
        recording = 1;
        demo = create_replay(RECORD_CAPACITY);
        if (!demo) {
            sim_log(" *** failed to create the replay");
            return 0;
        }
        gameData->replay = demo;
        if (profile) {
            // strncpy leaves no terminator on a long handle, so the last byte is set.
            strncpy(demo->name, profile->handle, sizeof demo->name - 1);
            demo->name[sizeof demo->name - 1] = 0;
        }
        if (is_playing_custom_game) {
            demo->floor_shrink = options.floor_shrink;
            demo->floor_size = options.floor_size;
            demo->start_speed = options.start_speed;
            demo->speed_increase = options.speed_increase;
            demo->gravity = options.gravity;
        } else {
            demo->floor_shrink = 1;
            demo->floor_size = 1;
            demo->start_speed = 5;
            demo->speed_increase = 1;
            demo->gravity = 1;
        }
        rejump = options.jump_hold;
        // Without a seed source, the clock seeds the generator that draws the recorded seed.
        game_srand(platform_calls.seed_source ? platform_calls.seed_source() : (unsigned)sim_time());
        rec_seed = game_rand();
        demo->random_seed = rec_seed;
    }

    for (int i = 0; i < 15; i++) new_personal_best[i] = 0;

    // from here on the standard generator belongs to the tower alone
    game_srand((unsigned)rec_seed);

    sim_log(" creating map layout");
    reset_map(&map);
    // Thirty floors are built right after the reseed, from the standard generator.
    for (int i = 0; i < 30; i++) add_floor(&map);

    Tplayer *p = get_player();
    reset_player(p);
    p->x = 200.0;
    p->y = 431.0;
    p->status = 0;
    p->sx = 0.001;

    reward_time = 0;
    hurry_y = 480;

    // The check mode needs neither particles nor a character.
    if (vkrcheck) return 1;

    reset_particles(stars);

    // tools that run without characters (the headless player) play without one
    if (platform_calls.load_character) {
        // A failed character load fails the game; character_loaded marks that end_game must
        // release it.
        if (!platform_calls.load_character()) return 0;
        character_loaded = 1;
    }

    if (got_joystick) get_controls()->use_joy = 1;
    return 1;
}

int end_game()
{
    sim_log(" freeing custom data");
    // Answers 0 without a release call when new_game loaded no character.
    if (!character_loaded) return 0;
    character_loaded = 0;
    return platform_calls.release_character ? platform_calls.release_character() : 0;
}

// Realigns the step count to the timing voice and restarts every clock, as after a screenshot.
void restart_timing_count()
{
    if (checkMusicVoiceID >= 0 && platform_calls.voice_position)
        ps.musicCounter = (int)((long long)platform_calls.voice_position(checkMusicVoiceID) * 50 / 44000);
    ps.totMusics = 0;
    ps.accMusics = 0;
    ps.clockTimeStart = cpu_clock();
    ps.qpc_start = performance_counter();
    ps.timeTimeStart = sim_time();
    ps.time_cheat_count = 0;
}

typedef long double ext;

// The game measured against the sound clock, every pass the timing voice runs.
static void measure_against_sound()
{
    if (checkMusicVoiceID < 0 || !platform_calls.voice_position) return;
    int vgp = platform_calls.voice_position(checkMusicVoiceID);
    // A position that went back restarts the step count.
    if (vgp < ps.lastMusicPos) ps.musicCounter = 0;
    float a = (float)((ext)vgp / 44000);
    // The ratio of game time to sound time is added only after 0.01 s of sound, so a tiny divisor
    // never inflates the mean.
    if (a > 0.01f) {
        float b = (float)((ext)ps.musicCounter / 50);
        ps.accMusics = (float)((ext)ps.accMusics + (ext)b / a);
        ps.totMusics++;
    }
    ps.lastMusicPos = vgp;
}

// One timing sample into the replay: only reported, never used by the game.
static void take_timing_sample(Treplay *r, const Tplayer *p)
{
    clock_t c = cpu_clock();
    int32_t f = (int32_t)platform_calls.performance_frequency;
    int32_t dq = (int32_t)(performance_counter() - ps.qpc_start);
    time_t t = sim_time();
    int i = r->tc_posts;
    // A bad slot index writes the last slot.
    if (i < 0 || i >= REPLAY_TC_SLOTS) i = REPLAY_TC_SLOTS - 1;
    // The CPU clock only records whether it moved: 50 if it ticked at all, else -0.05.
    r->tc_c_data[i] = c - ps.clockTimeStart >= 1 ? 50.0f : -0.05f;
    // Each series reads 50 when the 1000 steps between samples took 20 seconds: a performance
    // count of 20 times the frequency gives 50.
    r->tc_q_data[i] = (float)((ext)50 * dq / f / 20);
    r->tc_t_data[i] = (float)((ext)50 * (ext)(t - ps.timeTimeStart) / 20);
    if (ps.totMusics != 0) r->tc_s_data[i] = (float)((ext)50 * ps.accMusics / ps.totMusics);
    r->tc_f_data[i] = (float)p->level;
    // The count stops at 99, so later samples keep overwriting the last slot.
    r->tc_posts = r->tc_posts > 97 ? 99 : r->tc_posts + 1;
    // Every clock restarts, so the next sample measures only its own stretch.
    ps.clockTimeStart = cpu_clock();
    ps.qpc_start = performance_counter();
    ps.timeTimeStart = sim_time();
    ps.totMusics = 0;
    ps.accMusics = 0;
    ps.time_cheat_count = 0;
}

void play_begin()
{
    // A fresh play state gets the copied speed thresholds and, outside the check mode, the
    // profile's unlocked floors and rank.
    ps = Tplay_state();
    for (int i = 0; i < 9; i++) ps.speeds[i] = hurry_thresholds[i];
    if (!vkrcheck && profile) {
        ps.oldUnlockedFloors = profile->best_floor / 100;
        ps.current_rank_id = get_rank_id(profile);
    }
    if (recording && demo) {
        // A recording starts with empty timing series.
        demo->tc_posts = 0;
        for (int i = 0; i < REPLAY_TC_SLOTS; i++) {
            demo->tc_c_data[i] = demo->tc_q_data[i] = demo->tc_t_data[i] = 0;
            demo->tc_s_data[i] = demo->tc_f_data[i] = 0;
        }
    }
    sim_log(" setting up play data");
    fall_count = 0;
    clock_angle = 0;
    map.offset = 0;
    fast_forward = 0;
    fast_fast_forward = 0;
    update_frame();
    checkMusicVoiceID = -1;
    if (!vkrcheck) {
        if (platform_calls.draw_frame) platform_calls.draw_frame(swap_screen);
        if (platform_calls.fade_in) platform_calls.fade_in(swap_screen, 16);
        game_sound(character_sound(CHARACTER_GREETING), 0, 0);
        if (platform_calls.start_game_music) platform_calls.start_game_music();
        start_timing_voice();
    }
    if (platform_calls.restart_tick) platform_calls.restart_tick();
    sim_log(" play started");
    ps.startTime = sim_time();
    ps.qpc_start = performance_counter();
    ps.clockTimeStart = cpu_clock();
    ps.timeTimeStart = sim_time();

    ps.playing = 1;
    ps.scroll = -1;
    ps.next_speed = 0;
    ps.next_aight = 50;
    ps.next_floor = -1;
}

static void run_collision()
{
    switch (collision_type) {
    case 2:
        handle_player_collision_vector(ps.old_x, ps.old_y);
        break;
    case 0: case 1: case 3: case 4:
        break;   // variants the game never selects
    default:
        sim_log(" *** unknown collision type");
        if (!vkrcheck && platform_calls.alert) platform_calls.alert("unknown collision type", "");
        break;
    }
}

// Answers whether play goes on. Each pass steps input, movement, scroll, collision, combo, floors,
// death, fall and celebration, in that order.
int play_pass()
{
    Tplayer *p = get_player();

    if (platform_calls.restart_tick) platform_calls.restart_tick();
    if (platform_calls.count_logic_step) platform_calls.count_logic_step();
    ps.step_count++;
    fall_count++;
    ps.time_cheat_count++;
    ps.musicCounter++;

    // -1 means no focus change, and the check mode never asks. Regaining focus restarts the music
    // and the sound measurement.
    const int focus = vkrcheck || !platform_calls.take_focus_change ? -1 : platform_calls.take_focus_change();
    if (focus >= 0) {
        if (focus) {
            start_timing_voice();
            if (platform_calls.start_game_music) platform_calls.start_game_music();
            ps.totMusics = 0;
            ps.accMusics = 0;
            ps.musicCounter = 0;
        } else {
            stop_timing_voice();
            stop_game_music();
        }
    }

    if (!vkrcheck) measure_against_sound();

    // Samples are taken only while recording and alive, once the map has scrolled past 100, each
    // time time_cheat_count reaches 1000.
    if (recording && demo && map.offset > 100 && p->dead == 0 && ps.time_cheat_count == 1000)
        take_timing_sample(demo, p);

    // The position before input and movement is where collision starts the feet's paths.
    ps.old_x = (int)p->x;
    ps.old_y = (int)p->y;

    handle_player_input(get_controls());
    update_player(p);

    if (!vkrcheck) {
        if (p->rotate && p->in_combo && options.flash == 0)
            create_particle(stars, (int)p->x, (int)p->y - 16);
        for (int i = 0; i < MAX_PARTICLES; i++)
            if (stars[i].intensity != 0) update_particle(&stars[i]);
    }

    scroll_step(&ps, p);
    run_collision();
    // angle turns by 0x80000 a pass, wrapping through unsigned arithmetic.
    if (p->rotate) p->angle = (int32_t)((uint32_t)p->angle + 0x80000u);
    combo_timer_step(&ps, p);
    // Floors count only while status is 0, the status a landing sets.
    if (p->status == 0) floor_reached_step(&ps, p);

    int died = death_step(&ps, p);
    // In the check mode play stops at death; otherwise the fall goes on.
    ps.playing = !(vkrcheck && died);

    fall_step(&ps, p);
    celebration_step(&ps, p);

    if (p->edge == 0) p->edge_drawn = 0;
    if (p->edge_drawn == 11 && p->status == 0) game_sound(character_sound(CHARACTER_EDGE), 1, 1);
    if (p->edge_drawn == 50) p->edge_drawn = 0;

    // A recording ends once dead passes 100.
    if (recording && p->dead > 100) ps.playing = 0;

    if (!vkrcheck && platform_calls.screenshot) {
        time_t before = sim_time();
        // After a screenshot the timing counts restart, so the next sample does not include it.
        if (platform_calls.screenshot(swap_screen)) {
            // the time spent on the screenshot is not playing time
            time_t spent = sim_time() - before;
            if (spent > 0) ps.startTime += spent;
            restart_timing_count();
        }
    }

    if (p->shake) {
        p->shake--;
        // The shake offset comes from new_rand, leaving the standard generator to the tower.
        ps.shake_offset = new_rand() % 8;
    }

    update_frame();

    if (close_requested()) {
        ps.quit = 1;
        ps.playing = 0;
    }

    if (recording) {
        if (platform_calls.recording_keys) platform_calls.recording_keys(&ps);
    } else if (!vkrcheck) {
        if (platform_calls.playback_keys)
            platform_calls.playback_keys(&ps);
        else if (p->dead) {
            sim_log("  replay ended after death");
            ps.playing = 0;
        }
    }

    // a replay whose records are used up ends once the player has not died for long
    if (vkrcheck && !recording && p->dead == 0 && rec_passes_without_keys >= CHECK_PASSES_AFTER_KEYS)
        ps.playing = 0;
    // A replay check stops after CHECK_PASS_LIMIT passes, whatever else happens.
    if (vkrcheck && !recording && ++check_passes >= CHECK_PASS_LIMIT)
        ps.playing = 0;

    if (!vkrcheck) {
        someCounter++;
        ps.ffstep = 1;
        if (fast_forward) ps.ffstep = 4;
        if (fast_fast_forward) ps.ffstep = 32;
        // Frames are drawn every ffstep passes: 1, or 4 with fast_forward, or 32 with
        // fast_fast_forward, which wins when both are set.
        if (ps.quit == 0 && someCounter % ps.ffstep == 0) {
            if (platform_calls.draw_frame) platform_calls.draw_frame(swap_screen);
            if (platform_calls.present_frame) platform_calls.present_frame(swap_screen, p->shake ? ps.shake_offset : 0);
            if (platform_calls.wait_for_tick) platform_calls.wait_for_tick();
        }
        if (platform_calls.rest) platform_calls.rest(2);
    }

    // A close request read after the pass also ends play.
    return ps.playing && !close_requested();
}

void write_results_into_replay(Treplay *r, const Tplayer *p)
{
    // The score uses the same formula as game_score: ten per floor plus the combo points.
    r->score = 10 * p->level + p->score;
    r->floor = p->level;
    r->combo = p->best_combo;
    // rejump is taken from the current jump_hold option.
    r->rejump = options.jump_hold;
    r->no_combo_top_floor = p->no_combo_top_floor;
    r->biggest_lost_combo = p->biggest_lost_combo;
    for (int i = 0; i < 5; i++) {
        r->ccc[i] = p->ccc[i];
        r->jc[i] = p->jcTop[i];
    }
}

void fill_game_data(Tgame_data *gd, const Tplayer *p, const Treplay *r)
{
    gd->score = 10 * p->level + p->score;
    gd->floor = p->level;
    gd->combo = p->best_combo;
    gd->no_combo_top_floor = p->no_combo_top_floor;
    gd->biggest_lost_combo = p->biggest_lost_combo;
    for (int i = 0; i < 5; i++) {
        gd->ccc[i] = p->ccc[i];
        gd->jc[i] = p->jcTop[i];
    }
    // presses are rising edges: a record that keeps a bit of the one before adds nothing
    static const int masks[7] = {16, 1, 2, 4, 8, 32, 128};
    // Example: jump flags over the records 16, 16, 0, 16 count two presses.
    int presses[7] = {0, 0, 0, 0, 0, 0, 0};
    if (r && r->data) {
        int prev = 0;
        for (int k = 0; k < r->size; k++) {
            int f = r->data[k].key_flags;
            for (int m = 0; m < 7; m++)
                if ((f & masks[m]) && !(prev & masks[m])) presses[m]++;
            prev = f;
        }
    }
    // Masks 16, 1 and 2 feed the jump, left and right counts.
    gd->jump = presses[0];
    gd->left = presses[1];
    gd->right = presses[2];
}

void print_check_report()
{
    // Prints nothing when there is no game record or no text; the text is freed once it is
    // written.
    if (!gameData) return;
    char *text = getGameDataXML(gameData);
    if (!text) return;
    fputs(text, stdout);
    fflush(stdout);
    free(text);
}
