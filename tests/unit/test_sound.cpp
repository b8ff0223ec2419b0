// Sound effects, music and the cosmetic generator, seen through the sound output.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstring>
#include <vector>

#include "app/game.h"
#include "platform/drivers.h"
#include "app/driver.h"
#include "characters/custom.h"
#include "app/globals.h"
#include "draw/screen.h"
#include "sim/rand.h"
#include "records/options.h"
#include "platform/control.h"
#include "replay/game_run.h"
#include "replay/recorder.h"
#include "replay/replay.h"
#include "records/profile.h"
#include "sim/player.h"
#include "sim/state.h"
#include "sim/step.h"
#include "platform/sound.h"
#include "ui/game_sound.h"
#include "ui/pause.h"
#include "platform/timer.h"
#include "scripted_platform.h"

namespace {

// Fields that a kind does not use are left at 0, and voice is -1 where there is no voice id.
struct Call {
    enum Kind { PLAY, STOP, VOICE_STOP, MIDI_PLAY, MIDI_STOP, MIDI_VOLUME } kind;
    const void *what;
    int vol, pan, freq, loop, voice;
};

// Records every call and keeps the voices a real mixer would have playing.
struct Recorder {
    std::vector<Call> calls;
    struct Voice {
        const SAMPLE *s;
        int id;
    };
    // Only looping plays are kept here, so playing() counts the music that stays on while one-shot
    // samples drop out at once.
    std::vector<Voice> voices;
    // Ids are handed out from 0 upward, so any started voice has an id of 0 or more.
    int next_voice = 0;

    int count(Call::Kind k) const
    {
        int n = 0;
        for (const Call &c : calls)
            n += c.kind == k;
        return n;
    }
    int playing(const SAMPLE *s) const
    {
        int n = 0;
        for (const Voice &v : voices)
            n += v.s == s;
        return n;
    }
};
// The driver hooks are plain function pointers with no context, so they reach the recorder through
// this global; SetUp points it at the fixture's own.
Recorder *rec = nullptr;

int rec_play(const SAMPLE *s, int vol, int pan, int freq, int loop)
{
    // Every play gets an id, including one-shots that are never kept in voices.
    int id = rec->next_voice++;
    rec->calls.push_back({Call::PLAY, s, vol, pan, freq, loop, id});
    if (loop)
        rec->voices.push_back({s, id});
    return id;
}
void rec_stop(const SAMPLE *s)
{
    rec->calls.push_back({Call::STOP, s, 0, 0, 0, 0, -1});
    // The loop walks backwards so that erasing an entry does not skip the one after it. A stop
    // removes every voice of that sample.
    for (size_t i = rec->voices.size(); i-- > 0;)
        if (rec->voices[i].s == s)
            rec->voices.erase(rec->voices.begin() + i);
}
void rec_voice_stop(int voice)
{
    rec->calls.push_back({Call::VOICE_STOP, nullptr, 0, 0, 0, 0, voice});
    // This stop removes by voice id only, leaving any other voices of the same sample playing.
    for (size_t i = rec->voices.size(); i-- > 0;)
        if (rec->voices[i].id == voice)
            rec->voices.erase(rec->voices.begin() + i);
}
int rec_play_midi(MIDI *m, int loop)
{
    rec->calls.push_back({Call::MIDI_PLAY, m, 0, 0, 0, loop, -1});
    return 0;
}
void rec_stop_midi() { rec->calls.push_back({Call::MIDI_STOP, nullptr, 0, 0, 0, 0, -1}); }
void rec_midi_volume(int v) { rec->calls.push_back({Call::MIDI_VOLUME, nullptr, v, 0, 0, 0, -1}); }

// Each output call the sound code makes now lands in rec instead of a mixer.
void use_recorder_output()
{
    audio_driver.play_sample = rec_play;
    audio_driver.stop_sample = rec_stop;
    audio_driver.voice_stop = rec_voice_stop;
    audio_driver.play_midi = rec_play_midi;
    audio_driver.stop_midi = rec_stop_midi;
    audio_driver.set_midi_volume = rec_midi_volume;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything the tests overwrite is saved here and put back in TearDown.
        saved_options_ = options;
        saved_custom_ = custom;
        saved_bg_menu_ = bg_menu;
        saved_bg_beat_ = bg_beat;
        saved_player_ = game.player;
        // With custom zeroed, no character sample plays unless a test sets one.
        std::memset(&custom, 0, sizeof custom);
        rec = &rec_;
        use_recorder_output();
        read_scripted_keys_and_close();
        set_check_mode(0);
        set_sound_playback_speed(0, 0);
        in_replay_menu = 0;
        gameMusicVoiceID = -1;
        // The two volumes differ, so a call shows whether it used the sound or the music volume.
        options.snd_volume = 200;
        options.msc_volume = 150;
        for (SAMPLE *&s : smp_)
            s = create_sample(16, 0, 22050, 16);
        player_ = Tplayer();
        // smp_[0] and smp_[1] serve as the menu music and the beat, so the tests use smp_[2] to
        // smp_[5] for other sounds.
        bg_menu = smp_[0];
        bg_beat = smp_[1];
    }
    void TearDown() override
    {
            rec = nullptr;
        options = saved_options_;
        custom = saved_custom_;
        bg_menu = saved_bg_menu_;
        bg_beat = saved_bg_beat_;
        game.player = saved_player_;
        set_check_mode(0);
        set_sound_playback_speed(0, 0);
        set_sound_playback_speed(0, 0);
        in_replay_menu = 0;
        hasFocus = 1;
        lastFocus = 1;
        gameMusicVoiceID = -1;
        for (SAMPLE *s : smp_)
            destroy_sample(s);
    }
    Recorder rec_;
    SAMPLE *smp_[6];
    // This is a reference, so changing player_ changes game.player, whose x sets the pan.
    Tplayer &player_ = game.player;  // the player the sounds pan to
    Toptions saved_options_;
    Tcustom saved_custom_;
    SAMPLE *saved_bg_menu_, *saved_bg_beat_;
    Tplayer saved_player_;
};

