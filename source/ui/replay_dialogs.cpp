// The dialogs and the menu engine behind the replay screens' pointers.
#include "ui/replay_dialogs.h"

#include "ui/menu.h"
#include "ui/post_game.h"
#include "platform/control.h"
#include "app/globals.h"

// Until the dialogs and the menu engine land: their declarations.
int my_alert(const char *func, const char *txt, int choice, int enter_hint);
int get_string(BITMAP *bmp, char *string, int w, int max_chars, FONT *f, int pos_x, int pos_y,
               int colour, int bg_color);
int handle_menu(Tmenu *menu, Tmenu_params *mp, Tcontrol *c, BITMAP *bmp, void (*callback)(),
                int x, int y, int dx);
extern Tmenu replay_menu[];

static int run_replay_menu()
{
    return handle_menu(replay_menu, &menu_params, &ctrl, swap_screen, replay_menu_callback, 180, 160, 0);
}

static const Treplay_dialogs library_dialogs = {my_alert, get_string, run_replay_menu};

Treplay_dialogs replay_dialogs = library_dialogs;

void use_library_replay_dialogs() { replay_dialogs = library_dialogs; }
