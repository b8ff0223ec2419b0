// Start-up and shutdown: called by the program's main function, reachable by the tests.
#pragma once

// From a started game library to the state the main menu runs in (in check mode up to the
// player record). -1 when complete, 0 when it failed; every failure has logged and shown
// its own message.
int init_game(int argc, char **argv);

// Saves the settings file and the profile when start-up completed (unless save_session did
// already), releases what start-up made and shuts the game library down.
void uninit_game();

// The settings file and the profile as a close saves them, once a run whoever asks first;
// nothing before start-up has loaded them. Main thread, between passes. Touches no display.
void save_session();

// The program's between-passes hook (platform/clock): the session's copy taken anew at each
// wait, and the saves at once after a signal.
void session_between_passes(bool starting);

// The X server is gone: the saves of a close from the copy of the last pass boundary, logged,
// on whichever thread met the loss.
void end_without_display();

// Start-up's graphics mode: 640x480 windowed unless the full-screen option is set, a failed
// window falling back to full screen (the option then says so). 0 when no mode could be set.
int enter_graphics_mode();

// Applies a changed full-screen option; keeps the working mode when the new one fails (the
// option then names it), and ends the program through the saving shutdown when neither mode
// can be set.
void testWindowResolution();

// The end of a run that cannot go on (no display mode left): the normal shutdown, so that
// nothing stored is lost, then the process ends with status.
[[noreturn]] void exit_through_shutdown(int status);