TEST(NewRand, PublishedSequences)
{
    seed = 1;
    // Starting from seed 1, the first draws are fixed. The first one, 28143, is the one the pitch
    // cases below rely on.
    const int expect[] = {28143, 2839, 60346, 11479, 63450, 34813};
    for (int e : expect)
        EXPECT_EQ(new_rand(), e);

    // Only extended precision reaches 7901 here; double arithmetic gives 7902.
    new_srand(1000);
    int r = 0;
    for (int i = 0; i < 46; i++)
        r = new_rand();
    EXPECT_EQ(r, 7901);

    // Zero is a fixed point: every draw from it is 0, and the seed stays 0.
    seed = 0;
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(new_rand(), 0);
    EXPECT_EQ(seed, 0);
}

TEST(NewRand, LargeStartsFoldBackIntoRange)
{
    // Starts above 65535 must come back into range. Every draw stays within 0 to 65534, and the
    // seed within 0 to 65535.
    for (double start : {91693.0, 102391.0, 65535.0, 2366.0}) {
        seed = start;
        for (int i = 0; i < 2000; i++) {
            int r = new_rand();
            ASSERT_GE(r, 0);
            ASSERT_LE(r, 65534);
            ASSERT_LE(seed, 65535.0) << "start " << start << " draw " << i;
            ASSERT_GE(seed, 0.0);
        }
    }
}

