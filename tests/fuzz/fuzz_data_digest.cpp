// The data-file verification on arbitrary digest lists and files: no crash, a file passes
// against the line made from it, and no one-byte change or cut of it passes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/data_digest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // the first byte splits the input into a list and a file
    const size_t split = 1 + (data[0] * (size - 1)) / 256;
    const std::string list((const char *)data + 1, split - 1);
    const unsigned char *file = data + split;
    const size_t len = size - split;
    (void)data_digest_matches(list, "data.dat", file, len);

    // the file's own line after whatever the list holds, on a line of its own
    const std::string own = list + "\n" + data_digest_line("data.dat", file, len);
    if (!data_digest_matches(own, "data.dat", file, len))
        abort();
    if (len > 0) {
        std::string changed((const char *)file, len);
        changed[len / 2] ^= (char)(data[0] | 1);
        const std::string fresh = data_digest_line("data.dat", file, len);
        if (data_digest_matches(fresh, "data.dat", (const unsigned char *)changed.data(), len))
            abort();
        if (data_digest_matches(fresh, "data.dat", file, len - 1))
            abort();
    }
    return 0;
}
