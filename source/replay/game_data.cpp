// The game record of a re-simulated replay and the XML check report built from it.
#include "replay/game_data.h"
#include "data/c_numbers.h"
#include "replay/replay.h"
#include "sim/controls.h"
#include "sim/player.h"
#include "sim/combo.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// All switches start off, so the report carries the player, the game settings and both result
// blocks, with no combos, jumps, keys or timing samples, and not in the tiny form.
Tcommandline cmdline = {0, 0, 0, 0, 0};

Tgame_data *create_game_data()
{
    // The lists are large; only their counts need zeroing, but a clean record costs little.
    Tgame_data *gd = (Tgame_data *)calloc(1, sizeof(Tgame_data));
    return gd;
}

void destroy_game_data(Tgame_data *gd)
{
    // free() of a null pointer does nothing, so a failed create_game_data result can be passed
    // here.
    free(gd);
}

void add_combo(Tgame_data *gd, const Tgd_combo *c)
{
    // The count must index the fixed array. With 5000 stored, or with a negative count, the combo
    // is dropped without notice and the count stays as it is.
    if (!gd || !c || gd->comboPosts < 0 || gd->comboPosts >= GD_MAX_COMBOS)
        return;
    gd->combos[gd->comboPosts++] = *c;
}

void add_jump_sequence(Tgame_data *gd, const Tgd_jump_sequence *js)
{
    // Sequences of zero jumps carry nothing and are skipped before the capacity check.
    if (!gd || !js || js->num == 0 || gd->jumpPosts < 0 || gd->jumpPosts >= GD_MAX_JUMPS)
        return;
    gd->jumps[gd->jumpPosts++] = *js;
}

void record_game_events(Tgame_data *gd, unsigned events, const Tgame_state &g)
{
    if (!gd) return;
    // Both bits may be set in one step. Every sequence the step holds is offered in order, and
    // each goes through add_jump_sequence's own checks.
    if (events & EV_COMBO) add_combo(gd, &g.combo);
    if (events & EV_JUMP_SEQUENCE)
        for (int i = 0; i < g.sequence_count; i++) add_jump_sequence(gd, &g.sequences[i]);
}

void fill_game_data(Tgame_data *gd, const Tplayer *p, const Treplay *r)
{
    // gd and p are read without a check. r may be null or hold no records, which leaves every
    // press count at 0.
    gd->score = game_score(*p);
    gd->floor = p->level;
    gd->combo = p->best_combo;
    gd->no_combo_top_floor = p->no_combo_top_floor;
    gd->biggest_lost_combo = p->biggest_lost_combo;
    for (int i = 0; i < 5; i++) {
        gd->ccc[i] = p->ccc[i];
        gd->jc[i] = p->jcTop[i];
    }
    // presses are rising edges: a record that keeps a bit of the one before adds nothing
    static const int masks[7] = {CTRL_JUMP, CTRL_LEFT, CTRL_RIGHT, CTRL_UP, CTRL_DOWN, CTRL_ENTER,
                                 CTRL_END_OF_RECORDING};
    int presses[7] = {0, 0, 0, 0, 0, 0, 0};
    if (r && r->data) {
        int prev = 0;
        // The scan runs over records, not steps: records {JUMP}, {JUMP|LEFT}, {LEFT} give jump 1
        // and left 1 however many steps each lasts, and because prev starts at 0 a key already
        // held in the first record counts.
        for (int k = 0; k < r->size; k++) {
            int f = r->data[k].key_flags;
            for (int m = 0; m < 7; m++)
                if ((f & masks[m]) && !(prev & masks[m])) presses[m]++;
            prev = f;
        }
    }
    // Only the jump, left and right counts are stored in the record.
    gd->jump = presses[0];
    gd->left = presses[1];
    gd->right = presses[2];
}

void print_check_report(Tgame_data *gd)
{
    if (!gd) return;
    // Nothing is printed when the report cannot be built, either because gd has no replay or
    // because memory ran out.
    char *text = getGameDataXML(gd);
    if (!text) return;
    fputs(text, stdout);
    fflush(stdout);
    free(text);
}

