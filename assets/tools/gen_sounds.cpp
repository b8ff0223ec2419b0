// Makes the game's sounds: synthesised effects, two looping tunes and the
// spoken rewards (espeak-ng), all encoded to Ogg Vorbis with a fixed stream
// serial so every build gives the same files.
//   gen_sounds <work dir> <character dir> <espeak-ng> <oggenc>
#include "data/datafile_ids.h"
#include "loudness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char **environ;
typedef std::vector<float> Wave;

static std::string espeak, oggenc, work;
static const int SR = 22050;     // effects and voices
// music; the game loop reads its pace off the tune's voice at 44000 samples a second
static const int MSR = 44000;

static int run(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int st;
    if (waitpid(pid, &st, 0) < 0) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

static void put16(FILE *f, int v) { fputc(v & 255, f), fputc((v >> 8) & 255, f); }
static void put32(FILE *f, uint32_t v) { put16(f, v & 0xffff), put16(f, v >> 16); }

static void write_wav(const std::string &path, const Wave &w, int rate)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        exit(1);
    }
    fwrite("RIFF", 1, 4, f);
    put32(f, 36 + (uint32_t)w.size() * 2);
    fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16), put16(f, 1), put16(f, 1), put32(f, rate), put32(f, rate * 2), put16(f, 2), put16(f, 16);
    fwrite("data", 1, 4, f);
    put32(f, (uint32_t)w.size() * 2);
    for (float s : w) put16(f, (int)std::lround(std::max(-1.0f, std::min(1.0f, s)) * 32767));
    if (fclose(f) != 0) exit(1);
}

static Wave read_wav(const std::string &path, int *rate)
{
    Wave w;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return w;
    std::vector<unsigned char> b;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    fclose(f);
    size_t p = 12;
    int ch = 1;
    *rate = SR;
    while (p + 8 <= b.size()) {
        uint32_t len = b[p + 4] | b[p + 5] << 8 | b[p + 6] << 16 | (uint32_t)b[p + 7] << 24;
        if (!memcmp(&b[p], "fmt ", 4)) {
            ch = b[p + 10] | b[p + 11] << 8;
            *rate = b[p + 12] | b[p + 13] << 8 | b[p + 14] << 16 | b[p + 15] << 24;
        } else if (!memcmp(&b[p], "data", 4)) {
            // espeak leaves the data length open when writing to a file: take what is there
            size_t end = std::min(b.size(), (size_t)p + 8 + (len == 0xffffffff || len == 0 ? b.size() : len));
            for (size_t q = p + 8; q + 1 < end; q += 2 * ch) w.push_back((int16_t)(b[q] | b[q + 1] << 8) / 32768.0f);
            break;
        }
        p += 8 + len + (len & 1);
    }
    return w;
}

static void normalize(Wave &w, float peak)
{
    float m = 0;
    for (float s : w) m = std::max(m, std::fabs(s));
    if (m > 0)
        for (float &s : w) s *= peak / m;
}

// ---- the mix ------------------------------------------------------------------
// Levels as K-weighted loudness of the bare sample (both are played at the same
// default volume): the music's whole length, an effect's loudest 400 ms. Effects
// sit at the music's level so that none drowns under it or shouts over it; both
// sit low enough that the voices rise over them without clipping.
static const double MUSIC_LEVEL = -21;  // LUFS
// Voices are understood over the music: their loudest 400 ms this many LU over
// the game music's loudest 400 ms (measure_sounds holds it at 3 to 6).
static const double VOICE_OVER_MUSIC = 4;
static double music_loudest;  // the game music's loudest 400 ms, LUFS; set before any voice

static Loudness loudness_of(const Wave &w, int rate)
{
    return loudness(Signal(w.begin(), w.end()), rate, 1, 0);
}