TEST_F(SoundTest, PitchPanAndFastForward)
{
    // seed 1 draws 28143 first: 925 + 28143 % 300 = 1168.
    struct Case {
        int pitch, pan_wanted, ff, fff;
        double x;
        int freq, pan;
        // The pan cases fit 32 + 0.3 * x, clamped to 0 to 255: x 320 gives 128, 640 gives 224, and
        // -200 gives -28, clamped to 0. Fast-forward doubles the pitched 1168 to 2336, and both
        // flags together quadruple it to 4672.
        int at; // panned to x, the player kept elsewhere
    } cases[] = {
        {0, 0, 0, 0, 0, 1000, 128, 0},
        {1, 0, 0, 0, 0, 1168, 128, 0},
        {0, 1, 0, 0, 320, 1000, 128, 0},
        {0, 1, 0, 0, 0, 1000, 32, 0},
        {0, 1, 0, 0, 640, 1000, 224, 0},
        {0, 1, 0, 0, -200, 1000, 0, 0},  // clamped, never wrapped
        {0, 1, 0, 0, 2000, 1000, 255, 0},
        {1, 0, 1, 0, 0, 2336, 128, 0},
        {1, 0, 0, 1, 0, 2336, 128, 0},
        {1, 0, 1, 1, 0, 4672, 128, 0},
        {0, 1, 0, 0, 0, 1000, 32, 1},
        {1, 1, 0, 0, 640, 1168, 224, 1},
        {1, 1, 1, 0, -200, 2336, 0, 1},
    };
    for (const Case &c : cases) {
        rec_.calls.clear();
        seed = 1;
        // In the at cases the player stands at 640 - x (640, 0 and 840), never at x, so the pan
        // shows the x that was passed and not the player's.
        player_.x = c.at ? 640 - c.x : c.x;
        set_sound_playback_speed(c.ff, c.fff);
        if (c.at)
            play_sound(smp_[2], c.pitch, 1, c.x);
        else
            play_sound(smp_[2], c.pitch, c.pan_wanted, player_.x);
        ASSERT_EQ(rec_.calls.size(), 1u);
        const Call &p = rec_.calls[0];
        EXPECT_EQ(p.what, smp_[2]);
        EXPECT_EQ(p.freq, c.freq) << "x " << c.x;
        EXPECT_EQ(p.pan, c.pan) << "x " << c.x;
        // The volume is options.snd_volume, unchanged by pitch or pan.
        EXPECT_EQ(p.vol, 200);
        EXPECT_EQ(p.loop, 0);
    }
}

TEST_F(SoundTest, LowestPitchAtFastFastForwardPlaysAt3700)
{
    double s = 1;
    // The search finds a seed whose first draw is a multiple of 300. That gives the lowest pitch,
    // 925, which four times over is 3700.
    for (;; s++) {
        seed = s;
        if (new_rand() % 300 == 0)
            break;
    }
    seed = s;
    set_sound_playback_speed(1, 1);
    play_sound(smp_[2], 1, 0, 320);
    ASSERT_EQ(rec_.calls.size(), 1u);
    EXPECT_EQ(rec_.calls[0].freq, 3700);
}

TEST_F(SoundTest, SilentCasesAndTheGenerator)
{
    seed = 1;
    options.snd_volume = 0;
    play_sound(smp_[2], 1, 0, 320);
    // The generator is drawn even when nothing can be heard, so the draws that follow stay the
    // same.
    EXPECT_NE(seed, 1.0); // drawn even at volume 0
    options.snd_volume = 200;
    seed = 1;
    play_sound(nullptr, 1, 1, 320);
    EXPECT_NE(seed, 1.0); // and for a missing sample
    seed = 1;
    set_game_sounds_silent(1);
    play_sound(smp_[2], 1, 1, 320);
    // With game sounds silent, neither the generator nor the output is touched.
    EXPECT_EQ(seed, 1.0); // check mode draws nothing
    EXPECT_TRUE(rec_.calls.empty());
}

