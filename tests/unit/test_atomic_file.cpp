// The one save path: a failed save keeps the old file and leaves no temporary file behind.
#include "platform/atomic_file.h"

#include "temp_dir.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string read_all(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A packed file's content as the settings file's loader reads it.
std::string read_unpacked(const std::string &p)
{
    PACKFILE *pf = pack_fopen(p.c_str(), "rp");
    if (!pf) return "<none>";
    std::string out;
    int c;
    while ((c = pack_getc(pf)) != EOF) out += (char)c;
    pack_fclose(pf);
    return out;
}

bool exists(const std::string &p) { return access(p.c_str(), F_OK) == 0; }

// The three ways to save, each writing text (or failing on purpose when text is empty).
typedef int (*Saver)(const char *path, const std::string &text);

int save_stdio(const char *path, const std::string &text)
{
    return save_file_atomically(path, "wb", [&](FILE *f) {
        return !text.empty() && fwrite(text.data(), 1, text.size(), f) == text.size();
    });
}

int save_bytes(const char *path, const std::string &text)
{
    // Bytes have no way to fail on purpose: an empty text is written as empty.
    return save_bytes_atomically(path, text.data(), text.size());
}

int save_packed(const char *path, const std::string &text)
{
    return save_packfile_atomically(path, "w", [&](PACKFILE *pf) {
        return !text.empty() && pack_fwrite(text.data(), (long)text.size(), pf) == (long)text.size();
    });
}

// The packed settings file's way: compressed, so that a short write shows only in the packed bytes.
int save_compressed(const char *path, const std::string &text)
{
    return save_packfile_atomically(path, "wp", [&](PACKFILE *pf) {
        return !text.empty() && pack_fwrite(text.data(), (long)text.size(), pf) == (long)text.size();
    });
}

struct Case {
    const char *name;
    Saver save;
    bool can_refuse;
    std::string (*read)(const std::string &);
};
const Case cases[] = {{"stdio", save_stdio, true, read_all},
                      {"bytes", save_bytes, false, read_all},
                      {"packfile", save_packed, true, read_all},
                      {"packed", save_compressed, true, read_unpacked}};

class AtomicFile : public InTempDir {};

} // namespace

TEST_F(AtomicFile, SavesReplaceAndFailuresKeepTheOldFile)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = std::string(c.name) + ".dat";
        ASSERT_EQ(c.save(target.c_str(), "old content"), ATOMIC_SAVED);
        EXPECT_EQ(c.read(target), "old content");
        ASSERT_EQ(c.save(target.c_str(), "new"), ATOMIC_SAVED);
        EXPECT_EQ(c.read(target), "new");
        EXPECT_EQ(temporaries_of(target), "");

        // the writer reports a failed write
        if (c.can_refuse) {
            EXPECT_EQ(c.save(target.c_str(), ""), ATOMIC_NOT_WRITTEN);
            EXPECT_EQ(c.read(target), "new");
            EXPECT_EQ(temporaries_of(target), "");
        }

        // the disk fills half-way (file size limit)
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        int result = c.save(target.c_str(), std::string(50000, 'x'));
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old_handler);
        EXPECT_EQ(result, ATOMIC_NOT_WRITTEN);
        EXPECT_EQ(c.read(target), "new");
        EXPECT_EQ(temporaries_of(target), "");

        // the target cannot be replaced (a folder that is not empty)
        const std::string folder = std::string(c.name) + "_folder";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((folder + "/inside").c_str(), 0700), 0);
        EXPECT_EQ(c.save(folder.c_str(), "text"), ATOMIC_NOT_WRITTEN);
        EXPECT_EQ(temporaries_of(folder), "");

        // no folder to write into
        EXPECT_EQ(c.save("missing/x.dat", "text"), ATOMIC_NOT_CREATED);
    }
}

// The caller looks at the written file before it replaces the old one: what it refuses never
// reaches the target, leaves no temporary behind, and is no failure of the disk.
TEST_F(AtomicFile, ARefusedSaveKeepsTheOldFile)
{
    ASSERT_EQ(save_bytes_atomically("p.dat", "old", 3), ATOMIC_SAVED);
    std::string seen_path, seen;
    auto look = [&](bool answer) {
        return [&seen_path, &seen, answer](const char *temp) {
            seen_path = temp;
            seen = read_all(temp);
            return answer;
        };
    };
    clear_save_error();
    EXPECT_EQ(save_bytes_atomically("p.dat", "refused", 7, nullptr, look(false)), ATOMIC_REFUSED);
    EXPECT_EQ(seen, "refused");  // written whole before the look
    EXPECT_NE(seen_path, "p.dat");
    EXPECT_EQ(read_all("p.dat"), "old");
    EXPECT_EQ(temporaries_of("p.dat"), "");
    EXPECT_EQ(first_save_error(), 0);
    EXPECT_EQ(save_bytes_atomically("p.dat", "taken", 5, nullptr, look(true)), ATOMIC_SAVED);
    EXPECT_EQ(read_all("p.dat"), "taken");
    EXPECT_EQ(temporaries_of("p.dat"), "");
}

