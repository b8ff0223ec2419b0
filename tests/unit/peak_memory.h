// How far a piece of work raises the resident memory, measured in a child process so that
// nothing the work allocates (or fails to free) stays in the test run. Not a timing: the
// kernel's high-water mark of the child, reset just before the work starts.
#pragma once
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace peakmem {

// A "Vm...:" figure of /proc/self/status in kB, -1 when missing.
inline long long status_kb(const char *field)
{
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long kb = -1;
    size_t n = strlen(field);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, field, n) == 0 && line[n] == ':')
            kb = atoll(line + n + 1);
    fclose(f);
    return kb;
}

struct Result {
    bool ok;              // the child ran the work to its end and the work answered true
    long long grown_kb;   // the resident memory's peak above where it stood before the work
};

inline Result in_child(const std::function<bool()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {false, -1};
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // "5" resets the peak to the present size (Linux 4.0 on)
        int fd = open("/proc/self/clear_refs", O_WRONLY);
        bool reset = fd >= 0 && write(fd, "5", 1) == 1;
        if (fd >= 0)
            close(fd);
        long long before = reset ? status_kb("VmRSS") : status_kb("VmHWM");
        bool ok = work();
        long long grown = status_kb("VmHWM") - before;
        if (grown < 0)
            grown = 0;
        char out = ok ? 1 : 0;
        if (write(fds[1], &out, 1) != 1 || write(fds[1], &grown, sizeof grown) != (ssize_t)sizeof grown)
            _exit(2);
        _exit(0);
    }
    close(fds[1]);
    char ok = 0;
    long long grown = -1;
    bool got = pid > 0 && read(fds[0], &ok, 1) == 1 && read(fds[0], &grown, sizeof grown) == (ssize_t)sizeof grown;
    close(fds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {false, -1};
    return {ok == 1, grown};
}

}  // namespace peakmem
