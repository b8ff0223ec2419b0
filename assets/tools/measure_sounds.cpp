// Measures the built sounds as the game plays them: sfx15.dat loaded with its
// password and decoded by the game's own decoder, the default character's
// sounds from its folder, each at the default volumes and in the middle of the
// stereo field. Nobody has heard the generated sounds, so the mix is held to
// figures instead.
//   measure_sounds <run dir> [--check]   the table; --check: exit 1 unless the goals hold
//   measure_sounds --selftest            the measures on made-up signals
#include <allegro.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "build_config.h"
#include "loudness.h"
#include "data/datafile_ids.h"
#include "data/password.h"
#include "platform/sound.h"
#include "records/options.h"
#include "ui/game_sound.h"

// ---- the measures -----------------------------------------------------------------

struct Offset {
    double whole;  // % of full scale
    double worst;  // the worst 50 ms window, signed
};

static Offset dc_offset(const Signal &x, double rate)
{
    Offset o{0, 0};
    if (x.empty()) return o;
    std::vector<double> sum(x.size() + 1, 0.0);
    for (size_t i = 0; i < x.size(); i++) sum[i + 1] = sum[i] + x[i];
    o.whole = 100 * sum.back() / x.size();
    size_t w = std::min(x.size(), (size_t)(0.05 * rate));
    size_t step = std::max<size_t>(1, w / 10);
    for (size_t a = 0; a + w <= x.size(); a += step) {
        double m = 100 * (sum[a + w] - sum[a]) / w;
        if (std::fabs(m) > std::fabs(o.worst)) o.worst = m;
    }
    return o;
}

// Pitch from upward zero crossings (with a little hysteresis against noise) in [a, b).
static double crossing_pitch(const Signal &x, double rate, size_t a, size_t b, double h)
{
    int state = 0, n = 0;
    size_t first = 0, last = 0;
    for (size_t i = a; i < b && i < x.size(); i++) {
        if (x[i] < -h) state = -1;
        else if (x[i] > h && state == -1) {
            state = 1;
            if (n++ == 0) first = i;
            last = i;
        } else if (x[i] > h) state = 1;
    }
    return n >= 2 ? (n - 1) * rate / (double)(last - first) : 0;
}

struct Glide {
    double start, end;  // Hz
};

// The pitch over the first and the last 30 ms of the sound, its end where the
// 5 ms level falls 30 dB under the loudest for good.
static Glide glide(const Signal &x, double rate)
{
    double peak = 0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    size_t w = (size_t)(0.005 * rate), on = 0, off = 0;
    std::vector<double> level;
    for (size_t a = 0; a + w <= x.size(); a += w) {
        double m = 0;
        for (size_t i = a; i < a + w; i++) m = std::max(m, std::fabs(x[i]));
        level.push_back(m);
    }
    double top = 0;
    for (double m : level) top = std::max(top, m);
    for (size_t k = 0; k < level.size(); k++)
        if (level[k] >= 0.0316 * top) {
            if (!on) on = k * w + 1;
            off = (k + 1) * w;
        }
    if (on) on--;
    size_t span = (size_t)(0.03 * rate);
    Glide g{0, 0};
    if (off < on + 2 * span) return g;
    g.start = crossing_pitch(x, rate, on, on + span, 0.01 * peak);
    g.end = crossing_pitch(x, rate, off - span, off, 0.01 * peak);
    return g;
}

// The game's random pitch: a frequency of 925 + r % 300 thousandths.
static const double PITCH_LOW = 0.925, PITCH_HIGH = 1.224;

struct Loop {
    double length;   // seconds
    double repeats;  // the shortest shift after which it sounds the same, seconds
    double join;     // the step from the last sample to the first, over the largest step but one in a thousand
    double returns;  // the largest share of its seconds heard again unchanged at one shift under the loop
};

