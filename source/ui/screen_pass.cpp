// Pieces shared by the modal screen loops.
#include "ui/screen_pass.h"

#include "platform/clock.h"
#include "platform/drivers.h"
#include "draw/screen.h"
#include "platform/control.h"
#include "platform/directories.h"
#include "platform/timer.h"
#include "platform/input.h"
#include "platform/window.h"
#include "ui/menu_tables.h"

int screen_closed() { return window_driver.close_requested() != 0; }

void poll_player_controls()
{
    input_driver.poll_keys();
    poll_control(&ctrl, 0);
}

void wait_for_released_controls()
{
    poll_player_controls();
    // The wait lasts while any of the low seven control flag bits or Space is down, resting
    // between polls; a close request ends it early.
    while (!screen_closed() && ((ctrl.flags & 0x7f) || input_driver.key_down(KEY_SPACE))) {
        clock_driver.rest(2);
        poll_player_controls();
    }
}

bool Tkeys_let_go::keys_free()
{
    // Once a poll finds nothing held, later calls answer true without polling. While something is
    // held, each call empties the key buffer, so presses made during the hold are never read.
    // held_ limits the log line to waits that really blocked.
    if (!waiting_) return true;
    poll_player_controls();
    poll_control(&menu_params.ctrl, 0);
    const bool down = is_any(&ctrl) || is_any(&menu_params.ctrl) || input_driver.key_down(KEY_ESC);
    input_driver.clear_keybuf();
    if (down) {
        held_ = true;
        return false;
    }
    waiting_ = false;
    if (held_) log2file("  held keys let go");
    return true;
}

// Without a loaded datafile, these return null and the library's default font.
BITMAP *data_bitmap(int id) { return data ? (BITMAP *)data[id].dat : nullptr; }
FONT *data_font(int id) { return data ? (FONT *)data[id].dat : font; }