TEST(JumpHeight, BySpeed)
{
    struct {
        double sy;
        int height;
    } cases[] = {{-22.5, 2}, {-22, 1}, {-15.5, 1}, {-15, 0}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(jump_height(c.sy), c.height) << c.sy;
}

// A game's passes in a window: the sounds of its steps.
class GameSoundTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The whole game, the demo, the profile and the swap screen are saved, because these tests
        // run real passes on them.
        saved_game_ = game;
        saved_demo_ = demo;
        saved_profile_ = profile;
        saved_swap_ = swap_screen;
        profile = nullptr;
        swap_screen = nullptr; // nothing drawn
        demo = create_replay(100);
        game_windowed = 1;
        cycle_count = 1; // a drawn pass never waits for the tick
        recorder = Trecorder();
        recorder.recording = 1;
        game_run = Tgame_run();
        game_run.settings = classic_settings();
        game_run.playing = 1;
        sim_new_game(game, 1, game_run.settings);
        sim_begin(game);
        init_control(get_controls());
        // The hook captures nothing so that it can convert to a function pointer. That is why
        // polled_ is a static member.
        input_driver.poll_controls = [](Tcontrol *c) { c->flags = polled_; };
    }
    void TearDown() override
    {
        game_windowed = 0;
        cycle_count = 0;
        destroy_replay(demo);
        demo = saved_demo_;
        profile = saved_profile_;
        swap_screen = saved_swap_;
        recorder = Trecorder();
        game_run = Tgame_run();
        init_control(get_controls());
        game = saved_game_;
        SoundTest::TearDown();
    }
    // A new game whose player stands with speed sx at x, jump released.
    void stand(double x, double sx)
    {
        sim_new_game(game, 1, game_run.settings);
        sim_begin(game);
        polled_ = 0;
        // One pass with no key down settles the player into standing. The calls are cleared
        // afterwards, so the jump pass's calls are the only ones left.
        play_pass();
        ASSERT_EQ(player_.status, PLAYER_STANDING);
        player_.x = x;
        player_.sx = sx;
        rec_.calls.clear();
    }
    // The keys that each pass sees, set by the tests between passes.
    static unsigned char polled_;
    Tgame_state saved_game_;
    Treplay *saved_demo_;
    Tprofile *saved_profile_;
    BITMAP *saved_swap_;
};

unsigned char GameSoundTest::polled_ = 0;

// The jump's sample follows its height, panned to where the player left the ground.
TEST_F(GameSoundTest, JumpSoundByHeight)
{
    custom.jump_sound[0] = smp_[3];
    custom.jump_sound[1] = smp_[4];
    custom.jump_sound[2] = smp_[5];
    struct {
        double sx; // the jump leaves upward with twice the speed (after a step's slowing)
        SAMPLE *s;
    } cases[] = {{0.001, smp_[3]}, {-8, smp_[3]}, {10, smp_[4]}, {-13, smp_[5]}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sx);
        stand(150, c.sx);
        polled_ = CTRL_JUMP;
        play_pass();
        ASSERT_EQ(player_.status, PLAYER_RISING);
        ASSERT_EQ(rec_.calls.size(), 1u);
        EXPECT_EQ(rec_.calls[0].what, c.s);
        // The pan is taken from x 150, where the jump began.
        EXPECT_EQ(rec_.calls[0].pan, sound_pan_for_x(150));
        EXPECT_EQ(rec_.calls[0].loop, 0);
    }

    // A character without the medium sample jumps silently there.
    custom.jump_sound[1] = nullptr;
    stand(150, 10);
    polled_ = CTRL_JUMP;
    play_pass();
    EXPECT_EQ(player_.status, PLAYER_RISING);
    // With the slot null, no call reaches the output at all.
    EXPECT_TRUE(rec_.calls.empty());
}

// A jump is heard where the jumper is, whichever player the game holds.
TEST_F(SoundTest, JumpSoundPansToTheJumper)
{
    custom.jump_sound[0] = smp_[3];
    for (double x : {0.0, 640.0}) {
        rec_.calls.clear();
        // The pan follows the x passed in, whatever game.player holds.
        play_jump_sound(0, x);
        ASSERT_EQ(rec_.calls.size(), 1u);
        EXPECT_EQ(rec_.calls[0].pan, sound_pan_for_x(x)) << x;
    }
}

