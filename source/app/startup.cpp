// Start-up and shutdown of the whole program: everything between the started game library
// and the main menu, and back.
#include "app/startup.h"

#include "ads/qfn_adspot.h"

#include <allegro.h>

#include "build_config.h"
#include "app/commandline.h"
#include "app/globals.h"
#include "app/loading.h"
#include "characters/characters.h"
#include "characters/custom.h"
#include "data/datafile_ids.h"
#include "data/password.h"
#include "draw/screen.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/control.h"
#include "platform/data_digest.h"
#include "platform/directories.h"
#include "platform/drivers.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "platform/window_mode.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "records/session_copy.h"
#include "records/stale_temps.h"
#include "replay/replay.h"
#include "app/game.h"
#include "replay/recorder.h"
#include "sim/rand.h"
#include "sim/player.h"
#include "ui/character_choice.h"
#include "ui/game_sound.h"
#include "ui/menu.h"
#include "ui/menu_tables.h"
#include "ui/profile_switch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <atomic>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/stat.h>

static char init_string[7] = VORLAKEN_DATA_KEY;

// The session's last save comes once a run, from whichever thread ends the session first: a
// second caller waits for the first one's saves and adds none. Before it, while a signal is
// unanswered, every pass boundary stores what changed since (the sender may kill soon).
static std::mutex session_saves;
static bool session_saved = false;
// Start-up can no longer fail: from here a signal or a lost display saves what a close stores.
static std::atomic<bool> session_loaded{false};

// take_copy: the caller is the main thread, between two passes or past the last one. last:
// the session ends with this save.
static void save_session_copy_now(bool take_copy, bool last)
{
    std::lock_guard<std::mutex> hold(session_saves);
    if (session_saved) return;
    if (take_copy) take_session_copy();
    if (save_session_copy() && last) session_saved = true;
}

static void save_session_once(bool take_copy) { save_session_copy_now(take_copy, true); }

// Start-up is past what can fail: a close from here stores the session. The first copy is
// taken here, and a signal during start-up's boxes gets its first save at once.
static void session_is_loaded()
{
    session_loaded = true;
    session_between_passes(true);
}

// Start-up failure: the step's log line (none when the step wrote it), text mode, the step's
// message box.
static int fail_startup(const char *log_line, const std::string &message)
{
    if (log_line)
        log2file("%s", log_line);
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    platform_message_box(message);
    return 0;
}

static void init_option_captions()
{
    play_char.value = 0;
    play_char.max = 0;
    play_char.bmp = nullptr;
    set_menu_captions();
}

int enter_graphics_mode()
{
    // A refused window falls back to full screen, which the option then remembers.
    if (options.full_screen == 0 && !enter_window_mode(1))
        options.full_screen = -1;
    return options.full_screen == 0 || enter_window_mode(0);
}

static int set_graphics_mode()
{
    if (!enter_graphics_mode())
        return fail_startup(nullptr, "Failed to set graphics mode.");
    if (!screen_depth())
        return fail_startup("ERROR: screen was not set",
                            std::string("For some reason, the game failed to go into\ngraphics mode. "
                                        "Try starting the game again.\n\nIf this problem persists,\n"
                                        "please visit ") + VORLAKEN_SUPPORT_SITE + ".");
    // The fades and the boxes draw translucently, which 256 colours cannot do here.
    if (screen_depth() == 8)
        return fail_startup(" *** 8-bit display refused",
                            "Vorlaken needs a display of thousands or millions\n"
                            "of colours; this one shows 256 (8 bits per pixel).\n\n"
                            "Set the display to 16 bits per pixel or more\n"
                            "and start the game again.");
    return 1;
}

// The loader is read without colour conversion: a true-colour logo of another
// depth than the screen goes through a converting blit before it is drawn.
static void draw_logo(BITMAP *shown, BITMAP *logo)
{
    int x = 320 - logo->w / 2, y = 200 - logo->h / 2;
    int depth = bitmap_color_depth(logo);
    if (depth == 8 || depth == bitmap_color_depth(shown)) {
        draw_sprite(shown, logo, x, y);
        return;
    }
    BITMAP *copy = create_bitmap(logo->w, logo->h);
    if (!copy)
        return;
    blit(logo, copy, 0, 0, 0, 0, logo->w, logo->h);
    draw_sprite(shown, copy, x, y);
    destroy_bitmap(copy);
}

// The library's loader crashes on a damaged data file rather than failing: each file is
// compared with the digest the build recorded before the library reads it.
static bool data_file_intact(const char *name)
{
    if (data_file_verified("data/", name))
        return true;
    log2file(" data/%s is damaged or missing", name);
    return false;
}

