// One game: its set-up, the passes of play in their fixed order, and the game end.
// Recording, playback and the check mode all run through these same passes.
#include "sim/game.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "characters/characters.h"
#include "sim/collision.h"
#include "platform/control.h"
#include "characters/custom.h"
#include "platform/directories.h"
#include "replay/game_data.h"
#include "app/globals.h"
#include "sim/map.h"
#include "ui/menu.h"
#include "records/options.h"
#include "sim/particle.h"
#include "sim/play_steps.h"
#include "sim/player.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "replay/replay.h"
#include "platform/sound.h"
#include "records/stats.h"
#include "platform/timer.h"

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
Tgame_hooks game_hooks;

static int custom_loaded = 0;

void reset_game_hooks()
{
    game_hooks = Tgame_hooks();
}

// The high-resolution counter: microseconds of a monotonic clock, so that its low 32 bits
// only wrap every 71 minutes.
static uint32_t performance_counter()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)((uint64_t)t.tv_sec * 1000000u + (uint64_t)t.tv_nsec / 1000u);
}
static const uint32_t performance_frequency = 1000000u;

int is_custom_replay(const Treplay *r)
{
    if (!r) return 0;
    return !(r->floor_shrink == 1 && r->floor_size == 1 && r->start_speed == 5 &&
             r->speed_increase == 1 && r->gravity == 1);
}

static void start_timing_voice()
{
    if (bg_beat && game_hooks.start_timing_voice)
        checkMusicVoiceID = game_hooks.start_timing_voice();
}

static void stop_timing_voice()
{
    if (checkMusicVoiceID >= 0 && game_hooks.stop_timing_voice)
        game_hooks.stop_timing_voice(checkMusicVoiceID);
    checkMusicVoiceID = -1;
}

static void stop_game_music()
{
    if (game_hooks.stop_game_music) game_hooks.stop_game_music();
}