namespace {

// Appends formatted text; the formats are this file's own literals.
void appendf(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 256-byte buffer first. Only longer output takes a second pass into a string sized
// from the first pass's count, with va_start called again because the first pass used up the list.
// An output of 300 characters gives n = 300, a 301-byte buffer and 300 bytes appended; an encoding
// error (n < 0) appends nothing.
void appendf(std::string &out, const char *format, ...)
{
    char small[256];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n < 0)
        return;
    if ((size_t)n < sizeof small) {
        out.append(small, (size_t)n);
        return;
    }
    // The extra byte holds the terminator that vsnprintf writes.
    std::string big((size_t)n + 1, '\0');
    va_start(ap, format);
    vsnprintf(&big[0], big.size(), format, ap);
    va_end(ap);
    out.append(big.data(), (size_t)n);
}

// A replay text field, at most width bytes, with XML's reserved characters escaped.
std::string xml_text(const char *field, size_t width)
{
    return xml_escape(replay_field_text(field, width));
}

// The floor sample as a whole number; one value (0) where truncation is undefined.
int floor_sample(float f)
{
    // NaN compares unequal to itself. The bounds lie one past the int range, so every value that
    // truncates into it is kept: 12.7 gives 12, -0.5 gives 0, and 3e9 or infinity gives 0.
    double d = f;
    if (d != d || !(d > -2147483649.0 && d < 2147483648.0))
        return 0;
    return (int)d;
}

// One column of the report. ccc and jc point at five-level arrays held by the replay or by the
// game record.
struct Side {
    int32_t score, floor, combo, no_combo_top_floor, biggest_lost_combo;
    const int32_t *ccc, *jc;
};

// The replay's claims decide which levels are listed on both sides, so the two blocks have the
// same elements. A claimed ccc[2] of 4 lists level 3 in each block, each with its own side's
// count.
void results_block(std::string &out, const Side &s, const Treplay *claims)
{
    appendf(out, "      <score>%d</score>\n", (int)s.score);
    appendf(out, "      <floor>%d</floor>\n", (int)s.floor);
    appendf(out, "      <combo>%d</combo>\n", (int)s.combo);
    appendf(out, "      <no_combo_floor>%d</no_combo_floor>\n", (int)s.no_combo_top_floor);
    appendf(out, "      <lost_combo>%d</lost_combo>\n", (int)s.biggest_lost_combo);
    // Both sides list the levels the replay claims.
    for (int l = 1; l <= 5; l++)
        if (claims->ccc[l - 1] > 0)
            appendf(out, "      <ccc level=\"%d\">%d</ccc>\n", l, (int)s.ccc[l - 1]);
    for (int l = 1; l <= 5; l++)
        if (claims->jc[l - 1] > 0)
            appendf(out, "      <js level=\"%d\">%d</js>\n", l, (int)s.jc[l - 1]);
}

// Requires exact equality of every result and of all five ccc and jc levels, claimed or not. The
// tiny report rests on this comparison alone.
bool results_match(const Tgame_data *gd, const Treplay *r)
{
    if (gd->score != r->score || gd->floor != r->floor || gd->combo != r->combo ||
        gd->no_combo_top_floor != r->no_combo_top_floor ||
        gd->biggest_lost_combo != r->biggest_lost_combo)
        return false;
    for (int i = 0; i < 5; i++)
        if (gd->ccc[i] != r->ccc[i] || gd->jc[i] != r->jc[i])
            return false;
    return true;
}

std::string build_report(const Tgame_data *gd, const Treplay *r)
{
    std::string out;
    // The 6-byte header need not end in a NUL, because xml_text stops at the width.
    std::string header = xml_text(r->header, 6);
    appendf(out, "<vkrcheck_results file_status=\"ok\" header=\"%s\" date=\"%s\">\n", header.c_str(),
            xml_text(r->date, sizeof r->date).c_str());
    // The tiny form ends here, with only the header attributes and one result element.
    if (cmdline.tiny) {
        appendf(out, "  <result>%s</result>\n", results_match(gd, r) ? "match" : "mismatch");
        out += "</vkrcheck_results>\n";
        return out;
    }

    out += "  <player>\n";
    appendf(out, "    <name>%s</name>\n", xml_text(r->name, sizeof r->name).c_str());
    out += "  </player>\n";
    out += "  <game>\n";
    appendf(out, "    <comment>%s</comment>\n", xml_text(r->comment, sizeof r->comment).c_str());
    out += "    <settings>\n";
    appendf(out, "      <floor_shrink>%d</floor_shrink>\n", (int)r->floor_shrink);
    appendf(out, "      <floor_size>%d</floor_size>\n", (int)r->floor_size);
    appendf(out, "      <speed_increase>%d</speed_increase>\n", (int)r->speed_increase);
    appendf(out, "      <start_speed>%d</start_speed>\n", (int)r->start_speed);
    appendf(out, "      <gravity>%d</gravity>\n", (int)r->gravity);
    appendf(out, "      <rejump>%d</rejump>\n", (int)r->rejump);
    out += "    </settings>\n";
    out += "  </game>\n";

    out += "  <results>\n";
    out += "    <claimed_results>\n";
    results_block(out, Side{r->score, r->floor, r->combo, r->no_combo_top_floor,
                            r->biggest_lost_combo, r->ccc, r->jc}, r);
    out += "    </claimed_results>\n";
    out += "    <actual_results>\n";
    results_block(out, Side{gd->score, gd->floor, gd->combo, gd->no_combo_top_floor,
                            gd->biggest_lost_combo, gd->ccc, gd->jc}, r);
    out += "    </actual_results>\n";
    if (cmdline.combos) {
        out += "    <combos>\n";
        // The count is clamped into 0..GD_MAX_COMBOS, so the loop stays inside the array whatever
        // the count holds.
        int n = gd->comboPosts < 0 ? 0 : gd->comboPosts > GD_MAX_COMBOS ? GD_MAX_COMBOS : gd->comboPosts;
        for (int i = 0; i < n; i++)
            appendf(out, "      <combo start=\"%d\" end=\"%d\">%d</combo>\n", (int)gd->combos[i].start,
                    (int)gd->combos[i].end, (int)gd->combos[i].length);
        out += "    </combos>\n";
    }
    if (cmdline.jumps) {
        out += "    <jumps>\n";
        int n = gd->jumpPosts < 0 ? 0 : gd->jumpPosts > GD_MAX_JUMPS ? GD_MAX_JUMPS : gd->jumpPosts;
        for (int i = 0; i < n; i++)
            appendf(out, "      <sequence dist=\"%d\" start=\"%d\">%d</sequence>\n",
                    (int)gd->jumps[i].dist, (int)gd->jumps[i].start, (int)gd->jumps[i].num);
        out += "    </jumps>\n";
    }
    out += "  </results>\n";

    if (cmdline.keys) {
        out += "  <keys>\n";
        appendf(out, "    <left>%d</left>\n", (int)gd->left);
        appendf(out, "    <right>%d</right>\n", (int)gd->right);
        appendf(out, "    <jump>%d</jump>\n", (int)gd->jump);
        out += "  </keys>\n";
    }
    if (cmdline.sd) {
        out += "  <sd>\n";
        // The sample count comes from the replay file and is clamped to the slots the replay
        // holds.
        int n = r->tc_posts < 0 ? 0 : r->tc_posts > REPLAY_TC_SLOTS ? REPLAY_TC_SLOTS : r->tc_posts;
        CNumbers c_form;
        for (int i = 0; i < n; i++)
            appendf(out, "    <entry clk=\"%2.2f\" qpc=\"%2.2f\" tme=\"%2.2f\" dns=\"%2.2f\" flr=\"%d\" />\n",
                    (double)r->tc_c_data[i], (double)r->tc_q_data[i], (double)r->tc_t_data[i],
                    (double)r->tc_s_data[i], floor_sample(r->tc_f_data[i]));
        out += "  </sd>\n";
    }
    out += "</vkrcheck_results>\n";
    return out;
}

} // namespace

