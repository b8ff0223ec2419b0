// What the session's last save stores (the settings file with its 15 tables, the current
// profile with the player's controls) copied as it stands between two passes, so that a save
// from another thread (the X server gone) never reads what the game is changing.
#pragma once

// Main thread, between two passes or at the end of saves that belong together (inside their
// store section, so that a waiting save stores what they stored): the copy taken anew.
void take_session_copy();
// Any thread: stores the copy as a close stores the session ("Saving config", "Saving profile
// '<handle>'" in the log), in a store section, so a section of the main thread's saves ends
// first. A part (the settings file, the profile) that an earlier store of the copy wrote as it
// stands now is not written again; one whose save failed is. False with nothing stored when
// no copy was taken.
bool save_session_copy();
// The session is over: no copy is left to store, and the next store writes every part.
void forget_session_copy();

// While one lives, take_session_copy keeps the copy as it was: switching profiles changes the
// player's controls well before the current profile (the chooser's boxes and slide run in
// between), and a copy of one without the other would store a profile with another's
// controls. The last one to go takes the copy anew. Main thread.
class Tsession_copy_kept {
public:
    Tsession_copy_kept();
    ~Tsession_copy_kept();
    Tsession_copy_kept(const Tsession_copy_kept &) = delete;
    Tsession_copy_kept &operator=(const Tsession_copy_kept &) = delete;
};