int new_game()
{
    log2file(" init new game");
    collision_type = 2;
    new_srand((double)(game_rand() % 102392));
    rec_pos = 0;
    rec_closed = 0;
    rec_passes_without_keys = 0;
    for (int i = 0; i < 5; i++) bg_stripe_ids[i] = 0;
    last_stripe_y = 0;

    if (!vkrcheck && profile) {
        floors.max = profile->best_floor > 999 ? 9 : profile->best_floor / 100;
        floors.value = profile->start_floor < floors.max ? profile->start_floor : floors.max;
    }

    jumpSequence = {0, 0, 0};
    gdLastJumpDiff = 0;
    gdComboStart = 0;

    destroy_game_data(gameData);
    gameData = create_game_data();
    if (!gameData) {
        log2file(" *** failed to create the game record");
        return 0;
    }
    gameData->replay = demo;

    if (demo) {
        log2file(" preparing to show replay");
        recording = 0;
        rejump = demo->rejump;
        rec_seed = demo->random_seed;
        is_playing_custom_game = is_custom_replay(demo);
        scroll_count = 0;
        scroll_delay = 100;
    } else {
        log2file(" setting up for replay recording");
        recording = 1;
        demo = create_replay(RECORD_CAPACITY);
        if (!demo) {
            log2file(" *** failed to create the replay");
            return 0;
        }
        gameData->replay = demo;
        if (profile) {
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
        game_srand(game_hooks.seed_source ? game_hooks.seed_source() : (unsigned)time(nullptr));
        rec_seed = game_rand();
        demo->random_seed = rec_seed;
    }

    for (int i = 0; i < 15; i++) new_personal_best[i] = 0;

    // from here on the standard generator belongs to the tower alone
    game_srand((unsigned)rec_seed);

    log2file(" creating map layout");
    reset_map(&map);
    for (int i = 0; i < 30; i++) add_floor(&map);

    Tplayer *p = get_player();
    reset_player(p);
    p->x = 200.0;
    p->y = 431.0;
    p->status = 0;
    p->sx = 0.001;

    reward_time = 0;
    hurry_y = 480;

    if (vkrcheck) return 1;

    reset_particles(stars);

    // tools that run without characters (the headless player) play without one
    if (characters && num_chars > 0 && curr_char >= 0 && curr_char < num_chars) {
        log2file(" loading custom character: %s", characters[curr_char].name);
        init_custom(&custom, characters[curr_char].name, characters[curr_char].uses_datafile);
        if (!load_frames(&custom)) return 0;
        load_sounds(&custom);
        custom_loaded = 1;
        log2file(" cc done");
    }

    if (got_joystick) ctrl.use_joy = 1;
    return 1;
}

int end_game()
{
    log2file(" freeing custom data");
    if (!custom_loaded) return 0;
    custom_loaded = 0;
    return destroy_custom_data(&custom);
}

void restart_timing_count()
{
    if (checkMusicVoiceID >= 0 && game_hooks.timing_voice_position)
        ps.musicCounter = (int)((long long)game_hooks.timing_voice_position(checkMusicVoiceID) * 50 / 44000);
    ps.totMusics = 0;
    ps.accMusics = 0;
    ps.clockTimeStart = clock();
    ps.qpc_start = performance_counter();
    ps.timeTimeStart = time(nullptr);
    ps.time_cheat_count = 0;
}

typedef long double ext;

// The game measured against the sound clock, every pass the timing voice runs.
static void measure_against_sound()
{
    if (checkMusicVoiceID < 0 || !game_hooks.timing_voice_position) return;
    int vgp = game_hooks.timing_voice_position(checkMusicVoiceID);
    if (vgp < ps.lastMusicPos) ps.musicCounter = 0;
    float a = (float)((ext)vgp / 44000);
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
    clock_t c = clock();
    int32_t f = (int32_t)performance_frequency;
    int32_t dq = (int32_t)(performance_counter() - ps.qpc_start);
    time_t t = time(nullptr);
    int i = r->tc_posts;
    if (i < 0 || i >= REPLAY_TC_SLOTS) i = REPLAY_TC_SLOTS - 1;
    r->tc_c_data[i] = c - ps.clockTimeStart >= 1 ? 50.0f : -0.05f;
    r->tc_q_data[i] = (float)((ext)50 * dq / f / 20);
    r->tc_t_data[i] = (float)((ext)50 * (ext)(t - ps.timeTimeStart) / 20);
    if (ps.totMusics != 0) r->tc_s_data[i] = (float)((ext)50 * ps.accMusics / ps.totMusics);
    r->tc_f_data[i] = (float)p->level;
    r->tc_posts = r->tc_posts > 97 ? 99 : r->tc_posts + 1;
    ps.clockTimeStart = clock();
    ps.qpc_start = performance_counter();
    ps.timeTimeStart = time(nullptr);
    ps.totMusics = 0;
    ps.accMusics = 0;
    ps.time_cheat_count = 0;
}

static int play_begun = 0;

void play_begin()
{
    ps = Tplay_state();
    for (int i = 0; i < 9; i++) ps.speeds[i] = hurry_thresholds[i];
    if (!vkrcheck && profile) {
        ps.oldUnlockedFloors = profile->best_floor / 100;
        ps.current_rank_id = get_rank_id(profile);
    }
    if (recording && demo) {
        demo->tc_posts = 0;
        for (int i = 0; i < REPLAY_TC_SLOTS; i++) {
            demo->tc_c_data[i] = demo->tc_q_data[i] = demo->tc_t_data[i] = 0;
            demo->tc_s_data[i] = demo->tc_f_data[i] = 0;
        }
    }
    log2file(" setting up play data");
    fall_count = 0;
    clock_angle = 0;
    map.offset = 0;
    fast_forward = 0;
    fast_fast_forward = 0;
    update_frame();
    checkMusicVoiceID = -1;
    if (!vkrcheck) {
        if (game_hooks.draw_frame) game_hooks.draw_frame(swap_screen);
        if (game_hooks.fade_in) game_hooks.fade_in(swap_screen, 16);
        game_sound(custom.yo, 0, 0);
        if (game_hooks.start_game_music) game_hooks.start_game_music();
        start_timing_voice();
    }
    cycle_count = 0;
    log2file(" play started");
    ps.startTime = time(nullptr);
    ps.qpc_start = performance_counter();
    ps.clockTimeStart = clock();
    ps.timeTimeStart = time(nullptr);

    ps.playing = 1;
    ps.scroll = -1;
    ps.next_speed = 0;
    ps.next_aight = 50;
    ps.next_floor = -1;
    play_begun = 1;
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
        if (!vkrcheck) allegro_message("unknown collision type");
        break;
    }
}