// Works byte by byte, so a multi-byte character comes out as several references. For example,
// "a<b" becomes "a&lt;b", byte 0xE9 becomes "&#xE9;", a tab becomes "&#x9;" and byte 0x01 becomes
// "&#x2401;".
std::string xml_escape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: {
            const unsigned char u = (unsigned char)c;
            char ref[16];
            if (u == '\t' || u == '\n' || u == '\r' || u >= 0x7F) {
                // kept as characters (bytes of 128 and above read as Latin-1), written as
                // references so the report stays plain ASCII
                snprintf(ref, sizeof ref, "&#x%X;", u);
                out += ref;
            } else if (u < 0x20) {
                // XML has no way to hold the other control characters, not even as a
                // reference: each is written as its visible symbol (U+2400 + code)
                snprintf(ref, sizeof ref, "&#x%X;", 0x2400u + u);
                out += ref;
            } else {
                out += c;
            }
        }
        }
    }
    return out;
}

// Returns null when there is no replay to compare. A bad_alloc while building is caught, so
// failure shows only as null. The text is copied into malloc'd memory so that the caller releases
// it with free().
char *getGameDataXML(Tgame_data *gd)
{
    if (!gd || !gd->replay)
        return nullptr;
    std::string text;
    try {
        text = build_report(gd, gd->replay);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    char *copy = (char *)malloc(text.size() + 1);
    if (!copy)
        return nullptr;
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}
