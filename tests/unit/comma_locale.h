// A decimal-comma locale for a test: de_DE.UTF-8 when the machine has it, else built by
// localedef from the system's locale sources (the "locales" package) into a folder of the
// test's own. The process's locale comes back as it was.
#pragma once
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

class CommaLocale {
public:
    CommaLocale()
    {
        const char *was = setlocale(LC_ALL, nullptr);
        previous_ = was ? was : "C";
        if (!setlocale(LC_ALL, "de_DE.UTF-8"))
            build_own();
    }
    ~CommaLocale()
    {
        setlocale(LC_ALL, previous_.c_str());
        if (!dir_.empty()) {
            unsetenv("LOCPATH");
            std::string cmd = "rm -rf '" + dir_ + "'";
            if (system(cmd.c_str()) != 0)
                fprintf(stderr, "could not remove %s\n", dir_.c_str());
        }
    }
    CommaLocale(const CommaLocale &) = delete;
    CommaLocale &operator=(const CommaLocale &) = delete;
    // The locale is in force and its numbers take a decimal comma.
    bool on() const
    {
        char text[16];
        snprintf(text, sizeof text, "%.1f", 1.5);
        return strcmp(text, "1,5") == 0;
    }

private:
    void build_own()
    {
        char tmpl[] = "/tmp/vorlaken-locale-XXXXXX";
        if (!mkdtemp(tmpl))
            return;
        dir_ = tmpl;
        // localedef answers 1 for mere warnings: whether the locale loads decides
        std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir_ + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (system(cmd.c_str()) == -1)
            return;
        setenv("LOCPATH", dir_.c_str(), 1);
        setlocale(LC_ALL, "de_DE.UTF-8");
    }
    std::string previous_;
    std::string dir_;
};
