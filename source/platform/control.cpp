// Control sets and the joystick mapping.
#include "platform/control.h"

#include <allegro.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/le_codec.h"
#include "platform/directories.h"
#include "platform/regular_file.h"

Tcontrol ctrl;
Tgamepad gamepad;

Tcontrol *get_controls() { return &ctrl; }

Tcontrol *init_control(Tcontrol *c)
{
    std::memset(c, 0, sizeof(*c));
    c->use_joy = 0;
    c->key_up = KEY_UP;
    c->key_down = KEY_DOWN;
    c->key_left = KEY_LEFT;
    c->key_right = KEY_RIGHT;
    c->key_fire = KEY_SPACE;
    c->key_enter = KEY_ENTER;
    c->key_pause = KEY_P;
    c->flags = 0;
    return c;
}

// A stored key code outside the key table counts as never down.
static bool key_held(int code)
{
    return code >= 0 && code <= 126 && key[code];
}

void poll_control(Tcontrol *c, int joystick_only)
{
    c->flags = 0;

    if (c->use_joy) {
        poll_joystick();
        if (num_joysticks > 0) {
            const JOYSTICK_INFO &j = joy[0];
            if (j.num_sticks > 0) {
                const JOYSTICK_STICK_INFO &s = j.stick[0];
                if (s.num_axis > 1) {
                    if (s.axis[1].d1) c->flags |= gamepad.up;
                    if (s.axis[1].d2) c->flags |= gamepad.down;
                }
                if (s.num_axis > 0) {
                    if (s.axis[0].d1) c->flags |= gamepad.left;
                    if (s.axis[0].d2) c->flags |= gamepad.right;
                }
            }
            int buttons = j.num_buttons;
            if (buttons > 32) buttons = 32;
            if (buttons > MAX_JOYSTICK_BUTTONS) buttons = MAX_JOYSTICK_BUTTONS;
            for (int i = 0; i < buttons; i++)
                if (j.button[i].b) c->flags |= gamepad.b[i];
        }
    }

    if (!joystick_only) {
        if (key_held(c->key_up)) c->flags |= CTRL_UP;
        if (key_held(c->key_down)) c->flags |= CTRL_DOWN;
        if (key_held(c->key_left)) c->flags |= CTRL_LEFT;
        if (key_held(c->key_right)) c->flags |= CTRL_RIGHT;
        if (key_held(c->key_fire)) c->flags |= CTRL_JUMP;
        if (key_held(c->key_enter)) c->flags |= CTRL_ENTER;
        if (key_held(c->key_pause)) c->flags |= CTRL_PAUSE;
    }
}

static int flag_test(const Tcontrol *c, int bit) { return (c->flags & bit) ? -1 : 0; }

int is_left(Tcontrol *c) { return flag_test(c, CTRL_LEFT); }
int is_right(Tcontrol *c) { return flag_test(c, CTRL_RIGHT); }
int is_up(Tcontrol *c) { return flag_test(c, CTRL_UP); }
int is_down(Tcontrol *c) { return flag_test(c, CTRL_DOWN); }
int is_fire(Tcontrol *c) { return flag_test(c, CTRL_JUMP); }
int is_enter(Tcontrol *c) { return flag_test(c, CTRL_ENTER); }
int is_pause(Tcontrol *c) { return flag_test(c, CTRL_PAUSE); }
int is_any(Tcontrol *c) { return (c->flags & 0xBF) ? -1 : 0; }

namespace {
// One field order for writing and reading: eight integers, then the flags and the padding.
template <class C, class T> void walk(C &c, T *t)
{
    c.step(t->use_joy);
    c.step(t->key_left);
    c.step(t->key_right);
    c.step(t->key_up);
    c.step(t->key_down);
    c.step(t->key_fire);
    c.step(t->key_enter);
    c.step(t->key_pause);
    c.step(t->flags);
    for (auto &b : t->pad)
        c.step(b);
}

struct Writer : LeWriter {
    using LeWriter::LeWriter;
    void step(int v) { i32(v); }
    void step(unsigned char v) { u8(v); }
};
struct Reader : LeReader {
    using LeReader::LeReader;
    void step(int &v) { v = i32(); }
    void step(unsigned char &v) { v = u8(); }
};
}  // namespace