static int show_loader()
{
    char pwd[] = VORLAKEN_LOADER_PASSWORD;
    set_color_conversion(COLORCONV_NONE);
    packfile_password(pwd);
    DATAFILE *loader = data_file_intact("loading.dat") ? load_datafile("data/loading.dat") : nullptr;
    log2file("Loading loader");
    if (!loader) {
        packfile_password(nullptr);
        return fail_startup(" *** failed", "Failed to load loader datafile.");
    }
    packfile_password(nullptr);
    log2file("Putting QFN Logo on screen");
    set_palette((RGB *)loader[LOADING_PALETTE].dat);
    if (BITMAP *shown = loading_screen()) {
        clear_to_color(shown, makecol(255, 255, 255));
        draw_logo(shown, (BITMAP *)loader[LOADING_LOGO].dat);
        show_loading_screen();
    }
    unload_datafile(loader);
    return 1;
}

static void set_focus_handling()
{
    follow_focus(window, 1);
    // Once: a mode switch keeps the close button's callback.
    set_close_button_callback(clickedCloseButton);
}

static void install_joystick_and_mapping()
{
    got_joystick = platform_install_joystick();
    if (!got_joystick) {
        log2file(" no gamepad or joystick found, play with keyboard only");
        return;
    }
    ctrl.use_joy = 1;
    log2file(" gamepad has %d buttons", joy[0].num_buttons);
    read_gamepad_mapping();
}

static int load_main_datafile()
{
    pwd_garble_string(init_string, DATA_PASSWORD_KEY);
    log2file("Loading data");
    set_color_conversion(COLORCONV_TOTAL);
    draw_progress_bar();
    packfile_password(init_string);
    data = data_file_intact("data.dat") ? load_datafile_callback("data/data.dat", datafile_callback_slow)
                                        : nullptr;
    if (!data) {
        packfile_password(nullptr);
        return fail_startup(" *** failed", "Failed to load datafile.");
    }
    packfile_password(nullptr);
    return 1;
}

// The last profile's file is there but cannot be read: the start goes on with the guest, and
// the box says which file stopped it and why.
static void tell_unreadable_last_profile(const char *handle, const std::string &why)
{
    if (why.empty() || strcmp(profile->handle, handle) == 0)
        return;
    platform_message_box(std::string("The profile '") + handle + "' cannot be read.\n\n" + why +
                         "\n\nThe game starts with the profile '" + profile->handle + "'.");
}

// The last profile's file reads but holds no usable record: the same box, with what is wrong
// with it and where its bytes were kept.
static void tell_damaged_last_profile(const char *handle, const Tdamaged_profile &damaged)
{
    if (damaged.file.empty())
        return;
    const std::string wrong = damaged.record_of.empty()
                                  ? std::string("The profile '") + handle + "' is damaged."
                                  : std::string("The file of the profile '") + handle + "' holds the profile '" +
                                        damaged.record_of + "'.";
    const std::string kept = damaged.kept_as.empty() ? "Its bytes could not be kept aside."
                                                     : "Its bytes are kept as \"" + damaged.kept_as + "\".";
    const bool same = strcmp(profile->handle, handle) == 0;
    platform_message_box(wrong + "\n\n" + damaged.file + "\n" + kept + "\n\nThe game starts with " +
                         (same ? "a new profile '" : "the profile '") + profile->handle + "'.");
}

static int load_current_profile()
{
    log2file("Loading profile");
    draw_progress_bar();
    log2file(" loading '%s'", options.lastProfile);
    Tdamaged_profile damaged;
    profile = is_safe_file_name(options.lastProfile, PROFILE_HANDLE_LEN)
                  ? load_profile(options.lastProfile, &damaged)
                  : nullptr;
    std::string unreadable;
    if (!profile) {
        unreadable = profile_read_problem(options.lastProfile);
        if (!unreadable.empty()) log2file("  %s", unreadable.c_str());
        log2file(" profile not found '%s'", options.lastProfile);
        log2file(" trying to load default profile '%s'", "guest");
        profile = load_profile("guest");
        if (!profile) {
            log2file(" profile not found '%s'", "guest");
            clear_save_error();
            profile = create_profile("guest", 1);
            if (!profile) {
                const std::string why = profile_file_problem("guest");
                if (!why.empty()) log2file("  %s", why.c_str());
                return fail_startup("  *** failed!", why.empty() ? "Failed create profile."
                                                                 : "Failed create profile.\n\n" + why);
            }
            log2file(" created profile '%s'", profile->handle);
        }
        tell_unreadable_last_profile(options.lastProfile, unreadable);
        tell_damaged_last_profile(options.lastProfile, damaged);
    }
    snprintf(options.lastProfile, sizeof options.lastProfile, "%s", profile->handle);
    syncOptionsFromProfile();
    return 1;
}