// A one-pole high-pass: no offset from a pulse wave or the speech synthesiser.
static void dc_block(Wave &w, int rate, float hz = 20)
{
    float x1 = 0, y1 = 0, k = 1 - 2 * (float)M_PI * hz / rate;
    for (float &s : w) {
        float y = s - x1 + k * y1;
        x1 = s, y1 = y, s = y;
    }
}

// Peaks above 0.6 bend softly towards 0.9: room for the encoder's overshoot.
static void soft_limit(Wave &w)
{
    for (float &s : w) {
        float a = std::fabs(s);
        if (a > 0.6f) s = std::copysign(0.6f + 0.3f * std::tanh((a - 0.6f) / 0.3f), s);
    }
}

// A sound's loudest 400 ms brought to `target` LUFS.
static Wave at_loudness(Wave w, double target, int rate = SR)
{
    dc_block(w, rate);
    for (int pass = 0; pass < 8; pass++) {
        double off = target - loudness_of(w, rate).loudest;
        if (std::fabs(off) < 0.05) break;
        float g = (float)std::pow(10.0, off / 20);
        for (float &s : w) s *= g;
        soft_limit(w);
    }
    return w;
}

// An effect at `level` LU from the music.
static Wave at_level(const Wave &w, double level) { return at_loudness(w, MUSIC_LEVEL + level); }

// A voice at `extra` LU over where every voice sits above the game music.
static Wave voice_level(const Wave &w, double extra = 0)
{
    return at_loudness(w, music_loudest + VOICE_OVER_MUSIC + extra);
}

static void fade_edges(Wave &w, int rate)
{
    int n = std::min((int)w.size() / 4, rate / 200);
    for (int i = 0; i < n; i++) {
        float k = (float)i / n;
        w[i] *= k;
        w[w.size() - 1 - i] *= k;
    }
}

// comment: a "TAG=value" line the stream carries (measure_sounds reads some), or none
static std::string encode(const Wave &w, int rate, const std::string &ogg, float quality = 4,
                          const std::string &comment = "")
{
    std::string wav = ogg + ".wav";
    write_wav(wav, w, rate);
    char q[16];
    snprintf(q, sizeof q, "%g", quality);
    std::vector<std::string> args = {oggenc, "-Q", "-q", q, "--serial", "1"};
    if (!comment.empty()) args.insert(args.end(), {"-c", comment});
    args.insert(args.end(), {wav, "-o", ogg});
    if (run(args) != 0) {
        fprintf(stderr, "oggenc failed for %s\n", ogg.c_str());
        exit(1);
    }
    unlink(wav.c_str());
    return ogg;
}

// ---- synthesis helpers -----------------------------------------------------
static uint32_t rng = 12345;
static float noise()
{
    rng = rng * 1103515245u + 12345u;
    return ((rng >> 9) & 0xffff) / 32768.0f - 1.0f;
}
static float tri(float ph) { ph -= std::floor(ph); return ph < 0.5f ? 4 * ph - 1 : 3 - 4 * ph; }
static float sq(float ph, float duty = 0.5f) { ph -= std::floor(ph); return ph < duty ? 1.0f : -1.0f; }
static float saw(float ph) { ph -= std::floor(ph); return 2 * ph - 1; }
static float midi_hz(float n) { return 440.0f * std::pow(2.0f, (n - 69) / 12.0f); }

// A tone sweep with an exponential envelope.
static Wave sweep(float f0, float f1, float dur, int shape, float decay, float vol = 0.8f)
{
    int n = (int)(dur * SR);
    Wave w(n);
    float ph = 0;
    for (int i = 0; i < n; i++) {
        float t = (float)i / n;
        float f = f0 * std::pow(f1 / f0, t);
        ph += f / SR;
        // the 30 % pulse is raised by its mean, so each cycle averages zero
        float s = shape == 0 ? std::sin(2 * (float)M_PI * ph) : shape == 1 ? tri(ph) : shape == 2 ? sq(ph, 0.3f) + 0.4f : saw(ph);
        float env = std::exp(-decay * t) * std::min(1.0f, i / (0.004f * SR));
        w[i] = s * env * vol;
    }
    return w;
}

