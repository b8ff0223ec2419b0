// Recording: run-length records of the flags that steer the player. Playback: the records
// of step p steer step p. Record 0 counts the steps before the first key (n steps give
// {0, n}); every later record {f, c} lasts c + 1 steps.
#include "replay/recorder.h"

#include "replay/replay.h"
#include "sim/controls.h"
#include "sim/state.h"

Treplay *demo = nullptr;
int is_playing_custom_game = 0;
Trecorder recorder;

int recording_capacity(const Treplay *r)
{
    if (!r) return 0;
    return r->size < RECORD_CAPACITY ? r->size : RECORD_CAPACITY;
}

static void write_end_mark(Treplay *r, int pos)
{
    r->data[pos + 1].key_flags = CTRL_END_OF_RECORDING;
    r->data[pos + 1].cycle_count = 0;
    r->data[pos + 2].key_flags = 0;
    r->data[pos + 2].cycle_count = 0;
}

void close_recording(Trecorder &rc, Treplay *r)
{
    if (!r || !r->data) return;
    write_end_mark(r, rc.rec_pos);
    rc.rec_closed = 1;
}

static unsigned char record_controls(Trecorder &rc, Treplay *r, unsigned char polled, int dead)
{
    unsigned char flags = polled;
    if (!r || !r->data) return flags;
    if (dead) {
        // rewritten on every step after death, so the end mark follows the last record
        write_end_mark(r, rc.rec_pos);
        return flags;
    }
    if (rc.rec_closed) {
        // nothing is recorded any more: the step plays as a playback past its records
        flags &= (unsigned char)~CTRL_RECORDED;
        rc.rec_passes_without_keys++;
        return flags;
    }
    unsigned char f = flags & CTRL_RECORDED;
    if (f == r->data[rc.rec_pos].key_flags) {
        r->data[rc.rec_pos].cycle_count++;
        return flags;
    }
    // the new record, the end mark and the empty record behind it must fit
    if (rc.rec_pos + 4 > recording_capacity(r)) {
        close_recording(rc, r);
        flags &= (unsigned char)~CTRL_RECORDED;
        rc.rec_passes_without_keys++;
        return flags;
    }
    rc.rec_pos++;
    r->data[rc.rec_pos].key_flags = f;
    r->data[rc.rec_pos].cycle_count = 0;
    return flags;
}

static unsigned char replay_controls(Trecorder &rc, Treplay *r)
{
    if (!r || !r->data) {
        rc.rec_passes_without_keys++;
        return 0;
    }
    if (rc.rec_pos == 0) {
        if (r->size > 0 && r->data[0].cycle_count > 0 && !(r->data[0].key_flags & CTRL_END_OF_RECORDING)) {
            r->data[0].cycle_count--;
            return r->data[0].key_flags;
        }
        rc.rec_pos = 1;
    }
    if (rc.rec_pos < r->size && !(r->data[rc.rec_pos].key_flags & CTRL_END_OF_RECORDING)) {
        Trecord &rec = r->data[rc.rec_pos];
        const unsigned char flags = rec.key_flags;
        if (rec.cycle_count > 0)
            rec.cycle_count--;
        else
            rc.rec_pos++;
        return flags;
    }
    rc.rec_passes_without_keys++;
    return 0;
}

unsigned char recorder_step(Trecorder &rc, Treplay *r, unsigned char polled, int dead)
{
    return rc.recording ? record_controls(rc, r, polled, dead) : replay_controls(rc, r);
}

Tgame_settings replay_settings(const Treplay *r)
{
    Tgame_settings s = classic_settings();
    if (!r) return s;
    s.floor_shrink = r->floor_shrink;
    s.floor_size = r->floor_size;
    s.start_speed = r->start_speed;
    s.speed_increase = r->speed_increase;
    s.gravity = r->gravity;
    s.rejump = r->rejump;
    return s;
}

int is_custom_replay(const Treplay *r)
{
    return r ? is_custom_settings(replay_settings(r)) : 0;
}