// Frames of 10 ms: their level and the level of the signal's change, which
// follows the high notes. A shift at which these match all round is a repeat.
static Loop loop_of(const Signal &x, double rate)
{
    Loop r{x.size() / rate, x.size() / rate, 0, 0};
    const size_t w = (size_t)(0.01 * rate);
    const size_t n = x.size() / w;
    if (n < 4) return r;
    std::vector<double> a(n, 0.0), d(n, 0.0), f(2 * n);
    for (size_t k = 0; k < n; k++)
        for (size_t i = k * w; i < (k + 1) * w; i++) {
            double dx = x[i] - x[i ? i - 1 : x.size() - 1];
            a[k] += x[i] * x[i], d[k] += dx * dx;
        }
    // each frame's level over 40 ms round it, so a shift between frames matters little
    for (size_t k = 0; k < n; k++) {
        double sa = 0, sd = 0;
        for (size_t j = k + n - 1; j <= k + n + 2; j++) sa += a[j % n], sd += d[j % n];
        f[2 * k] = std::sqrt(sa / (4 * w)), f[2 * k + 1] = 4 * std::sqrt(sd / (4 * w));
    }
    double energy = 0, mean0 = 0, mean1 = 0;
    for (size_t k = 0; k < n; k++) mean0 += f[2 * k] / n, mean1 += f[2 * k + 1] / n;
    for (size_t k = 0; k < n; k++)
        energy += (f[2 * k] - mean0) * (f[2 * k] - mean0) + (f[2 * k + 1] - mean1) * (f[2 * k + 1] - mean1);
    for (size_t lag = (size_t)(1.0 / 0.01); lag + 100 <= n; lag++) {
        double d = 0;
        for (size_t k = 0; k < n && d < 0.02 * energy; k++) {
            size_t j = (k + lag) % n;
            double u = f[2 * j] - f[2 * k], v = f[2 * j + 1] - f[2 * k + 1];
            d += u * u + v * v;
        }
        if (d < 0.02 * energy) {  // the same within a fiftieth of the frames' spread
            r.repeats = lag * w / rate;
            break;
        }
    }
    // Sections: each second against the second one shift later, held to the same
    // measure; a varied tune brings back little of itself at any shift.
    const size_t sec = 100;
    if (n >= 2 * sec) {
        const double limit = 0.02 * energy * sec / n;
        const size_t count = n / sec;
        for (size_t lag = sec; lag < n; lag++) {
            size_t same = 0;
            for (size_t c = 0; c < count; c++) {
                double d = 0;
                for (size_t k = c * sec; k < (c + 1) * sec && d < limit; k++) {
                    size_t j = (k + lag) % n;
                    double u = f[2 * j] - f[2 * k], v = f[2 * j + 1] - f[2 * k + 1];
                    d += u * u + v * v;
                }
                same += d < limit;
            }
            r.returns = std::max(r.returns, (double)same / count);
        }
    }
    std::vector<double> steps;
    for (size_t i = 1; i < x.size(); i++) steps.push_back(std::fabs(x[i] - x[i - 1]));
    std::sort(steps.begin(), steps.end());
    double typical = steps[(size_t)(steps.size() * 0.999)];
    r.join = typical > 0 ? std::fabs(x[0] - x.back()) / typical : 0;
    return r;
}

// ---- the sounds ---------------------------------------------------------------------

// VOICE: spoken words, which must be understood over the game music
enum Role { EFFECT, VOICE, MENU_MOVE, MENU_EFFECT, GAME_MUSIC, MENU_MUSIC };

struct Sound {
    const char *name;
    int object;        // in sfx15.dat, or -1: the character's file
    const char *file;  // in the default character's folder
    Role role;
    int jump;          // height 0..2, or -1
    bool stacked;      // two announcer voices
    bool panned;       // follows the player (measured mid-screen)
    Signal x;
    double rate = 0;
    int clipped = 0;
    double peak = 0;
    long stack_a[2] = {-1, -1}, stack_b[2] = {-1, -1};  // start and length of each voice, in samples
};