void control_to_block(const Tcontrol *c, unsigned char block[CONTROL_BLOCK_SIZE])
{
    Writer w(block, CONTROL_BLOCK_SIZE);
    walk(w, c);
}

void control_from_block(Tcontrol *c, const unsigned char block[CONTROL_BLOCK_SIZE])
{
    Reader r(block, CONTROL_BLOCK_SIZE);
    walk(r, c);
}

int save_control(const Tcontrol *c, FILE *fp)
{
    unsigned char block[CONTROL_BLOCK_SIZE];
    control_to_block(c, block);
    return fwrite(block, CONTROL_BLOCK_SIZE, 1, fp) == 1 ? 1 : 0;
}

int load_control(Tcontrol *c, FILE *fp)
{
    unsigned char block[CONTROL_BLOCK_SIZE];
    if (fread(block, CONTROL_BLOCK_SIZE, 1, fp) != 1)
        return 0; // a short block leaves the set as it was
    control_from_block(c, block);
    return 1;
}

Tgamepad *get_gamepad() { return &gamepad; }

int get_gamepad_value(const char *dir)
{
    static const struct {
        const char *word;
        int bits;
    } words[] = {
        {"up", CTRL_UP}, {"down", CTRL_DOWN}, {"left", CTRL_LEFT}, {"right", CTRL_RIGHT}, {"jump", CTRL_JUMP},
    };
    const char *value = get_config_string(nullptr, dir, "nothing");
    if (!value)
        return 0;
    for (const auto &w : words)
        if (ustricmp(value, w.word) == 0)
            return w.bits;
    return 0;
}

// Far above any mapping's size: a longer file is read up to here only, so that a huge one
// neither fills the memory nor holds the start while the library parses it.
static const size_t GAMEPAD_FILE_LIMIT = 64 * 1024;

// At most `limit` bytes of a regular file, read as the other files from outside are: a FIFO
// or a device in its place would hold the start at the library's open. *cut tells whether
// the file went on past them.
static bool read_regular(const char *path, size_t limit, std::string &text, bool *cut)
{
    FILE *f = fopen_regular(path, "rb");
    if (!f)
        return false;
    text.resize(limit + 1);
    text.resize(fread(&text[0], 1, limit + 1, f));
    fclose(f);
    *cut = text.size() > limit;
    if (*cut) {
        // The line the limit cuts through is left out whole: its start could read as
        // another word ("leftover" as "left"). A line that ends right at the limit stays.
        const size_t end = text.find_last_of("\r\n", limit);
        text.resize(end == std::string::npos ? 0 : end + 1);
    }
    return true;
}

void read_gamepad_mapping()
{
    Tgamepad *g = get_gamepad();
    std::string text;
    bool cut = false;
    if (read_regular("gamepad.txt", GAMEPAD_FILE_LIMIT, text, &cut)) {
        log2file(" getting values from gamepad.txt");
        if (cut)
            log2file(" gamepad.txt is over 64 KiB, only its start is read");
        // Pushed and popped so the player's file is never written back.
        push_config_state();
        set_config_data(text.data(), (int)text.size());
        g->up = get_gamepad_value("up");
        g->left = get_gamepad_value("left");
        g->right = get_gamepad_value("right");
        g->down = get_gamepad_value("down");
        for (int i = 0; i < 32; i++) {
            char name[16];
            snprintf(name, sizeof(name), "b%d", i + 1);
            g->b[i] = get_gamepad_value(name);
        }
        pop_config_state();
    } else {
        log2file(" gamepad.txt is missing, setting defaults");
        g->up = CTRL_UP;
        g->left = CTRL_LEFT;
        g->right = CTRL_RIGHT;
        g->down = CTRL_DOWN;
        for (int i = 0; i < 32; i++)
            g->b[i] = CTRL_JUMP;
    }
}
