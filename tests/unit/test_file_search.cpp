// Finding files by their bytes: names beyond ASCII come back as they are on disk, with the
// attributes the library's own search gives.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>

#include "platform/file_search.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "temp_dir.h"

namespace {

class FileSearch : public InTempDir {
protected:
    void touch(const std::string &path) { fclose(fopen(path.c_str(), "w")); }
};

std::map<std::string, int> listing(const char *pattern, int in, int out,
                                   int (*search)(const char *, int, int, int (*)(const char *, int, void *), void *))
{
    std::map<std::string, int> found;
    search(pattern, in, out, [](const char *f, int a, void *p) {
        (*(std::map<std::string, int> *)p)[f] = a;
        return 0;
    }, &found);
    return found;
}

int allegro_search(const char *pattern, int in, int out, int (*cb)(const char *, int, void *), void *p)
{
    return for_each_file_ex(pattern, in, out, cb, p);
}

TEST_F(FileSearch, NamesBeyondAsciiComeBackAsTheyAre)
{
    ASSERT_EQ(mkdir("d", 0755), 0);
    ASSERT_EQ(mkdir("d/Jos\xC3\xA9", 0755), 0);          // UTF-8
    touch("d/\xE9t\xE9.vkr");                              // Latin-1: no UTF-8
    touch("d/plain.vkr");
    auto all = listing("d/*", 0, 0, bytes_for_each_file_ex);
    EXPECT_EQ(all.count("d/Jos\xC3\xA9"), 1u);
    EXPECT_EQ(all.count("d/\xE9t\xE9.vkr"), 1u);
    EXPECT_EQ(all["d/Jos\xC3\xA9"] & FA_DIREC, FA_DIREC);
    EXPECT_EQ(all["d/\xE9t\xE9.vkr"] & FA_DIREC, 0);
    EXPECT_EQ(listing("d/*", FA_DIREC, 0, bytes_for_each_file_ex).count("d/\xE9t\xE9.vkr"), 0u);
    EXPECT_EQ(listing("d/*.vkr", 0, 0, bytes_for_each_file_ex).size(), 2u);
    EXPECT_TRUE(bytes_exists("d/\xE9t\xE9.vkr"));
    EXPECT_FALSE(bytes_exists("d/Jos\xC3\xA9"));           // a folder is no file
    EXPECT_TRUE(bytes_file_exists("d/Jos\xC3\xA9/", FA_DIREC, nullptr));
    EXPECT_FALSE(bytes_file_exists("d/Jos\xC3\xA9", 0, nullptr));
    EXPECT_FALSE(bytes_exists("d/missing"));
}

// On plain names the answers are the library's own: the same entries, ".." and the hidden
// ones included, with the same attributes.
TEST_F(FileSearch, PlainNamesAsTheLibraryFindsThem)
{
    ASSERT_EQ(mkdir("d", 0755), 0);
    ASSERT_EQ(mkdir("d/sub", 0755), 0);
    ASSERT_EQ(mkdir("d/.hidden_dir", 0755), 0);
    touch("d/a.vkr");
    touch("d/.hidden");
    touch("d/ro.txt");
    chmod("d/ro.txt", 0444);
    for (int in : {0, (int)FA_DIREC})
        for (int out : {0, (int)FA_HIDDEN, (int)FA_DIREC})
            EXPECT_EQ(listing("d/*", in, out, bytes_for_each_file_ex), listing("d/*", in, out, allegro_search))
                << in << " " << out;
    for (const char *p : {"d/a.vkr", "d/.hidden", "d/sub", "d/sub/", "d/ro.txt", "d/none"}) {
        EXPECT_EQ(bytes_exists(p) != 0, exists(p) != 0) << p;   // the library answers -1 for true
        for (int attrib : {0, (int)FA_DIREC, (int)(FA_ALL)})
            EXPECT_EQ(bytes_file_exists(p, attrib, nullptr) != 0, file_exists(p, attrib, nullptr) != 0) << p << " " << attrib;
    }
}

// A profile folder made outside the game under a name beyond ASCII is listed as it is
// named, and its profile loads.
TEST_F(FileSearch, ProfileNamedBeyondAsciiIsListedAndLoads)
{
    ASSERT_EQ(mkdir("profiles", 0755), 0);
    Tprofile *made = create_profile("Jos\xC3\xA9", 1);
    ASSERT_NE(made, nullptr);
    free(made);
    Tavailable_profile *list = nullptr;
    const int n = rebuild_profile_list(&list);
    bool listed = false;
    for (int i = 0; i < n; i++)
        listed = listed || std::string(list[i].handle) == "Jos\xC3\xA9";
    EXPECT_TRUE(listed);
    Tprofile *p = load_profile("Jos\xC3\xA9");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->handle, "Jos\xC3\xA9");
    free(p);
}

} // namespace