static std::vector<Sound> sound_table()
{
    std::vector<Sound> t;
    auto add = [&](const char *name, int obj, const char *file, Role role, int jump = -1, bool stacked = false,
                   bool panned = false) {
        Sound s;
        s.name = name, s.object = obj, s.file = file, s.role = role, s.jump = jump, s.stacked = stacked;
        s.panned = panned || jump >= 0;
        t.push_back(s);
    };
    add("game_music", SFX_BG_BEAT, nullptr, GAME_MUSIC);
    add("menu_music", SFX_BG_MENU, nullptr, MENU_MUSIC);
    static const char *combo[10] = {"combo0", "combo1", "combo2", "combo3", "combo4",
                                    "combo5", "combo6", "combo7", "combo8", "combo9"};
    for (int i = 0; i < 10; i++) add(combo[i], SFX_COMBO_SOUND[i], nullptr, VOICE, -1, true);
    add("hurry_up", SFX_SPEAKER[0], nullptr, VOICE, -1, true);
    add("game_over", SFX_SPEAKER[1], nullptr, VOICE, -1, true);
    add("play_again", SFX_SPEAKER[2], nullptr, VOICE, -1, true);
    add("celebrate", SFX_SOUNDS_OBJECT[0], nullptr, EFFECT);
    add("speed_up", SFX_SOUNDS_OBJECT[1], nullptr, EFFECT);
    add("thud", SFX_SOUNDS_OBJECT[2], nullptr, EFFECT, -1, false, true);
    add("highscore", SFX_SOUNDS_OBJECT[3], nullptr, EFFECT);
    add("land", SFX_SOUNDS_OBJECT[4], nullptr, EFFECT, -1, false, true);
    add("menu_select", SFX_MENU_SOUND[0], nullptr, MENU_EFFECT);
    add("menu_move", SFX_MENU_SOUND[1], nullptr, MENU_MOVE);
    add("jump_lo", -1, "jump_lo.ogg", EFFECT, 0);
    add("jump_med", -1, "jump_med.ogg", EFFECT, 1);
    add("jump_hi", -1, "jump_hi.ogg", EFFECT, 2);
    add("greeting", -1, "greeting.ogg", VOICE);
    add("pause", -1, "pause.ogg", VOICE);
    add("edge", -1, "edge.ogg", VOICE, -1, false, true);
    add("fall", -1, "fall.ogg", VOICE, -1, false, true);
    return t;
}

// The sample as the game holds it: 16-bit unsigned, mono or interleaved stereo.
static void take_sample(Sound &s, SAMPLE *smp)
{
    const unsigned short *d = (const unsigned short *)smp->data;
    const int ch = smp->stereo ? 2 : 1;
    s.rate = smp->freq;
    s.x.resize(smp->len);
    for (unsigned long i = 0; i < smp->len; i++) {
        double v = 0;
        for (int c = 0; c < ch; c++) {
            int raw = (int)d[i * ch + c] - 32768;
            if (raw >= 32767 || raw <= -32768) s.clipped++;
            v += raw / 32768.0;
        }
        s.x[i] = v / ch;
        s.peak = std::max(s.peak, std::fabs(s.x[i]));
    }
}

// The announcer's record of its two voices, a comment of the Ogg stream.
static void take_stack(Sound &s, const void *ogg, long size)
{
    logg_memfile_context *c = new logg_memfile_context{(const unsigned char *)ogg, (unsigned int)size, 0};
    ov_callbacks cb = {logg_vf_memfile_read, logg_vf_memfile_seek, logg_vf_memfile_close, logg_vf_memfile_tell};
    OggVorbis_File vf;
    if (ov_open_callbacks(c, &vf, nullptr, 0, cb) != 0) {
        delete c;
        return;
    }
    vorbis_comment *vc = ov_comment(&vf, -1);
    for (int i = 0; vc && i < vc->comments; i++) {
        const char *tag = "VOICES=";
        if (strncmp(vc->user_comments[i], tag, strlen(tag)) == 0)
            sscanf(vc->user_comments[i] + strlen(tag), "%ld+%ld,%ld+%ld", &s.stack_a[0], &s.stack_a[1], &s.stack_b[0],
                   &s.stack_b[1]);
    }
    ov_clear(&vf);
}

