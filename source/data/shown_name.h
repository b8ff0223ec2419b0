// Names from the file system as the game's fonts can draw them.
#pragma once
#include <string>

// The fonts hold the printable ASCII characters (and one mark at 0xA4). A name's bytes stay
// what they are on disk; what is drawn of them: ASCII as it is, a UTF-8 letter of the Latin
// ranges (U+00C0..U+017F) as its plain letter ("José" shows "Jose"), a lone byte 0xC0..0xFF,
// which is no UTF-8, as the Latin-1 letter it would be, anything else as "?".
std::string shown_name(const std::string &bytes);