// A jump: a triangle gliding up from f0 to f1, held, then let go over its last
// quarter; shimmer adds its octave, quietly.
static Wave jump_glide(float f0, float f1, float dur, float shimmer)
{
    int n = (int)(dur * SR);
    Wave w(n);
    float ph = 0;
    for (int i = 0; i < n; i++) {
        float t = (float)i / n;
        ph += f0 * std::pow(f1 / f0, t) / SR;
        float tail = t < 0.75f ? 1 : (1 - t) / 0.25f;
        float env = std::min(1.0f, i / (0.004f * SR)) * tail * tail;
        w[i] = (tri(ph) + shimmer * std::sin(4 * (float)M_PI * ph)) * env * 0.5f;
    }
    return w;
}

static void mix_into(Wave &dst, const Wave &src, int at, float gain = 1.0f)
{
    if ((int)dst.size() < at + (int)src.size()) dst.resize(at + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); i++) dst[at + i] += src[i] * gain;
}

static Wave echo(const Wave &w, int rate, float delay, float fb, int taps = 3)
{
    Wave o = w;
    int d = (int)(delay * rate);
    o.resize(w.size() + d * taps, 0.0f);
    float g = fb;
    for (int k = 1; k <= taps; k++, g *= fb)
        for (size_t i = 0; i < w.size(); i++) o[i + d * k] += w[i] * g;
    return o;
}

static Wave jingle(const std::vector<std::pair<float, float>> &notes, float step, int shape, float vol)
{
    Wave w;
    for (size_t i = 0; i < notes.size(); i++) {
        Wave n = sweep(midi_hz(notes[i].first), midi_hz(notes[i].first) * 1.002f, notes[i].second, shape, 4.0f, vol);
        // a soft octave shimmer
        Wave h = sweep(midi_hz(notes[i].first + 12), midi_hz(notes[i].first + 12), notes[i].second, 0, 6.0f, vol * 0.3f);
        mix_into(n, h, 0);
        mix_into(w, n, (int)(i * step * SR));
    }
    return echo(w, SR, 0.09f, 0.3f);
}

static Wave noise_burst(float dur, float decay, float lowpass)
{
    int n = (int)(dur * SR);
    Wave w(n);
    float y = 0;
    for (int i = 0; i < n; i++) {
        y += lowpass * (noise() - y);
        w[i] = y * std::exp(-decay * i / n);
    }
    return w;
}

// ---- speech ----------------------------------------------------------------
static Wave speak(const std::string &text, const std::string &voice, int pitch, int speed, int amp = 160)
{
    std::string wav = work + "/speech.wav";
    unlink(wav.c_str());
    if (run({espeak, "-v", voice, "-p", std::to_string(pitch), "-s", std::to_string(speed), "-a", std::to_string(amp), "-w", wav, text}) != 0) {
        fprintf(stderr, "espeak-ng failed\n");
        exit(1);
    }
    int rate = SR;
    Wave w = read_wav(wav, &rate);
    unlink(wav.c_str());
    if (w.empty()) {
        fprintf(stderr, "espeak-ng gave no speech for a sound\n");
        exit(1);
    }
    dc_block(w, rate, 30);
    // trim silence
    size_t a = 0, b = w.size();
    while (a < b && std::fabs(w[a]) < 0.01f) a++;
    while (b > a && std::fabs(w[b - 1]) < 0.01f) b--;
    w = Wave(w.begin() + a, w.begin() + b);
    if (rate != SR) {  // resample linearly
        Wave o((size_t)((double)w.size() * SR / rate));
        for (size_t i = 0; i < o.size(); i++) {
            double p = (double)i * rate / SR;
            size_t k = (size_t)p;
            float f = (float)(p - k);
            o[i] = w[std::min(k, w.size() - 1)] * (1 - f) + w[std::min(k + 1, w.size() - 1)] * f;
        }
        w = o;
    }
    return w;
}