static bool load_sounds(const std::string &run, std::vector<Sound> &t)
{
    char key[] = VORLAKEN_DATA_KEY;
    pwd_garble_string(key, DATA_PASSWORD_KEY);
    packfile_password(key);
    DATAFILE *df = load_datafile((run + "/data/sfx15.dat").c_str());
    packfile_password(nullptr);
    if (!df) {
        fprintf(stderr, "measure_sounds: %s/data/sfx15.dat does not load\n", run.c_str());
        return false;
    }
    bool ok = true;
    for (Sound &s : t) {
        SAMPLE *smp;
        if (s.object >= 0) {
            smp = getSampleFromOggDatafile(df, s.object);
            if (smp && s.stacked) take_stack(s, df[s.object].dat, df[s.object].size);
        } else {
            smp = logg_load((run + "/characters/gorvin_the_skimbo/" + s.file).c_str());
        }
        if (!smp) {
            fprintf(stderr, "measure_sounds: %s does not decode\n", s.name);
            ok = false;
            continue;
        }
        take_sample(s, smp);
        destroy_sample(smp);
    }
    unload_datafile(df);
    return ok;
}

// ---- the report and the goals -------------------------------------------------------

static std::vector<std::string> missed;

static void goal(bool held, const char *fmt, const char *name, double a, double b)
{
    if (held) return;
    char line[256];
    snprintf(line, sizeof line, fmt, name, a, b);
    missed.push_back(line);
}

