// The two full-screen pages of the main menu loop: the instructions and the
// closing credits.
#pragma once

// Shows the instructions until jump, Escape, Enter or the close button; the
// caller has faded the menu out.
void show_instructions();

// Shows the credits for 150 ticks, or until Escape or a second press of the
// close button, fading the menu music out meanwhile; the caller stops the music.
void show_credits();
