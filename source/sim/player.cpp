// Player input and physics. Every formula is carried in extended precision and rounded to
// double only where a field is stored: replays depend on it bit for bit.
#include "sim/player.h"

#include <cmath>

#include "app/calls.h"
#include "sim/controls.h"
#include "sim/game.h"
#include "app/globals.h"
#include "records/profile.h"
#include "replay/replay.h"

typedef long double ext;

const double max_speed = 12.2;
const double gravity_modifier[3] = {-0.2, 0.0, 0.2};

int recording = 0;
int rec_pos = 0;
int rejump = 0;
int rec_closed = 0;
int rec_passes_without_keys = 0;

Tplayer *get_player()
{
    return ply[player_id];
}

void reset_player(Tplayer *p)
{
    p->sx = 0.0;
    p->sy = 0.0;
    p->status = 0;
    p->frame = 0;
    p->level = 0;
    p->in_combo = 0;
    p->acc_level = 0;
    p->acc_jumps = 0;
    p->score = 0;
    p->dead = 0;
    p->rotate = 0;
    p->edge = 0;
    p->edge_drawn = 0;
    p->shake = 0;
    p->latest_combo = 0;
    p->best_combo = 0;
    p->no_combo_top_floor = 0;
    p->biggest_lost_combo = 0;
    for (int i = 0; i < 5; i++) {
        p->ccc[i] = 0;
        p->jc[i] = 0;
        p->jcTop[i] = 0;
    }
    p->jump_key = 1;
}

int recording_capacity()
{
    Treplay *r = get_demo();
    if (!r) return 0;
    return r->size < RECORD_CAPACITY ? r->size : RECORD_CAPACITY;
}

void close_recording()
{
    Treplay *r = get_demo();
    if (!r || !r->data) return;
    r->data[rec_pos + 1].key_flags = RF_END;
    r->data[rec_pos + 1].cycle_count = 0;
    r->data[rec_pos + 2].key_flags = 0;
    r->data[rec_pos + 2].cycle_count = 0;
    rec_closed = 1;
}

static void poll_step_controls(Tcontrol *c)
{
    // no driver: no key is pressed
    if (platform_calls.poll_controls)
        platform_calls.poll_controls(c);
    else
        c->flags = 0;
}

// Recording: run-length records of the flags that steer the player.
static void record_controls(Tcontrol *c, Tplayer *p)
{
    Treplay *r = get_demo();
    poll_step_controls(c);
    if (!r || !r->data) return;
    if (p->dead) {
        // rewritten on every step after death, so the end mark follows the last record
        r->data[rec_pos + 1].key_flags = RF_END;
        r->data[rec_pos + 1].cycle_count = 0;
        r->data[rec_pos + 2].key_flags = 0;
        r->data[rec_pos + 2].cycle_count = 0;
        return;
    }
    if (rec_closed) {
        // nothing is recorded any more: the step plays as a playback past its records
        c->flags &= (unsigned char)~(RF_LEFT | RF_RIGHT | RF_JUMP | RF_END);
        rec_passes_without_keys++;
        return;
    }
    unsigned char f = c->flags & (RF_LEFT | RF_RIGHT | RF_JUMP | RF_END);
    if (f == r->data[rec_pos].key_flags) {
        r->data[rec_pos].cycle_count++;
        return;
    }
    // the new record, the end mark and the empty record behind it must fit
    if (rec_pos + 4 > recording_capacity()) {
        close_recording();
        c->flags &= (unsigned char)~(RF_LEFT | RF_RIGHT | RF_JUMP | RF_END);
        rec_passes_without_keys++;
        return;
    }
    rec_pos++;
    r->data[rec_pos].key_flags = f;
    r->data[rec_pos].cycle_count = 0;
}

// Playback: the records of pass p steer pass p. Record 0 counts the passes before the
// first key (n passes give {0, n}); every later record {f, c} lasts c + 1 passes.
static void replay_controls(Tcontrol *c)
{
    Treplay *r = get_demo();
    c->flags = 0;
    if (!r || !r->data) {
        rec_passes_without_keys++;
        return;
    }
    if (rec_pos == 0) {
        if (r->size > 0 && r->data[0].cycle_count > 0 && !(r->data[0].key_flags & RF_END)) {
            c->flags = r->data[0].key_flags;
            r->data[0].cycle_count--;
            return;
        }
        rec_pos = 1;
    }
    if (rec_pos < r->size && !(r->data[rec_pos].key_flags & RF_END)) {
        Trecord &rec = r->data[rec_pos];
        c->flags = rec.key_flags;
        if (rec.cycle_count > 0)
            rec.cycle_count--;
        else
            rec_pos++;
        return;
    }
    rec_passes_without_keys++;
}

static void count_jump()
{
    if (profile) profile->total_jumps++;
}

static void play_jump(Tplayer *p)
{
    if (platform_calls.play_jump_sound) platform_calls.play_jump_sound(p);
}

void handle_player_input(Tcontrol *c)
{
    Tplayer *p = get_player();
    if (recording)
        record_controls(c, p);
    else
        replay_controls(c);

    const unsigned char flags = c->flags;
    if (flags & RF_LEFT) {
        ext t = p->sx > 0 ? (ext)p->sx * 0.7 : (ext)p->sx;
        p->sx = (double)(t - 0.3);
    } else if (flags & RF_RIGHT) {
        ext t = p->sx < 0 ? (ext)p->sx * 0.7 : (ext)p->sx;
        p->sx = (double)(t + 0.3);
    } else {
        p->sx = (double)((ext)p->sx * 0.9);
    }

    if (flags & RF_JUMP) {
        if (rejump) {
            if (jump_player(p)) {
                play_jump(p);
                count_jump();
            }
        } else if (p->jump_key == 0) {
            if (jump_player(p)) {
                p->jump_key = -1;
                play_jump(p);
                count_jump();
            }
        }
    }
    if (!rejump && !(flags & RF_JUMP))
        p->jump_key = 0;
}

int jump_player(Tplayer *p)
{
    if (p->status != 0) return 0;
    p->status = 1;
    double v = -2.0 * std::fabs(p->sx);
    p->sy = v < -max_speed ? v : -max_speed;
    if (p->sy < -22) p->rotate = 1;
    p->angle = 0;
    return -1;
}

void update_player(Tplayer *p)
{
    if (p->sy < -100) p->sy = -100;
    if (p->sy > max_speed) p->sy = max_speed;
    if (p->sx < -max_speed) p->sx = -max_speed;
    if (p->sx > max_speed) p->sx = max_speed;

    ext X = (ext)p->sx + p->x;
    ext Y = (ext)p->sy + p->y;
    p->x = (double)X;
    p->y = (double)Y;
    if (Y > 1000) p->y = 1000;
    if (X > 555) {
        p->x = 555;
        p->sx = (double)((ext)-0.9 * p->sx);
    } else if (X < 85) {
        p->x = 85;
        p->sx = (double)((ext)-0.9 * p->sx);
    }

    if (p->status != 0) {
        Treplay *r = get_demo();
        int g = r ? r->gravity : 1;
        if (g < 0 || g > 2) g = 1;
        ext G = (ext)0.8 + gravity_modifier[g];
        ext nsy = G + p->sy;
        p->sy = (double)nsy;
        if (p->status == 1 && nsy > 0) p->status = 2;
    }
}