static int report(const std::string &run, bool check)
{
    std::vector<Sound> t = sound_table();
    if (!load_sounds(run, t)) return 1;
    Toptions o;
    reset_options(&o);
    // play_sample's linear pan: a centred voice gets half its volume on each side.
    auto gains = [](int vol, int pan, double *l, double *r) {
        *l = vol / 255.0 * (255 - pan) / 255.0;
        *r = vol / 255.0 * pan / 255.0;
    };
    printf("Default volumes: music %d, sound %d (of 255); centre pan, the player mid-screen; loudness in LUFS.\n",
           o.msc_volume, o.snd_volume);
    printf("%-12s %7s %8s %8s %7s %7s %7s %s\n", "sound", "length", "integr.", "loud400", "DC %", "DC50 %", "peak %",
           "notes");
    std::vector<Loudness> L(t.size());
    Glide jumps[3] = {};
    double music_loud[2] = {0, 0}, music_loudest[2] = {0, 0};
    for (size_t i = 0; i < t.size(); i++) {
        Sound &s = t[i];
        if (s.x.empty()) continue;
        bool music = s.role == GAME_MUSIC || s.role == MENU_MUSIC;
        double gl, gr;
        gains(music ? o.msc_volume : o.snd_volume, s.panned ? sound_pan_for_x(320) : 128, &gl, &gr);
        L[i] = loudness(s.x, s.rate, gl, gr);
        Offset dc = dc_offset(s.x, s.rate);
        printf("%-12s %6.0fms %8.1f %8.1f %7.2f %7.2f %7.1f", s.name, 1000 * s.x.size() / s.rate, L[i].integrated,
               L[i].loudest, dc.whole, dc.worst, 100 * s.peak);
        if (music) {
            music_loud[s.role == GAME_MUSIC ? 0 : 1] = L[i].integrated;
            music_loudest[s.role == GAME_MUSIC ? 0 : 1] = L[i].loudest;
            Loop lp = loop_of(s.x, s.rate);
            printf(" loop %.1f s, repeats after %.1f s, %.0f%% back at one shift, join step %.2f of the 99.9%% step",
                   lp.length, lp.repeats, 100 * lp.returns, lp.join);
            // both tunes: played for minutes, neither may be heard coming round
            goal(lp.repeats >= 60, "%s repeats after %.1f s (under %.0f s)", s.name, lp.repeats, 60);
            goal(lp.returns <= 0.15, "%s: %.0f %% of it comes back unchanged at one shift (over %.0f %%)", s.name,
                 100 * lp.returns, 15);
            goal(lp.join <= 1, "%s steps at its loop point: %.2f times the 99.9%% step (over %.0f)", s.name, lp.join, 1);
        }
        if (s.jump >= 0) {
            jumps[s.jump] = glide(s.x, s.rate);
            printf(" glide %.0f->%.0f Hz", jumps[s.jump].start, jumps[s.jump].end);
        }
        if (s.stacked) {
            if (s.stack_a[1] < 0) printf(" voices: no record");
            else
                printf(" voices %+.0f ms start, %+.0f ms length", 1000 * (s.stack_b[0] - s.stack_a[0]) / s.rate,
                       1000 * (s.stack_b[1] - s.stack_a[1]) / s.rate);
            double apart = s.stack_a[1] < 0 ? 1e9 : std::max(std::labs(s.stack_b[0] - s.stack_a[0]),
                                                               std::labs(s.stack_b[1] - s.stack_a[1])) / s.rate;
            goal(apart <= 0.002, "%s: its two voices are %.3f s apart (over %.3f s)", s.name, apart, 0.002);
        }
        if (s.clipped) printf(" CLIPPED %d", s.clipped);
        printf("\n");
        goal(std::fabs(dc.whole) < 0.5, "%s: DC offset %.2f %% (%.1f %% allowed)", s.name, dc.whole, 0.5);
        goal(s.clipped == 0, "%s: %.0f samples at full scale (%.0f allowed)", s.name, s.clipped, 0);
    }
    for (size_t i = 0; i < t.size(); i++) {
        const Sound &s = t[i];
        if (s.x.empty()) continue;
        double d;
        switch (s.role) {
        case EFFECT:
            d = L[i].loudest - music_loud[0];
            goal(std::fabs(d) <= 3, "%s: loudest 400 ms %+.1f LU from the game music (%.0f allowed)", s.name, d, 3);
            break;
        case VOICE:
            // over the music's loudest 400 ms, so a word lands over the beat, yet not shouted
            d = L[i].loudest - music_loudest[0];
            printf("%-12s loudest 400 ms %+.1f LU over the game music's loudest 400 ms\n", s.name, d);
            goal(d >= 3, "%s: loudest 400 ms %+.1f LU over the game music's loudest 400 ms (%.0f needed)", s.name, d, 3);
            goal(d <= 6, "%s: loudest 400 ms %+.1f LU over the game music's loudest 400 ms (%.0f allowed)", s.name, d, 6);
            break;
        case MENU_EFFECT:
            d = L[i].loudest - music_loud[1];
            goal(std::fabs(d) <= 3, "%s: loudest 400 ms %+.1f LU from the menu music (%.0f allowed)", s.name, d, 3);
            break;
        case MENU_MOVE:
            d = L[i].loudest - music_loud[1];
            goal(std::fabs(d) <= 6, "%s: loudest 400 ms %+.1f LU from the menu music (%.0f allowed)", s.name, d, 6);
            break;
        default:
            break;
        }
    }
    // the voice that comes with the speed-up alarm
    double voice = 0, alarm = 0;
    for (size_t i = 0; i < t.size(); i++) {
        if (!strcmp(t[i].name, "hurry_up")) voice = L[i].loudest;
        if (!strcmp(t[i].name, "speed_up")) alarm = L[i].loudest;
    }
    printf("hurry_up against its alarm: %+.1f LU\n", voice - alarm);
    goal(voice >= alarm, "%s: %.1f LUFS under its alarm at %.1f LUFS", "hurry_up", voice, alarm);
    static const char *height[3] = {"low", "medium", "high"};
    double top_below = 0;
    for (int j = 0; j < 3; j++) {
        double lo = std::min(jumps[j].start, jumps[j].end) * PITCH_LOW, hi = std::max(jumps[j].start, jumps[j].end) * PITCH_HIGH;
        printf("jump %-6s with the random pitch: %4.0f..%4.0f Hz\n", height[j], lo, hi);
        goal(lo > top_below, "%s jump reaches down to %.0f Hz, into the lower one's %.0f Hz", height[j], lo, top_below);
        top_below = hi;
    }
    for (const std::string &m : missed) printf("GOAL MISSED: %s\n", m.c_str());
    if (check) printf(missed.empty() ? "every goal holds\n" : "%d goals missed\n", (int)missed.size());
    return check && !missed.empty() ? 1 : 0;
}

// ---- the measures on made-up signals --------------------------------------------------