// A replay's speed keys reach the sounds: Right held doubles them, released they are back.
TEST_F(SoundTest, ReplaySpeedKeysReachTheSounds)
{
    Tgame_run s{};
    s.playing = 1;
    s.next_floor = -1;
    int freq[2] = {0, 0};
    for (int held : {1, 0}) {
        // key is the library's global key array, which playback_keys reads.
        key[KEY_RIGHT] = held;
        playback_keys(&s);
        rec_.calls.clear();
        play_sound(smp_[2], 0, 0, 320);
        ASSERT_EQ(rec_.calls.size(), 1u);
        // freq is indexed by held, so freq[1] is the frequency with Right down.
        freq[held] = rec_.calls[0].freq;
    }
    EXPECT_EQ(freq[1], 2000);
    EXPECT_EQ(freq[0], 1000);
}

TEST_F(SoundTest, MenuMusicNeverStacksAndFollowsFocus)
{
    startMenuMusic();
    startMenuMusic();
    // The second start stops the first voice before playing again, so only one stays.
    EXPECT_EQ(rec_.playing(bg_menu), 1);
    const Call &p = rec_.calls.back();
    EXPECT_EQ(p.kind, Call::PLAY);
    EXPECT_EQ(p.vol, 150);
    EXPECT_EQ(p.pan, 128);
    EXPECT_EQ(p.freq, 1000);
    EXPECT_EQ(p.loop, 1);

    hasFocus = 0;
    checkMenuFocus();
    EXPECT_EQ(rec_.playing(bg_menu), 0);
    checkMenuFocus(); // no change, nothing happens
    hasFocus = 1;
    checkMenuFocus();
    EXPECT_EQ(rec_.playing(bg_menu), 1);
    // The three plays are the two starts and the one after focus came back; the unchanged check
    // added none.
    EXPECT_EQ(rec_.count(Call::PLAY), 3);

    // Inside the post-game replay menu focus changes leave the music alone.
    in_replay_menu = 1;
    size_t before = rec_.calls.size();
    hasFocus = 0;
    checkMenuFocus();
    hasFocus = 1;
    checkMenuFocus();
    // No call at all is made while in the replay menu.
    EXPECT_EQ(rec_.calls.size(), before);

    bg_menu = nullptr;
    in_replay_menu = 0;
    startMenuMusic();
    stopMenuMusic();
    // With bg_menu null, both start and stop send nothing.
    EXPECT_EQ(rec_.calls.size(), before);
}

TEST_F(SoundTest, GameMusicPicksSampleMidiOrBeat)
{
    MIDI *midi = (MIDI *)&rec_; // never played for real

    custom.bg_music = smp_[3];
    startGameMusic();
    ASSERT_GE(gameMusicVoiceID, 0);
    EXPECT_EQ(rec_.calls.back().what, smp_[3]);
    EXPECT_EQ(rec_.calls.back().loop, 1);
    int voice = gameMusicVoiceID;
    stopGameMusic();
    EXPECT_EQ(rec_.count(Call::VOICE_STOP), 1);
    // calls[0] is the PLAY and calls[1] stops exactly the voice it returned.
    EXPECT_EQ(rec_.calls[1].voice, voice);
    EXPECT_EQ(gameMusicVoiceID, -1);
    // After the stop gameMusicVoiceID is -1, so a second stop has no voice to stop.
    stopGameMusic(); // a stopped voice is never stopped again
    EXPECT_EQ(rec_.count(Call::VOICE_STOP), 1);

    rec_.calls.clear();
    custom.bg_music = nullptr;
    custom.bg_midi = midi;
    startGameMusic();
    EXPECT_EQ(gameMusicVoiceID, -1);
    ASSERT_EQ(rec_.calls.size(), 2u);
    // The MIDI volume is set before the MIDI is played, and no voice id is taken.
    EXPECT_EQ(rec_.calls[0].kind, Call::MIDI_VOLUME);
    EXPECT_EQ(rec_.calls[0].vol, 150);
    EXPECT_EQ(rec_.calls[1].kind, Call::MIDI_PLAY);
    stopGameMusic();
    EXPECT_EQ(rec_.count(Call::MIDI_STOP), 1);

    rec_.calls.clear();
    custom.bg_midi = nullptr;
    startGameMusic();
    // With neither a sample nor a MIDI, the game music falls back to the looping beat.
    EXPECT_EQ(rec_.calls.back().what, bg_beat);
    EXPECT_GE(gameMusicVoiceID, 0);
    stopGameMusic();
    EXPECT_EQ(rec_.playing(bg_beat), 0);

    // Music volume 0: no music, and nothing to stop.
    rec_.calls.clear();
    options.msc_volume = 0;
    custom.bg_music = smp_[3];
    startGameMusic();
    EXPECT_EQ(gameMusicVoiceID, -1);
    // At music volume 0 nothing starts, so gameMusicVoiceID stays -1 and stop sends nothing.
    EXPECT_EQ(rec_.count(Call::PLAY), 0);
    stopGameMusic();
    EXPECT_EQ(rec_.count(Call::VOICE_STOP), 0);
}

