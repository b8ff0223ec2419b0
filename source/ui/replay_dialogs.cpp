// The dialogs and the menu engine behind the replay screens' pointers.
#include "ui/replay_dialogs.h"

#include "ui/dialogs.h"
#include "ui/menu.h"
#include "ui/menu_tables.h"
#include "ui/post_game.h"
#include "platform/control.h"
#include "app/globals.h"

static int run_replay_menu()
{
    return handle_menu(replay_menu, &menu_params, &ctrl, swap_screen, replay_menu_callback, 180, 160, 0);
}

static const Treplay_dialogs library_dialogs = {my_alert, get_string, run_replay_menu};

Treplay_dialogs replay_dialogs = library_dialogs;

void use_library_replay_dialogs() { replay_dialogs = library_dialogs; }
