// Golden traces of the step: scripted control flags played through sim_step and the step's
// sounds, one line per step that had events. The whole games of tests/golden only see the
// step's sums; these catch an event a pass late, two pieces of the step swapped, or the wrong
// sample on a pass (tests/step_traces/README.md).
#include <gtest/gtest.h>

#include <allegro.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "characters/custom.h"
#include "platform/drivers.h"
#include "records/options.h"
#include "sim/controls.h"
#include "sim/rand.h"
#include "sim/state.h"
#include "sim/step.h"
#include "ui/game_sound.h"

namespace {

struct FlagScript {
    uint32_t seed = 0;
    int rejump = 0;
    std::vector<unsigned char> flags;   // one a step
};

// "seed N", "rejump 0|1", then runs "KEYS COUNT" (KEYS from L, R, J, or "-" for none);
// "#" starts a comment line.
bool read_flag_script(const std::string &path, FlagScript *out, std::string *why)
{
    std::ifstream in(path);
    if (!in) {
        *why = "cannot open " + path;
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string a;
        long count = -1;
        words >> a >> count;
        if (a == "seed" && count >= 0) {
            out->seed = (uint32_t)count;
        } else if (a == "rejump" && (count == 0 || count == 1)) {
            out->rejump = (int)count;
        } else if (count > 0 && count <= 100000) {
            unsigned char f = 0;
            for (char c : a) {
                if (c == 'L') f |= CTRL_LEFT;
                else if (c == 'R') f |= CTRL_RIGHT;
                else if (c == 'J') f |= CTRL_JUMP;
                else if (c != '-') count = -1;
            }
            if (count < 0) {
                *why = path + ":" + std::to_string(n) + ": unknown key in \"" + line + "\"";
                return false;
            }
            out->flags.insert(out->flags.end(), (size_t)count, f);
        } else {
            *why = path + ":" + std::to_string(n) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

std::string event_names(unsigned ev)
{
    static const struct {
        unsigned bit;
        const char *name;
    } names[] = {
        {EV_JUMP_LOW, "JUMP_LOW"},   {EV_JUMP_MEDIUM, "JUMP_MEDIUM"},   {EV_JUMP_HIGH, "JUMP_HIGH"},
        {EV_LAND, "LAND"},           {EV_EDGE, "EDGE"},                 {EV_SPEED_UP, "SPEED_UP"},
        {EV_HURRY, "HURRY"},         {EV_THUD, "THUD"},                 {EV_FALLING, "FALLING"},
        {EV_CELEBRATION, "CELEBRATION"}, {EV_COMBO, "COMBO"},           {EV_GAME_OVER, "GAME_OVER"},
        {EV_JUMP_SEQUENCE, "JUMP_SEQUENCE"}, {EV_SPARK, "SPARK"},       {EV_FALL_ENDED, "FALL_ENDED"},
    };
    std::string s;
    for (const auto &n : names)
        if (ev & n.bit) {
            s += s.empty() ? "" : "+";
            s += n.name;
            ev &= ~n.bit;
        }
    if (ev) s += (s.empty() ? "" : "+") + std::to_string(ev);   // a bit this table lacks
    return s;
}

// The samples the step's sounds may use, each a sample of its own, named by its slot.
struct NamedSlots {
    std::map<const SAMPLE *, std::string> names;
    std::vector<SAMPLE *> made;

    void fill(SAMPLE **slot, const std::string &name)
    {
        *slot = create_sample(16, 0, 22050, 4);
        made.push_back(*slot);
        names[*slot] = name;
    }
    std::string name_of(const SAMPLE *s) const
    {
        auto it = names.find(s);
        return it == names.end() ? "?" : it->second;
    }
    ~NamedSlots()
    {
        for (SAMPLE *s : made) destroy_sample(s);
    }
};

NamedSlots *slots_heard = nullptr;
std::string *heard = nullptr;   // the sounds of the step being played

int hear_play(const SAMPLE *s, int vol, int pan, int freq, int loop)
{
    (void)vol;
    char buf[96];
    snprintf(buf, sizeof buf, " %s@%d/%d%s", slots_heard->name_of(s).c_str(), pan, freq, loop ? "/loop" : "");
    *heard += buf;
    return 0;
}
void hear_stop(const SAMPLE *s) { *heard += " stop:" + slots_heard->name_of(s); }

class StepTrace : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_options_ = options;
        saved_custom_ = custom;
        saved_seed_ = seed;
        for (int i = 0; i < 9; i++) saved_sounds_[i] = sounds[i];
        for (int i = 0; i < 3; i++) saved_speaker_[i] = speaker[i];
        for (int i = 0; i < 10; i++) saved_combo_[i] = combo_sound[i];

        use_null_platform();
        set_check_mode(0);
        set_sound_playback_speed(0, 0);
        options.snd_volume = 200;
        std::memset(&custom, 0, sizeof custom);
        char name[32];
        for (int i = 0; i < 3; i++) {
            snprintf(name, sizeof name, "jump_sound[%d]", i);
            slots_.fill(&custom.jump_sound[i], name);
            snprintf(name, sizeof name, "speaker[%d]", i);
            slots_.fill(&speaker[i], name);
        }
        slots_.fill(&custom.falling, "falling");
        slots_.fill(&custom.edge, "edge");
        for (int i = 0; i < 9; i++) {
            snprintf(name, sizeof name, "sounds[%d]", i);
            slots_.fill(&sounds[i], name);
        }
        for (int i = 0; i < 10; i++) {
            snprintf(name, sizeof name, "combo_sound[%d]", i);
            slots_.fill(&combo_sound[i], name);
        }
        slots_heard = &slots_;
        heard = &heard_;
        audio_driver.play_sample = hear_play;
        audio_driver.stop_sample = hear_stop;
    }
    void TearDown() override
    {
        use_null_platform();
        slots_heard = nullptr;
        heard = nullptr;
        options = saved_options_;
        custom = saved_custom_;
        seed = saved_seed_;
        for (int i = 0; i < 9; i++) sounds[i] = saved_sounds_[i];
        for (int i = 0; i < 3; i++) speaker[i] = saved_speaker_[i];
        for (int i = 0; i < 10; i++) combo_sound[i] = saved_combo_[i];
    }

    // One line per step with events: the step, its events, the state the order of the
    // step's pieces shows in, what the events carry, and the sounds played.
    std::vector<std::string> trace_of(const FlagScript &script)
    {
        Tgame_settings s = classic_settings();
        s.rejump = script.rejump;
        Tgame_state g;
        sim_new_game(g, script.seed, s);
        sim_begin(g);
        new_srand(1);   // the pitches are drawn from the cosmetic generator
        std::vector<std::string> lines;
        for (unsigned char flags : script.flags) {
            const unsigned ev = sim_step(g, flags, s);
            heard_.clear();
            play_step_sounds(ev, g);
            if (ev == 0 && heard_.empty()) continue;
            const Tplayer &p = g.player;
            std::ostringstream l;
            l << g.ps.step_count << ' ' << event_names(ev) << " floor=" << p.level << " x=" << (int)p.x
              << " y=" << (int)p.y << " status=" << p.status << " combo=" << p.in_combo << '/'
              << p.acc_level << '/' << p.acc_jumps << " score=" << p.score << " edge=" << p.edge << '/'
              << p.edge_drawn;
            if (ev & EV_COMBO)
                l << " entry=" << g.combo.start << '-' << g.combo.end << '/' << g.combo.length << " tier="
                  << g.combo_tier;
            if (ev & EV_JUMP_SEQUENCE)
                for (int i = 0; i < g.sequence_count; i++)
                    l << " seq=" << g.sequences[i].start << ':' << g.sequences[i].dist << 'x'
                      << g.sequences[i].num;
            if (ev & EV_CELEBRATION) l << " celebrated=" << g.celebrated_floor;
            if (ev & EV_FALLING) l << " lost=" << p.biggest_lost_combo << " no_combo=" << p.no_combo_top_floor;
            if (heard_.size()) l << " |" << heard_;
            lines.push_back(l.str());
        }
        const Tplayer &p = g.player;
        std::ostringstream end;
        end << "end steps=" << g.ps.step_count << " floor=" << p.level << " score=" << p.score
            << " best_combo=" << p.best_combo << " dead=" << p.dead << " offset=" << g.map.offset;
        lines.push_back(end.str());
        return lines;
    }

    // The flags of tests/step_traces/NAME.flags give NAME.trace, line for line. With
    // VORLAKEN_STEP_TRACE_OUT set, the traces are written there instead (to make them).
    void check_trace(const std::string &name)
    {
        const std::string dir = std::string(TEST_SOURCE_DIR) + "/step_traces/";
        FlagScript script;
        std::string why;
        ASSERT_TRUE(read_flag_script(dir + name + ".flags", &script, &why)) << why;
        ASSERT_FALSE(script.flags.empty());
        const std::vector<std::string> actual = trace_of(script);

        if (const char *out = std::getenv("VORLAKEN_STEP_TRACE_OUT")) {
            std::ofstream o(std::string(out) + "/" + name + ".trace");
            for (const std::string &l : actual) o << l << '\n';
            ASSERT_TRUE(o.good());
            return;
        }
        std::ifstream in(dir + name + ".trace");
        ASSERT_TRUE(in.good()) << "missing " << dir << name << ".trace";
        std::vector<std::string> expected;
        for (std::string l; std::getline(in, l);) expected.push_back(l);
        const size_t n = std::min(expected.size(), actual.size());
        for (size_t i = 0; i < n; i++)
            ASSERT_EQ(expected[i], actual[i]) << name << ".trace line " << i + 1 << " (expected first)";
        ASSERT_EQ(expected.size(), actual.size()) << name << ": lines of the trace";
    }

    NamedSlots slots_;
    std::string heard_;
    Toptions saved_options_;
    Tcustom saved_custom_;
    double saved_seed_;
    SAMPLE *saved_sounds_[9], *saved_speaker_[3], *saved_combo_[10];
};

// Standing on an edge: the edge sound on the 11th step there and again every 50 steps.
TEST_F(StepTrace, EdgeStand) { check_trace("edge_stand"); }

// A combo's timer running out on the pass that lands a jump of two floors: the combo scores
// on that pass and the landing starts the next one.
TEST_F(StepTrace, ComboClosingOnTheLandingPass) { check_trace("combo_on_landing"); }

// A run of equal jumps closed by the fall off the bottom, on the death pass (the last pass
// the check mode plays), then the thud and the game-over call.
TEST_F(StepTrace, SequenceClosingOnTheDeathPass) { check_trace("sequence_on_death"); }

}  // namespace
