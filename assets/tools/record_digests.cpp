// Writes "digests.txt" into the data folder: each packed file's digest and size, which
// start-up checks before the library reads the file.
//   record_digests <data folder> <file>...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/data_digest.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: record_digests <data folder> <file>...\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    std::string list;
    for (int i = 2; i < argc; i++) {
        std::ifstream in(folder + argv[i], std::ios::binary);
        if (!in) {
            fprintf(stderr, "record_digests: cannot read %s%s\n", folder.c_str(), argv[i]);
            return 1;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        list += data_digest_line(argv[i], (const unsigned char *)bytes.data(), bytes.size());
    }
    std::string path = folder + DATA_DIGEST_LIST;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(list.data(), 1, list.size(), f) != list.size() || fclose(f) != 0) {
        fprintf(stderr, "record_digests: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