// Where the announcer's two voices start and how long they are, in samples: the
// record the announcer's stream carries.
static std::string voices_record;

// An announcer: the voice doubled a little lower and put in a hall.
static Wave announce(const std::string &text, int pitch, int speed, float hall)
{
    Wave a = speak(text, "en-us", pitch, speed);
    Wave b = speak(text, "en-us+m3", std::max(0, pitch - 25), speed);
    // The lower voice speaks at its own pace: stretched onto the first, it stays with it
    // to the last syllable instead of trailing behind.
    Wave fit(a.size());
    for (size_t i = 0; i < fit.size(); i++) {
        double p = fit.size() > 1 ? (double)i * (b.size() - 1) / (fit.size() - 1) : 0;
        size_t k = (size_t)p;
        float f = (float)(p - k);
        fit[i] = b[k] * (1 - f) + b[std::min(k + 1, b.size() - 1)] * f;
    }
    b = fit;
    voices_record = "VOICES=0+" + std::to_string(a.size()) + ",0+" + std::to_string(b.size());
    Wave w(std::max(a.size(), b.size()), 0.0f);
    mix_into(w, a, 0, 0.75f);
    mix_into(w, b, 0, 0.45f);
    w = echo(w, SR, 0.07f, hall, 3);
    fade_edges(w, SR);
    return w;
}

static float smooth_t(float t, float d) { return std::min(1.0f, t / d); }

#include "music.inc"

