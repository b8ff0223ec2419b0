// Shared by the records tests: a fresh working folder per test, and small file helpers.
#pragma once
#include <gtest/gtest.h>

#include <allegro.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/globals.h"
#include "data/le_codec.h"
#include "temp_dir.h"

namespace records_test {

// Runs each test in a fresh folder with an empty "profiles" beside it, as the game runs in its own.
class RecordsDir : public InTempDir {
protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        ASSERT_EQ(mkdir("profiles", 0777), 0);
    }
};

inline std::vector<unsigned char> read_bytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)),
                                      std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string &path, const std::vector<unsigned char> &b)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write((const char *)b.data(), (std::streamsize)b.size());
}

inline std::string read_text(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline bool is_file(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

inline bool is_dir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline uint32_t le32(const std::vector<unsigned char> &b, size_t at)
{
    EXPECT_LE(at + 4, b.size());
    return at + 4 <= b.size() ? le_get_u32(b.data() + at) : 0;
}

inline void put_le32(std::vector<unsigned char> &b, size_t at, uint32_t v)
{
    ASSERT_LE(at + 4, b.size());
    le_put_u32(b.data() + at, v);
}

// The unpacked content of a packed file of the game library.
inline std::vector<unsigned char> unpack_file(const std::string &path)
{
    std::vector<unsigned char> out;
    PACKFILE *pf = pack_fopen(path.c_str(), "rp");
    if (!pf)
        return out;
    int c;
    while ((c = pack_getc(pf)) != EOF)
        out.push_back((unsigned char)c);
    pack_fclose(pf);
    return out;
}

inline bool pack_file(const std::string &path, const std::vector<unsigned char> &b)
{
    PACKFILE *pf = pack_fopen(path.c_str(), "wp");
    if (!pf)
        return false;
    long n = pack_fwrite(b.data(), (long)b.size(), pf);
    return pack_fclose(pf) == 0 && n == (long)b.size();
}

}  // namespace records_test
