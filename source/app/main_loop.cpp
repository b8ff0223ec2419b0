// The main menu loop: one pass per chosen item, each code dispatched to its screen.
#include "app/main_loop.h"

#include <allegro.h>

#include <cstring>

#include "ads/poster.h"
#include "app/globals.h"
#include "app/main_menu.h"
#include "app/startup.h"
#include "data/datafile_ids.h"
#include "draw/screen.h"
#include "platform/clock.h"
#include "platform/control.h"
#include "platform/directories.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "records/game_end.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "replay/replay.h"
#include "app/game.h"
#include "replay/recorder.h"
#include "ui/menu.h"
#include "ui/menu_tables.h"
#include "ui/hisc_view.h"
#include "ui/pages.h"
#include "ui/profile_screens.h"
#include "ui/profile_switch.h"
#include "ui/replay_browser.h"
#include "ui/scroller.h"

static const int menu_x = 359;
static const int menu_y = MAIN_MENU_ITEMS_Y;
static const int menu_preview_top = MAIN_MENU_PLATE_Y + 7;   // below the plate's top frame

// Each call sets the given parameters' preview_top to the main menu's, so any Tmenu_params drawn
// through here shows its preview below the plate's frame.
void draw_main_menu_items(BITMAP *bmp, Tmenu *m, Tmenu_params *mp)
{
    mp->preview_top = menu_preview_top;
    draw_menu(bmp, m, mp, menu_x, menu_y, 0);
}

// Reads fonts and the bullet out of data, so it can only run after start-up has loaded the main
// data file.
void prepare_menus()
{
    log2file("Initiating scroller");
    init_scroller(&greeting_scroller, (FONT *)data[DATA_FONT_SMALL].dat, scroller_greetings, 640, 30, -1);
    menu_params.font = (FONT *)data[DATA_FONT_TITLE].dat;
    menu_params.bullet = (BITMAP *)data[DATA_MENU_BULLET].dat;
    menu_params.pos = 0;
    menu_params.data = data;
    menu_params.preview_top = menu_preview_top;
    log2file("Initiating menu controls");
    init_control(&menu_params.ctrl);
    if (got_joystick) menu_params.ctrl.use_joy = 1;
    log2file("Resetting menu");
    reset_menu(main_menu, &menu_params, 0);
}

// The callback composes the screen and copies the menu values first; the items go on top, and the
// caller presents swap_screen by fading or blitting it.
static void draw_main_menu()
{
    main_menu_callback();
    draw_main_menu_items(swap_screen, main_menu, &menu_params);
}

// "Classic Game" and "Start Game": games for as long as the player picks "Play Again".
static void game_loop(int custom)
{
    log2file(" new game selected");
    // custom is 1 only for MENU_PLAY_CUSTOM_GAME.
    is_playing_custom_game = custom;
    fadeOut(16);
    stopMenuMusic();
    int play_again = 1;
    while (play_again) {
        // With demo emptied, new_game records a fresh replay instead of playing an old one back.
        destroy_replay(demo);
        demo = nullptr;
        // A game that cannot start ends the loop without play, so the menu comes back.
        if (!new_game()) {
            fadeOut(16);
            break;
        }
        Tgame_end end = play();
        // "Watch Replay": the finished game's character goes before the playback loads its own
        while (end == GAME_WATCH_REPLAY) {
            end_game();
            // run_demo loads the just-finished game's replay into demo; the menu then offers the
            // same three ends again, so watching can repeat.
            run_demo(last_game_path().c_str());
            end = post_game_menu();
        }
        // Every game that started releases its character here before the next new_game.
        end_game();
        // GAME_LEAVE ends the loop; only GAME_PLAY_AGAIN starts another game.
        play_again = end == GAME_PLAY_AGAIN;
        fadeOut(16);
    }
    startMenuMusic();   // restarted even at volume 0, so raising it is heard at once
    menu_params.pos = 0;
}

// "Load Replay": the replay browser and the playback of each chosen replay.
static void browse_loop()
{
    log2file(" load replay selected");
    destroy_replay(demo);
    demo = nullptr;
    log2file("   opening %s", replay_directory);
    for (;;) {
        // The browser hands back a loaded replay, or null when the player leaves it.
        demo = replay_selector(&ctrl, replay_directory);
        if (!demo) break;
        fadeOut(16);
        stopMenuMusic();
        run_demo(nullptr);
        fadeOut(16);
        draw_main_menu();
        fadeIn(swap_screen, 32);
        // Unlike game_loop, the music only restarts when its sample exists and the volume is above
        // 0.
        if (bg_menu && options.msc_volume != 0) startMenuMusic();
        // Each watched replay is freed before the browser opens again, so demo is null whenever
        // the loop exits.
        destroy_replay(demo);
        demo = nullptr;
    }
    menu_params.pos = 4;
}

void run_main_menu()
{
    load_new_ad_image();
    startMenuMusic();
    log2file("\nMAIN MENU LOOP");
    input_driver.clear_keybuf();

    int must_fade = 1;
    // On the first start with the guest profile, the player must create a profile. The menu is
    // already faded in, so the first pass blits instead of fading in again.
    if (options.timesStarted == 1 && strcasecmp(options.lastProfile, "guest") == 0) {
        draw_main_menu();
        fadeIn(swap_screen, 16);
        force_create_profile();
        syncOptionsFromProfile();
        must_fade = 0;
    }
    // The loaded profile's volumes replace those in the options record.
    if (profile) {
        options.msc_volume = profile->msc_volume;
        options.snd_volume = profile->snd_volume;
    }

    int ret = 0;
    while (!window_driver.close_requested() && ret != MENU_EXIT) {
        draw_main_menu();
        // must_fade is set after screens that faded out; the high scores and the browser leave the
        // screen showing, so their menu is blitted.
        if (must_fade)
            fadeIn(swap_screen, 16);
        else
            blit_to_screen(swap_screen);
        // handle_menu redraws through main_menu_callback each frame and returns the chosen item's
        // code.
        ret = handle_menu(main_menu, &menu_params, &ctrl, swap_screen, main_menu_callback, menu_x, menu_y, 0);
        switch (ret) {
        case MENU_PLAY_GAME:
        case MENU_PLAY_CUSTOM_GAME:
            game_loop(ret == MENU_PLAY_CUSTOM_GAME);
            must_fade = 1;
            break;
        case MENU_SHOW_INSTRUCTIONS:
            log2file(" instructions selected");
            fadeOut(16);
            show_instructions();
            menu_params.pos = 1;
            must_fade = 1;
            break;
        case MENU_VIEW_HIGH_SCORES:
            log2file(" high scores selected");
            view_scores(hisc_tables, hisc_names);
            menu_params.pos = 3;
            must_fade = 0;
            break;
        case MENU_LOAD_REPLAY:
            browse_loop();
            must_fade = 0;
            break;
        default:
            break;
        }
        // A short rest between passes.
        clock_driver.rest(2);
    }

    // a signal's sender may kill soon after it: the saves come before the credits
    if (window_driver.close_signalled()) save_session();
    fadeOut(16);
    // The credits end the menu phase; the caller then shuts down.
    show_credits();
    stopMenuMusic();
}