int main(int argc, char **argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: gen_sounds <work dir> <character dir> <espeak-ng> <oggenc>\n");
        return 2;
    }
    work = std::string(argv[1]) + "/sfx";
    std::string chardir = argv[2];
    espeak = argv[3];
    oggenc = argv[4];
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(chardir);

    std::map<int, std::string> objs;
    auto put = [&](int n, const std::string &name, const Wave &w, int rate = SR, float q = 4) {
        char b[16];
        snprintf(b, sizeof b, "%03d_", n);
        objs[n] = encode(w, rate, work + "/" + b + name + ".ogg", q, voices_record);
        voices_record.clear();
    };

    // The tunes first: the voices are set over the game music's loudest 400 ms.
    Wave beat = game_beat();
    music_loudest = loudness_of(beat, MSR).loudest;
    put(SFX_BG_BEAT, "game_beat", beat, MSR, 4);
    put(SFX_BG_MENU, "menu_music", menu_music(), MSR, 4);

    // The ten reward voices, rising in excitement with the tier.
    static const char *words[10] = {"Good!", "Sweet!", "Great!", "Super!", "Wow!", "Amazing!", "Extreme!", "Fantastic!", "Splendid!", "No way!"};
    for (int t = 0; t < 10; t++) {
        Wave w = announce(words[t], 40 + t * 3, 150 - t * 3, 0.25f + t * 0.02f);
        put(SFX_COMBO_SOUND[t], std::string("combo") + std::to_string(t), voice_level(w));
    }
    // "Hurry up!" comes with the speed-up alarm: it is set over it, to be understood.
    put(SFX_SPEAKER[0], "hurry_up", voice_level(announce("Hurry up!", 45, 165, 0.3f), 1));
    put(SFX_SPEAKER[1], "game_over", voice_level(announce("Game over!", 30, 130, 0.35f)));
    put(SFX_SPEAKER[2], "play_again", voice_level(announce("Play again?", 50, 150, 0.25f)));

    // sounds[2]: the celebration every 50 floors
    put(SFX_SOUNDS_OBJECT[0], "celebrate", at_level(jingle({{72, .25f}, {76, .25f}, {79, .25f}, {84, .6f}, {79, .2f}, {84, .8f}}, 0.11f, 2, 0.35f), 0));
    // sounds[4]: the speed-up alarm
    {
        Wave w;
        for (int i = 0; i < 4; i++) mix_into(w, sweep(700, 1400, 0.16f, 2, 1.5f, 0.3f), (int)(i * 0.17f * SR));
        put(SFX_SOUNDS_OBJECT[1], "speed_up", at_level(echo(w, SR, 0.05f, 0.25f), -1.5));
    }
    // sounds[6]: the thud of the fall
    {
        Wave w = sweep(120, 40, 0.45f, 0, 5, 0.9f);
        mix_into(w, noise_burst(0.3f, 9, 0.15f), 0, 0.8f);
        put(SFX_SOUNDS_OBJECT[2], "thud", at_level(w, 0));
    }
    // sounds[7]: qualified for the high scores
    put(SFX_SOUNDS_OBJECT[3], "highscore", at_level(jingle({{67, .2f}, {72, .2f}, {76, .2f}, {79, .2f}, {84, .3f}, {83, .15f}, {84, .15f}, {88, 1.0f}}, 0.12f, 2, 0.32f), 0));
    // sounds[8]: landing on a floor (pitch varies in the game); heard often, so a little under
    {
        Wave w = sweep(240, 130, 0.12f, 0, 4, 0.8f);
        mix_into(w, noise_burst(0.07f, 7, 0.35f), 0, 0.3f);
        put(SFX_SOUNDS_OBJECT[4], "land", at_level(w, -2));
    }
    // menu select and move; the move tick is short, so over 400 ms it reads lower
    {
        Wave s = sweep(880, 1760, 0.12f, 1, 3, 0.5f);
        mix_into(s, sweep(1320, 2640, 0.12f, 0, 4, 0.25f), (int)(0.03f * SR));
        put(SFX_MENU_SOUND[0], "menu_select", at_level(echo(s, SR, 0.06f, 0.25f, 2), -1));
        put(SFX_MENU_SOUND[1], "menu_move", at_level(sweep(1200, 1000, 0.06f, 1, 3, 0.35f), -4));
    }

    if ((int)objs.size() != SFX_OBJECT_COUNT) {
        fprintf(stderr, "sound list holds %d objects, expected %d\n", (int)objs.size(), SFX_OBJECT_COUNT);
        return 1;
    }
    std::string list = std::string(argv[1]) + "/sfx.lst";
    FILE *f = fopen(list.c_str(), "w");
    if (!f) return 1;
    for (auto &kv : objs) fprintf(f, "%d DATA %s\n", kv.first, kv.second.c_str());
    if (fclose(f) != 0) return 1;

    // Gorvin's own sounds. The three jumps glide in ranges far enough apart that the
    // game's random pitch (x0.925..1.224) never carries one height into the next.
    encode(at_level(jump_glide(210, 300, 0.18f, 0), -1), SR, chardir + "/jump_lo.ogg");
    encode(at_level(jump_glide(410, 580, 0.22f, 0), -1), SR, chardir + "/jump_med.ogg");
    encode(at_level(jump_glide(800, 1130, 0.28f, 0.1f), -1), SR, chardir + "/jump_hi.ogg");
    {
        Wave w = speak("Hi! I'm Gorvin!", "en-us+f2", 85, 170);
        fade_edges(w, SR);
        encode(voice_level(w), SR, chardir + "/greeting.ogg");
        w = speak("Time out!", "en-us+f2", 80, 160);
        fade_edges(w, SR);
        encode(voice_level(w), SR, chardir + "/pause.ogg");
        w = speak("Whoa! Whoa!", "en-us+f2", 90, 190);
        fade_edges(w, SR);
        encode(voice_level(w), SR, chardir + "/edge.ogg");
        Wave d = speak("Whoooaaah!", "en-us+f2", 95, 110);
        normalize(d, 0.7f);
        Wave whistle = sweep(1500, 300, 1.4f, 0, 1.2f, 0.25f);
        mix_into(d, whistle, 0);
        fade_edges(d, SR);
        encode(voice_level(d), SR, chardir + "/fall.ogg");
    }
    return 0;
}