// A failed save keeps why it failed, in every way of saving: the first failure since the
// clear, so that the saves after it (mostly failing for the same cause) do not hide it.
TEST_F(AtomicFile, AFailedSaveKeepsItsReason)
{
    ASSERT_EQ(system("echo x >plain_file && mkdir -p folder_target/inside"), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        struct Why {
            const char *what, *path;
            size_t bytes;
            int err;
        } whys[] = {
            {"the disk fills half-way", "full.dat", 50000, EFBIG},
            {"no folder to write into", "missing/x.dat", 4, ENOENT},
            {"a plain file for a folder", "plain_file/x.dat", 4, ENOTDIR},
            {"a folder in the target's place", "folder_target", 4, EISDIR},
        };
        for (const Why &w : whys) {
            SCOPED_TRACE(w.what);
            clear_save_error();
            int result;
            {
                struct rlimit saved, small;
                ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
                void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
                small = saved;
                small.rlim_cur = 100;
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
                result = c.save(w.path, std::string(w.bytes, 'x'));
                setrlimit(RLIMIT_FSIZE, &saved);
                signal(SIGXFSZ, old_handler);
            }
            EXPECT_NE(result, ATOMIC_SAVED);
            EXPECT_EQ(first_save_error(), w.err) << strerror(first_save_error());
            // a later failure of another kind keeps the first reason; a save that works changes nothing
            EXPECT_NE(c.save("plain_file/y.dat", "text"), ATOMIC_SAVED);
            EXPECT_EQ(c.save("good.dat", "text"), ATOMIC_SAVED);
            EXPECT_EQ(first_save_error(), w.err);
        }
        clear_save_error();
        EXPECT_EQ(first_save_error(), 0);
        EXPECT_EQ(c.save("good.dat", "text"), ATOMIC_SAVED);
        EXPECT_EQ(first_save_error(), 0);
    }
}

