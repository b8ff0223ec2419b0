// What a kill in the middle of a save leaves: the atomic save's temporary files.
#pragma once

// Removes, in the game's own folders (its own, each profile's and its replay folder), the
// temporary files of the names the game saves there. Run at start-up, before any save.
void remove_stale_record_temporaries();
