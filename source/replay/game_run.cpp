// The timing samples of a recorded game: the game's pace measured against the processor
// clock, the performance counter, the calendar and the sound card. Only reported.
#include "replay/game_run.h"

#include "platform/drivers.h"
#include "replay/replay.h"
#include "sim/player.h"

Tgame_run game_run;

typedef long double ext;

static clock_t cpu_clock() { return clock_driver.cpu_clock(); }
static uint32_t performance_counter()
{
    return clock_driver.performance_counter();
}
static time_t time_now() { return clock_driver.time_now(); }

// Playback keeps the series it loaded; only a recording clears them. A voice of -1 means there is
// no timing voice, which turns the sound measurements into no-ops.
void timing_begin(Ttiming &t, Treplay *r, int recording)
{
    t = Ttiming();
    t.voice = -1;
    if (recording && r) {
        r->tc_posts = 0;
        for (int i = 0; i < REPLAY_TC_SLOTS; i++) {
            r->tc_c_data[i] = r->tc_q_data[i] = r->tc_t_data[i] = 0;
            r->tc_s_data[i] = r->tc_f_data[i] = 0;
        }
    }
}

void restart_timing_count(Ttiming &t)
{
    // The product is taken in long long before dividing: a position of 88000 gives 88000 * 50 /
    // 44000 = 100.
    if (t.voice >= 0)
        t.musicCounter = (int)((long long)audio_driver.voice_position(t.voice) * 50 / 44000);
    t.totMusics = 0;
    t.accMusics = 0;
    t.clockTimeStart = cpu_clock();
    t.qpc_start = performance_counter();
    t.timeTimeStart = time_now();
    t.time_cheat_count = 0;
}

void measure_against_sound(Ttiming &t)
{
    if (t.voice < 0) return;
    int vgp = audio_driver.voice_position(t.voice);
    // A position smaller than the last one restarts the step count.
    if (vgp < t.lastMusicPos) t.musicCounter = 0;
    float a = (float)((ext)vgp / 44000);
    if (a > 0.01f) {
        float b = (float)((ext)t.musicCounter / 50);
        t.accMusics = (float)((ext)t.accMusics + (ext)b / a);
        t.totMusics++;
    }
    t.lastMusicPos = vgp;
}

void take_timing_sample(Ttiming &t, Treplay *r, const Tplayer *p)
{
    clock_t c = cpu_clock();
    int32_t f = (int32_t)clock_driver.performance_frequency();
    // The unsigned subtraction gives the right difference across one counter wrap before it is
    // cast to int32_t.
    int32_t dq = (int32_t)(performance_counter() - t.qpc_start);
    time_t now = time_now();
    int i = r->tc_posts;
    // An out-of-range count writes into the last slot instead.
    if (i < 0 || i >= REPLAY_TC_SLOTS) i = REPLAY_TC_SLOTS - 1;
    // Holds 50 when at least one processor tick has passed since the last restart, and -0.05
    // otherwise.
    r->tc_c_data[i] = c - t.clockTimeStart >= 1 ? 50.0f : -0.05f;
    r->tc_q_data[i] = (float)((ext)50 * dq / f / 20);
    r->tc_t_data[i] = (float)((ext)50 * (ext)(now - t.timeTimeStart) / 20);
    // Without sound measurements this slot keeps its previous value.
    if (t.totMusics != 0) r->tc_s_data[i] = (float)((ext)50 * t.accMusics / t.totMusics);
    r->tc_f_data[i] = (float)p->level;
    r->tc_posts = r->tc_posts > 97 ? 99 : r->tc_posts + 1;
    // Every clock restarts here, so each sample covers only the steps since the one before.
    t.clockTimeStart = cpu_clock();
    t.qpc_start = performance_counter();
    t.timeTimeStart = time_now();
    t.totMusics = 0;
    t.accMusics = 0;
    t.time_cheat_count = 0;
}