// The step's events to sounds: every slot a sample of its own, the player, the jump and the
// landing at three different places, so a wrong sample, pan or pitch shows.
class StepSoundTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        for (int i = 0; i < 9; i++) saved_sounds_[i] = sounds[i];
        for (int i = 0; i < 3; i++) saved_speaker_[i] = speaker[i];
        for (int i = 0; i < 10; i++) saved_combo_[i] = combo_sound[i];
        for (SAMPLE *&s : slot_)
            s = create_sample(16, 0, 22050, 4);
        // The 27 samples are dealt in order to sounds, speaker, combo_sound, the three jump slots,
        // falling and edge, so each slot holds a sample of its own.
        SAMPLE **next = slot_;
        for (SAMPLE *&s : sounds) s = *next++;
        for (SAMPLE *&s : speaker) s = *next++;
        for (SAMPLE *&s : combo_sound) s = *next++;
        for (SAMPLE *&s : custom.jump_sound) s = *next++;
        custom.falling = *next++;
        custom.edge = *next++;
        game_ = Tgame_state();
        game_.player.x = 500;
        game_.jump_x = 100;
        game_.land_x = 300;
        // Tier 3 makes the combo case expect combo_sound[3] and no other slot.
        game_.combo_tier = 3;
    }
    void TearDown() override
    {
        for (int i = 0; i < 9; i++) sounds[i] = saved_sounds_[i];
        for (int i = 0; i < 3; i++) speaker[i] = saved_speaker_[i];
        for (int i = 0; i < 10; i++) combo_sound[i] = saved_combo_[i];
        SoundTest::TearDown();
        for (SAMPLE *s : slot_)
            destroy_sample(s);
    }
    SAMPLE *slot_[9 + 3 + 10 + 3 + 2];
    SAMPLE *saved_sounds_[9], *saved_speaker_[3], *saved_combo_[10];
    Tgame_state game_;
};