namespace {
// The first try of every save lands on "<name>.plant0.tmp", the ones after on fresh names.
std::string planted_first(int attempt) { return attempt == 0 ? "plant0" : "fresh" + std::to_string(attempt % 10); }

std::string sorted_words(const std::string &text)
{
    std::istringstream in(text);
    std::set<std::string> words((std::istream_iterator<std::string>(in)), std::istream_iterator<std::string>());
    std::string out;
    for (const std::string &w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

bool is_link(const std::string &p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool is_plain_file(const std::string &p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

// Links planted at every name a temporary file had or gets first, and at the target itself:
// the save goes around them, nothing outside the folder is written, the target ends up a
// plain file of its own.
TEST_F(AtomicFile, PlantedLinksAreNeverFollowed)
{
    ASSERT_EQ(mkdir("outside", 0777), 0);
    ASSERT_EQ(mkdir("game", 0777), 0);
    set_atomic_temp_namer(planted_first);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = std::string("game/") + c.name + ".dat";
        const std::string victim = std::string("outside/") + c.name + "_victim";
        const std::string absent = std::string("outside/") + c.name + "_absent";
        {
            std::ofstream(victim) << "precious";
        }
        const char *forms[] = {".tmp", ".plant0.tmp"};
        for (const char *form : forms) {
            ASSERT_EQ(symlink(("../" + victim).c_str(), (target + form).c_str()), 0);
        }
        ASSERT_EQ(symlink(("../" + absent).c_str(), (target + ".fresh1.tmp").c_str()), 0);
        ASSERT_EQ(symlink(("../" + victim).c_str(), target.c_str()), 0);

        ASSERT_EQ(c.save(target.c_str(), "saved"), ATOMIC_SAVED);
        EXPECT_EQ(c.read(target), "saved");
        EXPECT_TRUE(is_plain_file(target));
        EXPECT_EQ(read_all(victim), "precious");
        EXPECT_FALSE(exists(absent));
        for (const char *form : forms)
            EXPECT_TRUE(is_link(target + form)) << form;
        EXPECT_TRUE(is_link(target + ".fresh1.tmp"));
        // only the planted links are left beside it
        EXPECT_EQ(sorted_words(temporaries_of(target)),
                  std::string(c.name) + ".dat.fresh1.tmp " + c.name + ".dat.plant0.tmp " + c.name + ".dat.tmp");
    }
    set_atomic_temp_namer(nullptr);
}

// When no fresh name can be had the save is refused: nothing is written through what is there.
TEST_F(AtomicFile, NoFreshNameMeansNoSave)
{
    ASSERT_EQ(mkdir("outside", 0777), 0);
    std::ofstream("outside/victim") << "precious";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = std::string(c.name) + ".dat";
        ASSERT_EQ(c.save(target.c_str(), "old"), ATOMIC_SAVED);
        FixedTempName fixed;   // the same name at every try
        ASSERT_EQ(symlink("outside/victim", (target + ".fixed0.tmp").c_str()), 0);
        EXPECT_EQ(c.save(target.c_str(), "new"), ATOMIC_NOT_CREATED);
        EXPECT_EQ(c.read(target), "old");
        EXPECT_EQ(read_all("outside/victim"), "precious");
        EXPECT_TRUE(is_link(target + ".fixed0.tmp"));
    }
}

// A plain file at a temporary's name (another save's left-over, another program's file): the
// save never opens it. At the first try's name the save goes on to the next try's; at every
// try's name it is refused. Either way the plant keeps its content and the target its own.
TEST_F(AtomicFile, PlantedFilesAreNeverOpened)
{
    const std::string planted = "planted content, longer than what is saved";
    const struct Plant {
        const char *what;
        std::string (*namer)(int attempt);
        const char *unique;   // of the name planted
        int result;
        const char *target_holds;
    } plants[] = {
        {"at the first try's name", planted_first, "plant0", ATOMIC_SAVED, "saved"},
        {"at every try's name", [](int) { return std::string("fixed0"); }, "fixed0", ATOMIC_NOT_CREATED, "old"},
    };
    for (const Case &c : cases) {
        for (const Plant &p : plants) {
            SCOPED_TRACE(std::string(c.name) + ", " + p.what);
            const std::string target = std::string(c.name) + "_" + p.unique + ".dat";
            const std::string plant = target + "." + p.unique + ".tmp";
            ASSERT_EQ(c.save(target.c_str(), "old"), ATOMIC_SAVED);
            {
                std::ofstream(plant) << planted;
            }
            set_atomic_temp_namer(p.namer);
            const int result = c.save(target.c_str(), "saved");
            set_atomic_temp_namer(nullptr);
            EXPECT_EQ(result, p.result);
            EXPECT_EQ(c.read(target), p.target_holds);
            EXPECT_EQ(read_all(plant), planted);
            EXPECT_EQ(temporaries_of(target), plant);   // nothing else left beside it
        }
    }
}

namespace {
// What the saves asked of the disk, in order: each sync and each rename, the file it met
// (by its name in the test's folder) and how many bytes that file held then.
std::string disk_calls;

std::string here()
{
    char dir[PATH_MAX];
    return getcwd(dir, sizeof dir) ? std::string(dir) + "/" : "";
}

std::string in_folder(const std::string &path)
{
    const std::string h = here();
    return path.compare(0, h.size(), h) == 0 ? path.substr(h.size()) : path;
}

void note_call(const std::string &call)
{
    disk_calls += (disk_calls.empty() ? "" : ", ") + call;
}

int traced_sync(int fd)
{
    char path[PATH_MAX];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    struct stat st;
    note_call("sync " + in_folder(n > 0 ? std::string(path, (size_t)n) : "?") + " " +
              std::to_string(fstat(fd, &st) == 0 ? (long long)st.st_size : -1));
    return fsync(fd);
}

int traced_rename(const char *from, const char *to)
{
    struct stat st;
    note_call("rename " + in_folder(from) + " " + std::to_string(stat(from, &st) == 0 ? (long long)st.st_size : -1) +
              " to " + in_folder(to));
    return rename(from, to);
}

// While it lives every save's sync and rename go through the two above, and its temporary
// file is "<name>.order0.tmp".
struct Traced_disk {
    Traced_disk()
    {
        static const Tatomic_file_calls traced = {traced_sync, traced_rename};
        set_atomic_file_calls(&traced);
        set_atomic_temp_namer([](int) { return std::string("order0"); });
    }
    ~Traced_disk()
    {
        set_atomic_file_calls(nullptr);
        set_atomic_temp_namer(nullptr);
    }
    Traced_disk(const Traced_disk &) = delete;
    Traced_disk &operator=(const Traced_disk &) = delete;
};

long long size_of(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}
} // namespace

// A crash between the rename and the flush would leave the target named but empty or short:
// the temporary is synced whole (nothing written to it after the sync) before it replaces the
// old file, in every way of saving, a new file or one replaced.
TEST_F(AtomicFile, TheTemporaryReachesTheDiskBeforeItReplacesTheTarget)
{
    const std::string text(20000, 'v');
    Traced_disk traced;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = std::string(c.name) + ".dat";
        const std::string temp = target + ".order0.tmp";
        for (const char *round : {"new", "replaced"}) {
            SCOPED_TRACE(round);
            disk_calls.clear();
            ASSERT_EQ(c.save(target.c_str(), text), ATOMIC_SAVED);
            EXPECT_EQ(c.read(target), text);
            const std::string size = std::to_string(size_of(target));
            EXPECT_EQ(disk_calls, "sync " + temp + " " + size + ", rename " + temp + " " + size + " to " + target);
        }
    }
}