static void load_sounds()
{
    select_palette((RGB *)data[DATA_PALETTE].dat);
    log2file("Loading SFX");
    draw_progress_bar();
    log2file(" loading sounds");
    packfile_password(init_string);
    DATAFILE *sfx = data_file_intact("sfx15.dat") ? load_datafile_callback("data/sfx15.dat", datafile_callback) : nullptr;
    packfile_password(nullptr);
    if (!sfx) {
        log2file(" could not load data/sfx15.dat");
        log2file(" no sounds loaded");
        return;
    }
    log2file(" sfx15.dat loaded");
    log2file("Getting sounds from data file");
    draw_progress_bar();
    for (int i = 0; i < 10; i++)
        combo_sound[i] = getSampleFromOggDatafile(sfx, SFX_COMBO_SOUND[i]);
    bg_beat = getSampleFromOggDatafile(sfx, SFX_BG_BEAT);
    bg_menu = getSampleFromOggDatafile(sfx, SFX_BG_MENU);
    for (int i = 0; i < 3; i++)
        speaker[i] = getSampleFromOggDatafile(sfx, SFX_SPEAKER[i]);
    for (int i = 0; i < 5; i++)
        sounds[SFX_SOUNDS_SLOT[i]] = getSampleFromOggDatafile(sfx, SFX_SOUNDS_OBJECT[i]);
    for (int i = 0; i < 2; i++)
        menu_sounds[i] = getSampleFromOggDatafile(sfx, SFX_MENU_SOUND[i]);
    for (int i = 0; i < 3; i++)
        jump_sound[i] = nullptr;
    sounds[0] = sounds[1] = sounds[3] = sounds[5] = nullptr;
    log2file("Releasing ogg datafile.");
    unload_datafile(sfx);
}

static void set_menu_values()
{
    log2file("Setting menu values");
    snd_volume_slider.value = options.snd_volume;
    msc_volume_slider.value = options.msc_volume;
    eyecandy_selection.value = options.flash;
    gravity_selection.value = options.gravity;
    floor_size_selection.value = options.floor_size;
    scroll_speed_selection.value = options.start_speed;
    set_start_floor_choice(profile);
}

static void loading_wait()
{
    int last_cc = 0;
    while (!input_driver.keypressed() && !window_driver.close_requested() && clock_driver.ticks() <= 149) {
        int cc = clock_driver.ticks();
        if (cc % 10 == 0 && cc != last_cc) {
            draw_progress_bar();
            last_cc = clock_driver.ticks();
        }
        clock_driver.rest(2);
    }
}

int init_game(int argc, char **argv)
{
    char tmpHandle[32] = "";
    init_ok = 0;
    log2file("\nINIT GAME");
    packfile_password(nullptr);

    char title[64];
    snprintf(title, sizeof title, "Vorlaken v%s", VORLAKEN_VERSION);
    set_window_title(title);

    Tsocket_version wsaData;
    if (platform_socket_startup(2, 2, &wsaData) != 0)
        log2file(" !!! Failed to setup Winsock");
    if (wsaData.major < 2 || wsaData.minor < 2)
        log2file(" !!! Failed to get proper Winsock version (wanted 2.2, got %d.%d)", wsaData.major,
                 wsaData.minor);

    init_option_captions();
    // before anything saves: what a kill left of earlier saves
    remove_stale_record_temporaries();
    qfnads_remove_stale_temporaries();
    // never waited for: a slow listing must not hold up the end, which ends it too
    if (qfnads_start() == 0) pthread_detach(gQFNADThread);

    if (!parse_command_line(argc, argv, tmpHandle))
        return 0;
    if (!create_hisc_tables())
        return fail_startup(nullptr, "Failed reserve memory for highscore table.");
    log2file("Initiating controls");
    init_control(&ctrl);
    load_config();
    if (tmpHandle[0]) {
        log2file("Setting last profile");
        snprintf(options.lastProfile, sizeof options.lastProfile, "%s", tmpHandle);
    }

    if (!vkrcheck) {
        // saturates: the count is stored as a signed 32-bit field
        if (options.timesStarted < INT32_MAX)
            options.timesStarted++;
        log2file("Game started %d times", options.timesStarted);
        if (!set_graphics_mode())
            return 0;
        install_mouse();
        enable_hardware_cursor();
        select_mouse_cursor(MOUSE_CURSOR_ARROW);
        if (window)
            show_pointer();
        log2file("Graphics mode set. (screen = %d)", screen_handle());
        if (BITMAP *shown = loading_screen()) {
            textout_centre_ex(shown, font, "please wait", 320, 220, makecol(180, 180, 180), -1);
            show_loading_screen();
        }
        if (!show_loader())
            return 0;
        set_focus_handling();
        game_srand((unsigned)time(nullptr));

        log2file("Installing timers");
        draw_progress_bar();
        install_timers();
        clock_driver.restart_tick();
        log2file("Installing keyboard");
        draw_progress_bar();
        install_keyboard();
        log2file("Installing sound");
        draw_progress_bar();
        install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr);
        log2file("Installing joystick/gamepad");
        draw_progress_bar();
        install_joystick_and_mapping();
        log2file("Reserving memory");
        draw_progress_bar();
        swap_screen = create_bitmap(640, 480);
        if (!swap_screen)
            return fail_startup(" *** failed", "Failed reserve memory screen buffers.");
        if (!load_main_datafile())
            return 0;
    }

    log2file("Initiating player");
    draw_progress_bar();
    if (vkrcheck) {
        init_ok = 1;
        return -1;
    }

    ((RGB *)data[DATA_PALETTE].dat)[0] = RGB{0, 0, 0, 0};

    log2file("Checking profile directory");
    char profiles_dir[1024];
    get_profiles_dir(profiles_dir, sizeof profiles_dir);
    if (!file_exists(profiles_dir, FA_ALL, nullptr)) {
        log2file("  does not exist, trying to create");
        mkdir(profiles_dir, 0755);
        if (!file_exists(profiles_dir, FA_ALL, nullptr)) {
            char msg[1100];
            snprintf(msg, sizeof msg, "Failed to create profile directory %s", profiles_dir);
            return fail_startup("  *** failed!", msg);
        }
    }
    log2file("Checking available profiles");
    draw_progress_bar();
    rebuild_profile_list(nullptr);
    if (!load_current_profile())
        return 0;

    log2file("Checking available characters");
    draw_progress_bar();
    if (!check_characters())
        return fail_startup(" *** no characters available",
                            "No characters available.\nPlease reinstall game or add custom "
                            "characters.\nRefer to readme.txt.");
    session_is_loaded();
    load_sounds();
    set_menu_values();
    log2file("Cleaning up");
    draw_progress_bar();
    log2file("Welcome to Vorlaken");
    draw_progress_bar();
    loading_wait();
    new_srand((double)(game_rand() % 2367));
    fadeOut(16);
    window_driver.clear_screen();
    release_loading_screen();
    window_driver.vsync();
    input_driver.clear_keybuf();
    init_ok = 1;
    return -1;
}

