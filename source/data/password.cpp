// Run-time construction of the data files' password.
#include "data/password.h"

void pwd_garble_string(char *str, int key)
{
    for (unsigned i = 0; str[i]; i++) {
        unsigned c = (unsigned char)str[i];
        unsigned mixed = c * 31u + (unsigned)key * (i + 1u) + i * 17u;
        str[i] = (char)(33u + mixed % 94u);
    }
}