int play_pass()
{
    Tplayer *p = get_player();

    cycle_count = 0;
    logic_count++;
    ps.step_count++;
    fall_count++;
    ps.time_cheat_count++;
    ps.musicCounter++;

    if (!vkrcheck && hasFocus != lastFocus) {
        if (hasFocus) {
            start_timing_voice();
            if (game_hooks.start_game_music) game_hooks.start_game_music();
            ps.totMusics = 0;
            ps.accMusics = 0;
            ps.musicCounter = 0;
        } else {
            stop_timing_voice();
            stop_game_music();
        }
        lastFocus = hasFocus;
    }

    if (!vkrcheck) measure_against_sound();

    if (recording && demo && map.offset > 100 && p->dead == 0 && ps.time_cheat_count == 1000)
        take_timing_sample(demo, p);

    ps.old_x = (int)p->x;
    ps.old_y = (int)p->y;

    handle_player_input(&ctrl);
    update_player(p);

    if (!vkrcheck) {
        if (p->rotate && p->in_combo && options.flash == 0)
            create_particle(stars, (int)p->x, (int)p->y - 16);
        for (int i = 0; i < MAX_PARTICLES; i++)
            if (stars[i].intensity != 0) update_particle(&stars[i]);
    }

    scroll_step(&ps, p);
    run_collision();
    if (p->rotate) p->angle = (fixed)((uint32_t)p->angle + 0x80000u);
    combo_timer_step(&ps, p);
    if (p->status == 0) floor_reached_step(&ps, p);

    int died = death_step(&ps, p);
    ps.playing = !(vkrcheck && died);

    fall_step(&ps, p);
    celebration_step(&ps, p);

    if (p->edge == 0) p->edge_drawn = 0;
    if (p->edge_drawn == 11 && p->status == 0) game_sound(custom.edge, 1, 1);
    if (p->edge_drawn == 50) p->edge_drawn = 0;

    if (recording && p->dead > 100) ps.playing = 0;

    if (!vkrcheck && game_hooks.screenshot) {
        time_t before = time(nullptr);
        if (game_hooks.screenshot(swap_screen)) {
            // the time spent on the screenshot is not playing time
            time_t spent = time(nullptr) - before;
            if (spent > 0) ps.startTime += spent;
            restart_timing_count();
        }
    }

    if (p->shake) {
        p->shake--;
        ps.shake_offset = new_rand() % 8;
    }

    update_frame();

    if (closeButtonClicked) {
        ps.quit = 1;
        ps.playing = 0;
    }

    if (recording) {
        if (game_hooks.recording_keys) game_hooks.recording_keys(&ps);
    } else if (!vkrcheck) {
        if (game_hooks.playback_keys)
            game_hooks.playback_keys(&ps);
        else if (p->dead) {
            log2file("  replay ended after death");
            ps.playing = 0;
        }
    }

    // a replay whose records are used up ends once the player has not died for long
    if (vkrcheck && !recording && p->dead == 0 && rec_passes_without_keys >= CHECK_PASSES_AFTER_KEYS)
        ps.playing = 0;

    if (!vkrcheck) {
        someCounter++;
        ps.ffstep = 1;
        if (fast_forward) ps.ffstep = 4;
        if (fast_fast_forward) ps.ffstep = 32;
        if (ps.quit == 0 && someCounter % ps.ffstep == 0) {
            if (game_hooks.draw_frame) game_hooks.draw_frame(swap_screen);
            if (game_hooks.present_frame) game_hooks.present_frame(swap_screen, p->shake ? ps.shake_offset : 0);
            if (game_hooks.wait_for_tick) game_hooks.wait_for_tick();
        }
        if (game_hooks.rest) game_hooks.rest(2);
    }

    return ps.playing && !closeButtonClicked;
}

void write_results_into_replay(Treplay *r, const Tplayer *p)
{
    r->score = 10 * p->level + p->score;
    r->floor = p->level;
    r->combo = p->best_combo;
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
    gd->jump = presses[0];
    gd->left = presses[1];
    gd->right = presses[2];
}

void print_check_report()
{
    if (!gameData) return;
    char *text = getGameDataXML(gameData);
    if (!text) return;
    fputs(text, stdout);
    fflush(stdout);
    free(text);
}

// Creates every missing folder of path (which ends with a separator).
static void make_folders(const char *path)
{
    std::string p(path);
    for (size_t i = 1; i < p.size(); i++) {
        if (p[i] != '/' && p[i] != '\\') continue;
        std::string part = p.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            log2file(" *** failed to create folder %s", part.c_str());
    }
}

// "<handle><suffix>" within the 31 characters of a replay name: the handle part is
// shortened, the suffix with its value and ".vkr" is kept.
std::string best_replay_name(const char *handle, const char *suffix)
{
    std::string h(handle ? handle : "");
    std::string s(suffix);
    const size_t max_len = 31;
    if (h.size() + s.size() > max_len) {
        size_t keep = s.size() < max_len ? max_len - s.size() : 0;
        h.resize(std::min(h.size(), keep));
    }
    std::string name = h + s;
    if (name.size() > max_len) name.resize(max_len);
    return name;
}

// A new personal best of the given slot: the new replay first, then the old file goes.
static void keep_best_replay(int slot, const std::string &name)
{
    char old_name[32];
    memcpy(old_name, profile->best_replay_names[slot], sizeof old_name);
    old_name[31] = 0;
    strncpy(profile->best_replay_names[slot], name.c_str(), 31);
    profile->best_replay_names[slot][31] = 0;
    save_replay(replay_directory, profile->best_replay_names[slot], demo, rec_pos + 2, 1);
    if (old_name[0] && strcmp(old_name, profile->best_replay_names[slot]) != 0 &&
        is_plain_replay_name(old_name))
        myDeleteFile(replay_directory, old_name);
    new_personal_best[slot] = 1;
}

