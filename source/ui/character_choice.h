// The menu's character choice: the table found on disk and the current profile's character.
#pragma once

// Scans the characters folders for the menu: fills the table and the menu's range and
// selects the profile's character. 1, or 0 when no character is usable.
int check_characters();

// Makes the character named by the current profile's last_avatar current, in the menu too.
void set_current_avatar();