static int selftest()
{
    int bad = 0;
    auto expect = [&](bool ok, const char *what, double got) {
        printf("%s %s: %.3f\n", ok ? "ok  " : "FAIL", what, got);
        bad += !ok;
    };
    const double rates[3] = {22050, 32000, 48000};
    for (double rate : rates) {
        // a 997 Hz sine at full scale on one channel reads -3.01 LUFS (BS.1770's own check)
        Signal x((size_t)(2 * rate));
        for (size_t i = 0; i < x.size(); i++) x[i] = std::sin(2 * M_PI * 997 * i / rate);
        Loudness L = loudness(x, rate, 1, 0);
        expect(std::fabs(L.integrated + 3.01) < 0.05, "full-scale 997 Hz sine, one channel", L.integrated);
        // a 100 ms burst over a 400 ms window: 6 dB under its own level
        Signal b(x.begin(), x.begin() + (size_t)(0.1 * rate));
        L = loudness(b, rate, 1, 0);
        expect(std::fabs(L.loudest - L.integrated + 6.02) < 0.2, "100 ms burst, loudest 400 ms under its level", L.loudest - L.integrated);
    }
    const double rate = 22050;
    // a 30 %-duty square at half scale sits 20 % under the middle
    Signal sq((size_t)rate);
    for (size_t i = 0; i < sq.size(); i++) sq[i] = std::fmod(i * 440.0 / rate, 1.0) < 0.3 ? 0.5 : -0.5;
    Offset dc = dc_offset(sq, rate);
    expect(std::fabs(dc.whole + 20) < 0.5, "30 % square, DC %", dc.whole);
    // a glide from 400 to 800 Hz reads its ends within a few per cent
    Signal g((size_t)(0.2 * rate));
    double ph = 0;
    for (size_t i = 0; i < g.size(); i++) {
        double t = (double)i / g.size();
        ph += 400 * std::pow(2.0, t) / rate;
        g[i] = std::sin(2 * M_PI * ph) * std::exp(-2 * t);
    }
    Glide gl = glide(g, rate);
    expect(gl.start > 400 && gl.start < 440, "glide 400->800, start Hz", gl.start);
    expect(gl.end > 720 && gl.end < 800, "glide 400->800, end Hz", gl.end);
    // a 4 s figure played 16 times is heard as a 4 s loop; a varied one is not
    Signal tune((size_t)(64 * rate)), varied((size_t)(64 * rate));
    uint32_t seed = 7, note = 0;
    for (size_t i = 0; i < tune.size(); i++) {
        double t = std::fmod(i / rate, 4.0);
        if (i % (size_t)(rate / 4) == 0) {  // a new note and level every quarter second
            seed = seed * 1103515245u + 12345u;
            note = (seed >> 16) & 0x7fff;
        }
        tune[i] = 0.3 * std::sin(2 * M_PI * (220 + 55 * std::floor(t)) * t) * std::exp(-3 * std::fmod(t, 1.0));
        varied[i] = (0.1 + 0.02 * (note % 11)) * std::sin(2 * M_PI * (220 + 20 * (note % 23)) * t) *
                    std::exp(-6 * std::fmod(t, 0.25));
    }
    Loop lp = loop_of(tune, rate);
    expect(std::fabs(lp.repeats - 4) < 0.05, "4 s figure 16 times, repeats after s", lp.repeats);
    expect(lp.join < 1, "seamless loop, join step", lp.join);
    lp = loop_of(varied, rate);
    expect(lp.repeats > 60, "varied bars, repeats after s", lp.repeats);
    expect(lp.returns < 0.2, "varied bars, share back at one shift", lp.returns);
    // the same 16 s twice and then 32 s of new bars: a quarter comes back, most of it found
    // (a shift that falls between frames loses a few seconds)
    Signal twice = varied;
    std::copy(varied.begin(), varied.begin() + (size_t)(16 * rate), twice.begin() + (size_t)(16 * rate));
    lp = loop_of(twice, rate);
    expect(lp.repeats > 60 && lp.returns > 0.15, "16 s twice in 64 s, share back at one shift", lp.returns);
    tune[0] = 0.9;
    lp = loop_of(tune, rate);
    expect(lp.join > 1, "a click at the loop point, join step", lp.join);
    return bad ? 1 : 0;
}

int main(int argc, char **argv)
{
    if (argc == 2 && !strcmp(argv[1], "--selftest")) return selftest();
    if (argc < 2 || argc > 3 || (argc == 3 && strcmp(argv[2], "--check"))) {
        fprintf(stderr, "usage: measure_sounds <run dir> [--check] | --selftest\n");
        return 2;
    }
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    return report(argv[1], argc == 3);
}
END_OF_MAIN()