static void destroy_sample_slot(SAMPLE **s)
{
    if (*s)
        destroy_sample(*s);
    *s = nullptr;
}

void save_session() { save_session_once(true); }

void session_between_passes(bool starting)
{
    if (!session_loaded.load()) return;
    if (starting) take_session_copy();
    // the sender may kill soon: what changed comes at once, on whatever screen, while the
    // screens wind down as after the close button; the shutdown still stores the end
    if (window_driver.close_signalled()) save_session_copy_now(false, false);
}

void end_without_display()
{
    log2file("\nThe display is gone: saving and leaving");
    // the copy of the last pass boundary: the main thread may be half-way through the next
    save_session_once(false);
    log2file("\nDone...");
}

void uninit_game()
{
    log2file("\nUNINIT");
    // a start-up that failed stores nothing
    if (init_ok) save_session();
    session_loaded = false;
    forget_session_copy();
    log2file("Freeing sound memory");
    for (SAMPLE *&s : combo_sound) destroy_sample_slot(&s);
    for (SAMPLE *&s : jump_sound) destroy_sample_slot(&s);
    for (SAMPLE *&s : speaker) destroy_sample_slot(&s);
    for (SAMPLE *&s : menu_sounds) destroy_sample_slot(&s);
    for (SAMPLE *&s : sounds) destroy_sample_slot(&s);
    destroy_sample_slot(&bg_beat);
    destroy_sample_slot(&bg_menu);
    log2file("Freeing custom character memory");
    destroy_characters();
    log2file("Unloading datafile");
    if (data)
        unload_datafile(data);
    data = nullptr;
    log2file("Free buffer memory");
    if (swap_screen)
        destroy_bitmap(swap_screen);
    swap_screen = nullptr;
    log2file("Free highscore tables");
    destroy_hisc_tables();
    log2file("Free player");
    release_loading_screen();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    log2file("Exiting Allegro");
    allegro_exit();
    // the session is over: a start after this one saves its own
    std::lock_guard<std::mutex> hold(session_saves);
    session_saved = false;
}

void testWindowResolution()
{
    const int switched = switch_window_mode(options.full_screen == 0);
    if (switched == 0) {
        // the old mode came back: the option says so
        options.full_screen = window ? 0 : -1;
    } else if (switched < 0) {
        // With neither mode left the program cannot go on: it ends as after a failed
        // start-up, but through the shutdown that saves.
        platform_message_box("Failed to set graphics mode.");
        exit_through_shutdown(1);
    }
}

void exit_through_shutdown(int status)
{
    log2file("Cleaning up Allegro");
    uninit_game();
    log2file("Done...");
    exit(status);
}