static void count_personal_bests(const Tplayer *p)
{
    char suffix[64];
    auto best = [&](int *field, int value, int slot, const char *fmt, int k) {
        if (value <= *field) return;
        *field = value;
        if (k > 0)
            snprintf(suffix, sizeof suffix, fmt, k, value);
        else
            snprintf(suffix, sizeof suffix, fmt, value);
        keep_best_replay(slot, best_replay_name(profile->handle, suffix));
    };
    best(&profile->best_floor, demo->floor, 2, "_best_floor_%d.vkr", 0);
    best(&profile->best_combo, demo->combo, 1, "_best_combo_%d.vkr", 0);
    best(&profile->best_score, demo->score, 0, "_best_score_%d.vkr", 0);
    best(&profile->no_combo_top_floor, p->no_combo_top_floor, 4, "_best_no_combo_%d.vkr", 0);
    best(&profile->biggest_lost_combo, p->biggest_lost_combo, 3, "_best_lost_combo_%d.vkr", 0);
    for (int k = 0; k < 5; k++) best(&profile->ccc[k], p->ccc[k], 5 + k, "_best_cc%d_%d.vkr", k + 1);
    for (int k = 0; k < 5; k++) best(&profile->jc[k], p->jcTop[k], 10 + k, "_best_jj%d_%d.vkr", k + 1);
}

static void count_game_in_profile(const Tplayer *p)
{
    if (!profile) return;
    if (is_playing_custom_game) {
        profile->custom_games_played++;
        return;
    }
    profile->games_played++;
    profile->total_floors += p->level;
    profile->total_score += 10 * p->level + p->score;
    profile->total_combos += ps.numComboJumps;
    profile->total_combo_floors += ps.totComboFloors;
    for (int k = 0; k < 5; k++) {
        if (p->ccc[k] > 0) {
            profile->cccNum[k]++;
            profile->cccTotal[k] += p->ccc[k];
        }
    }
}

static void save_current_profile()
{
    if (!profile) return;
    syncProfileFromOptions();
    save_profile(profile);
}

static void save_last_game()
{
    if (save_replay(replay_directory, "last_game.vkr", demo, rec_pos + 2, 1) < 0) {
        if (game_hooks.alert) game_hooks.alert("Failed to save replay.", "(last_game.vkr)");
        uberChecksum = 0;
        return;
    }
    std::string path = std::string(replay_directory) + "last_game.vkr";
    Treplay *copy = load_replay(path.c_str());
    if (copy) {
        uberChecksum = calc_replay_checksum(demo);
        destroy_replay(copy);
    }
}

// The common exit of every path that showed or played something.
static int leave_play(int result)
{
    if (recording) game_sound(speaker[2], 0, 0);
    stop_game_music();
    stop_timing_voice();
    if (game_hooks.clear_screen) game_hooks.clear_screen();
    return result;
}

int play_finish()
{
    Tplayer *p = get_player();
    play_begun = 0;

    if (recording && profile) {
        long spent = (long)(ps.endTime - ps.startTime);
        if (spent > 0) profile->seconds_spent_playing += (int)spent;
    }

    if (!recording && gameData) {
        fill_game_data(gameData, p, demo);
        if (vkrcheck) {
            print_check_report();
            stop_game_music();
            stop_timing_voice();
            return 0;
        }
    }

    log2file(" play ended");
    fast_forward = 0;
    fast_fast_forward = 0;

    if (!recording) {
        save_current_profile();
        if (ps.quit || closeButtonClicked) return leave_play(0);
    } else if (ps.quit) {
        save_current_profile();
        return leave_play(0);
    } else {
        if (demo) write_results_into_replay(demo, p);
        count_game_in_profile(p);
        make_folders(replay_directory);
        if (!is_playing_custom_game && profile && demo) count_personal_bests(p);
        if (demo) save_last_game();
        save_current_profile();
        if (closeButtonClicked) return leave_play(0);
    }

    int result = game_hooks.results ? game_hooks.results(!recording) : 0;
    if (!recording) result = 0;
    return leave_play(result);
}

int play()
{
    play_begin();
    if (closeButtonClicked) {
        stop_game_music();
        stop_timing_voice();
        return 0;
    }
    while (play_pass()) {
    }
    if (!ps.playing) return play_finish();
    // the close button after the last step of a pass: straight back
    stop_game_music();
    stop_timing_voice();
    return 0;
}