TEST_F(StepSoundTest, EachEventPlaysItsSample)
{
    // pitched: the first draw after seed 1 (28143): 925 + 28143 % 300
    const int P = 1168, N = 1000;
    const int at_x = sound_pan_for_x(500), at_jump = sound_pan_for_x(100), at_land = sound_pan_for_x(300);
    struct Heard {
        Call::Kind kind;
        // This is the slot's address, dereferenced when the case is checked, so the test compares
        // against whatever sample the slot holds then.
        SAMPLE *const *s;
        int pan, freq;
    };
    struct Case {
        unsigned ev;
        std::vector<Heard> heard;
    } cases[] = {
        {EV_JUMP_LOW, {{Call::PLAY, &custom.jump_sound[0], at_jump, P}}},
        {EV_JUMP_MEDIUM, {{Call::PLAY, &custom.jump_sound[1], at_jump, P}}},
        {EV_JUMP_HIGH, {{Call::PLAY, &custom.jump_sound[2], at_jump, P}}},
        {EV_LAND, {{Call::PLAY, &sounds[8], at_land, P}}},
        {EV_EDGE, {{Call::PLAY, &custom.edge, at_x, P}}},
        {EV_SPEED_UP, {{Call::PLAY, &sounds[4], 128, N}}},
        {EV_HURRY, {{Call::PLAY, &speaker[0], 128, N}}},
        {EV_THUD, {{Call::PLAY, &sounds[6], at_x, N}, {Call::STOP, &custom.falling, 0, 0}}},
        {EV_FALLING, {{Call::PLAY, &custom.falling, at_x, N}}},
        {EV_CELEBRATION, {{Call::PLAY, &sounds[2], 128, N}}},
        {EV_COMBO, {{Call::PLAY, &combo_sound[3], 128, N}}},
        {EV_GAME_OVER, {{Call::PLAY, &speaker[1], 128, N}}},
        {EV_JUMP_SEQUENCE, {}},
        {EV_SPARK, {}},
        {EV_FALL_ENDED, {}},
        // a step's sounds in the order the step makes them; each pitch its own draw
        {EV_JUMP_MEDIUM | EV_HURRY | EV_SPEED_UP | EV_LAND | EV_COMBO | EV_FALLING | EV_GAME_OVER | EV_THUD |
             EV_CELEBRATION | EV_EDGE,
         {{Call::PLAY, &custom.jump_sound[1], at_jump, P},
          {Call::PLAY, &speaker[0], 128, N},
          {Call::PLAY, &sounds[4], 128, N},
          {Call::PLAY, &sounds[8], at_land, 925 + 2839 % 300},
          {Call::PLAY, &combo_sound[3], 128, N},
          {Call::PLAY, &custom.falling, at_x, N},
          {Call::PLAY, &speaker[1], 128, N},
          {Call::PLAY, &sounds[6], at_x, N},
          {Call::STOP, &custom.falling, 0, 0},
          {Call::PLAY, &sounds[2], 128, N},
          {Call::PLAY, &custom.edge, at_x, 925 + 60346 % 300}}},
    };
    // the pans tell the three places apart
    ASSERT_NE(at_x, at_jump);
    ASSERT_NE(at_x, at_land);
    ASSERT_NE(at_jump, at_land);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "events 0x" << std::hex << c.ev);
        rec_.calls.clear();
        seed = 1;
        play_step_sounds(c.ev, game_);
        // The count must match before any index is compared; a missing or extra call stops the
        // case.
        ASSERT_EQ(rec_.calls.size(), c.heard.size());
        for (size_t i = 0; i < c.heard.size(); i++) {
            SCOPED_TRACE(i);
            const Call &got = rec_.calls[i];
            const Heard &want = c.heard[i];
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.what, *want.s);
            // STOP calls carry no pan, frequency or volume.
            if (want.kind != Call::PLAY) continue;
            EXPECT_EQ(got.pan, want.pan);
            EXPECT_EQ(got.freq, want.freq);
            EXPECT_EQ(got.vol, 200);
            EXPECT_EQ(got.loop, 0);
        }
    }
}

// The combo's sample follows its tier, from the first to the last.
TEST_F(StepSoundTest, ComboPlaysTheSampleOfItsTier)
{
    // Tiers 0 and 9 are the first and last of combo_sound's ten slots.
    for (int tier : {0, 9}) {
        rec_.calls.clear();
        game_.combo_tier = tier;
        play_step_sounds(EV_COMBO, game_);
        ASSERT_EQ(rec_.calls.size(), 1u);
        EXPECT_EQ(rec_.calls[0].what, combo_sound[tier]) << tier;
    }
}
} // namespace
