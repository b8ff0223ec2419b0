// The menu's character choice.
#include "ui/character_choice.h"

#include <cstdio>

#include "characters/characters.h"
#include "records/profile.h"
#include "ui/menu.h"

static_assert(sizeof(Tprofile::last_avatar) - 1 == CHARACTER_NAME_LEN,
              "every character's name fits the profile's last_avatar");

int check_characters()
{
    if (!scan_characters())
        return 0;
    // The range ends at the table's last index, so a table of one character gives 0.
    play_char.max = num_chars - 1;
    set_current_avatar();
    return 1;
}

void set_current_avatar()
{
    if (!profile)
        return;
    // last_avatar need not be terminated inside its width
    char wanted[sizeof profile->last_avatar + 1];
    // Copying at most the field's width into a buffer one byte larger leaves room for the
    // terminator even when the field uses every byte.
    snprintf(wanted, sizeof wanted, "%.*s", (int)sizeof profile->last_avatar, profile->last_avatar);
    // A negative answer, no character of that name, leaves the menu's value as it was.
    int i = select_character(wanted);
    if (i >= 0)
        play_char.value = i;
}
