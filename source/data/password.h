// The data files' password is never stored whole: it is built at run time
// from a stored text. The asset build uses the same routine to pack the files.
#pragma once

// Numeric argument start-up garbles the stored text with.
const int DATA_PASSWORD_KEY = 4417;

// Replaces every character of str in place; depends on key and position.
// The result is printable (33..126), so it never holds a zero byte.
void pwd_garble_string(char *str, int key);
