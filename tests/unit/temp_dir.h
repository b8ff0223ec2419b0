// A fresh working folder per test: the game builds every path relative to its own folder.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <dirent.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/globals.h"
#include "platform/atomic_file.h"

// While it lives every save's temporary file is "<name>.fixed0.tmp": a folder planted at
// that name makes the temporary impossible to create.
struct FixedTempName {
    FixedTempName() { set_atomic_temp_namer([](int) { return std::string("fixed0"); }); }
    ~FixedTempName() { set_atomic_temp_namer(nullptr); }
    FixedTempName(const FixedTempName &) = delete;
    FixedTempName &operator=(const FixedTempName &) = delete;
};

// The temporary files a save of path left beside it, by name ("<name>.tmp" or
// "<name>.XXXXXX.tmp"), space-separated; empty when there are none.
inline std::string temporaries_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string found;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() >= name.size() + 4 && n.compare(0, name.size() + 1, name + ".") == 0 &&
                n.compare(n.size() - 4, 4, ".tmp") == 0)
                found += (found.empty() ? "" : " ") + n;
        }
        closedir(d);
    }
    return found;
}

class InTempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/vorlaken-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        set_check_mode(0);
    }
    void TearDown() override
    {
        set_check_mode(0);
        ASSERT_EQ(chdir(old_), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string dir_;
    char old_[PATH_MAX];
};
