// The ad cache: its thread body against a local python3 http.server, and the weighted pick.
#include <gtest/gtest.h>

#include "ads/csv.h"
#include "comma_locale.h"
#include "build_config.h"
#include "ads/httpget.h"
#include "ads/poster_check.h"
#include "ads/qfn_adspot.h"
#include "platform/atomic_file.h"
#include "png_fixture.h"
#include "raw_server.h"
#include "sim/rand.h"
#include "temp_dir.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawnp so the server gets this process's environment, including the PATH it uses
// to find python3.
extern char **environ;

namespace {

// A file that cannot be opened fails the test, but only this helper returns.
void write_file(const std::string &path, const std::string &content)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
}

// Sets the access time and the modification time alike.
void set_mtime(const std::string &path, time_t t)
{
    struct utimbuf u = {t, t};
    ASSERT_EQ(utime(path.c_str(), &u), 0) << path;
}

// 0 for a missing file.
time_t mtime_of(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The names in a folder without "." and "..". A missing folder gives an empty set.
std::set<std::string> folder(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Empties the ad array under the same mutex the ad code uses, so no ads carry from one run or test
// into the next.
void clear_ads()
{
    pthread_mutex_lock(&gQFNADMutex);
    qfnads_destroy_cache();
    pthread_mutex_unlock(&gQFNADMutex);
}

// The ad code's clock once SetUp installs test_now. Tests move it to decide whether the listing
// copy is fresh.
time_t g_now = 0;
time_t test_now() { return g_now; }

// A fixed starting time that every file time and clock value in these tests counts from.
const time_t T0 = 1700000000;

// The thread body in a fresh folder, the listing and pictures served by tests/tools/ad_server.py,
// one server for the suite (python starts slowly), its folder emptied for every test.
class AdCache : public InTempDir {
protected:
    // Starts ad_server.py with its web root, the file it writes its port to, its request log, and
    // 1.5 s for slow answers. It polls for the port file every 10 ms, up to 6000 times (60 s).
    static void SetUpTestSuite()
    {
        char tmpl[] = "/tmp/vorlaken-adserver-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        srv_ = tmpl;
        ASSERT_EQ(mkdir((srv_ + "/www").c_str(), 0755), 0);
        std::string script = std::string(TEST_SOURCE_DIR) + "/tools/ad_server.py";
        std::vector<std::string> args = {"python3", script, "--root", srv_ + "/www", "--port-file", srv_ + "/port",
                                         "--log", srv_ + "/requests.log", "--slow-seconds", "1.5"};
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&server_, "python3", nullptr, nullptr, argv.data(), environ), 0)
            << "python3 is needed for the ad cache tests";
        for (int i = 0; i < 6000 && !exists(srv_ + "/port"); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(exists(srv_ + "/port")) << "the ad server did not start";
        port_ = std::stoi(read_whole_file(srv_ + "/port"));
    }
    // SIGTERM and then waitpid, so the server is reaped before its folder is removed.
    static void TearDownTestSuite()
    {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
            server_ = 0;
        }
        std::string cmd = "rm -rf '" + srv_ + "'";
        if (system(cmd.c_str()) != 0)
            ADD_FAILURE() << cmd;
    }
    void SetUp() override
    {
        // Checked before the temporary folder is made, so every test fails at once when the
        // suite's server did not start.
        ASSERT_GT(port_, 0) << "the ad server did not start";
        InTempDir::SetUp();
        clear_ads();
        saved_url_ = qfnads_listing_url();
        saved_limits_ = http_get_limits();
        // The URL and limits are saved and restored in TearDown. The limits here are the ones most
        // tests run with.
        http_set_limits(HTTPLimits{3000, 20000, 8u * 1024u * 1024u});
        // Empties the web root and the request log so that each test serves only what it writes.
        std::string cmd = "rm -rf '" + srv_ + "/www' && mkdir '" + srv_ + "/www' && : > '" + srv_ + "/requests.log'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        qfnads_set_listing_url(url("/vorlaken_pc.csv").c_str());
        g_now = T0;
        qfnads_set_clock(test_now);
    }
    void TearDown() override
    {
        qfnads_set_listing_url(saved_url_.c_str());
        qfnads_set_clock(nullptr);
        http_set_limits(saved_limits_);
        clear_ads();
        InTempDir::TearDown();
    }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // One entry per request line of the server's log, such as "GET /a.png". A last line without a
    // newline is dropped.
    std::vector<std::string> requests() const
    {
        std::vector<std::string> out;
        std::string text = read_whole_file(srv_ + "/requests.log"), line;
        for (char c : text) {
            if (c == '\n') {
                out.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return out;
    }
    // Empties the request log and log.txt, so a test that runs the thread more than once checks
    // only the latest run.
    void reset_run()
    {
        write_file(srv_ + "/requests.log", "");
        write_file("log.txt", "");
    }
    static std::string log() { return read_whole_file("log.txt"); }
    // The log lines in order, without the empty lines some HTTP messages leave.
    static std::vector<std::string> log_lines()
    {
        std::vector<std::string> out;
        std::string line;
        for (char c : log()) {
            if (c == '\n') {
                if (!line.empty())
                    out.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return out;
    }
    // "" for an empty log: a missing line fails its test instead of crashing the suite.
    static std::string first_log_line()
    {
        const std::vector<std::string> lines = log_lines();
        return lines.empty() ? "" : lines.front();
    }
    static std::string last_log_line()
    {
        const std::vector<std::string> lines = log_lines();
        return lines.empty() ? "" : lines.back();
    }
    // Puts a file in the web root under `name`, where the server answers for it.
    void serve(const std::string &name, const std::string &content) { write_file(srv_ + "/www/" + name, content); }
    // Runs the thread body on this thread, so its files, log and ads are all in place when it
    // returns.
    void run_thread() { qfnads_threadmain(nullptr); }
    std::string ad_line(const std::string &pic, const std::string &visit, const std::string &w) const
    {
        return url("/" + pic) + "," + visit + "," + w + "\n";
    }

    static pid_t server_;
    static int port_;
    static std::string srv_;
    std::string saved_url_;
    HTTPLimits saved_limits_;
};

pid_t AdCache::server_ = 0;
int AdCache::port_ = 0;
std::string AdCache::srv_;

// Two small, different PNG files, so a test can tell which one ended up in the cache.
const std::string PNG_A = pngfix::png_file(pngfix::Rgba(2, 2, 8, 'A'));
const std::string PNG_B = pngfix::png_file(pngfix::Rgba(3, 1, 8, 'B'));

TEST_F(AdCache, FirstDownloadWritesTheListingCopyAndPictures)
{
    // The "#" line is not an ad. The weights "1" and "0.75" test how the copy writes them.
    serve("vorlaken_pc.csv", "# poster ads\n" + ad_line("a.png", "http://visit.example/a", "1") +
                                 ad_line("b.png", "https://visit.example/b?x=1", "0.75"));
    serve("a.png", PNG_A);
    serve("b.png", PNG_B);
    run_thread();
    EXPECT_EQ(requests(), (std::vector<std::string>{"GET /vorlaken_pc.csv", "GET /a.png", "GET /b.png"}));
    // The copy writes each weight with one decimal: "1" becomes "1.0" and 0.75 becomes "0.8".
    EXPECT_EQ(read_whole_file("cache/ads.csv"), url("/a.png") + ",http://visit.example/a,1.0\n" + url("/b.png") +
                                                    ",https://visit.example/b?x=1,0.8\n");
    EXPECT_EQ(read_whole_file("cache/a.png"), PNG_A);
    EXPECT_EQ(read_whole_file("cache/b.png"), PNG_B);
    EXPECT_EQ(folder("cache"), (std::set<std::string>{"a.png", "b.png", "ads.csv"}));
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "Downloading ad listing",
                               "Downloading " + url("/a.png") + " -> cache/a.png",
                               "Downloading " + url("/b.png") + " -> cache/b.png",
                               "There are 2 available ad spots.",
                           }));
    ASSERT_EQ(giAdCacheSize, 2);
    EXPECT_STREQ(gpAdCache[1].pRemoteImageURL, url("/b.png").c_str());
    EXPECT_STREQ(gpAdCache[1].pLocalImagePath, "cache/b.png");
    EXPECT_STREQ(gpAdCache[1].pVisitURL, "https://visit.example/b?x=1");
    // The array keeps the weight as parsed, 0.75, and not the copy's rounded 0.8.
    EXPECT_FLOAT_EQ(gpAdCache[1].fFrequency, 0.75f);
}

// Links planted at the old temporary names and at the first fresh ones: the pictures and the
// listing copy are written around them, nothing outside the cache changes, no stored file
// becomes a link, and the links themselves go with the cache's clean-up.
TEST_F(AdCache, PlantedLinksAtTemporaryNamesAreNeverFollowed)
{
    serve("vorlaken_pc.csv", ad_line("a.png", "http://visit.example/a", "1"));
    serve("a.png", PNG_A);
    ASSERT_EQ(mkdir("cache", 0755), 0);
    ASSERT_EQ(mkdir("outside", 0755), 0);
    write_file("outside/victim", "precious");
    // The first try at a temporary name uses "plant0" and later tries use "fresh1". Links already
    // sit at both the plain names and the "plant0" names.
    set_atomic_temp_namer([](int attempt) { return std::string(attempt == 0 ? "plant0" : "fresh1"); });
    const char *links[] = {"cache/.a.png.tmp", "cache/.a.png.plant0.tmp", "cache/.ads.csv.tmp",
                           "cache/.ads.csv.plant0.tmp"};
    for (const char *l : links)
        ASSERT_EQ(symlink("../outside/victim", l), 0) << l;
    run_thread();
    // Set back to the default namer so that later tests get their usual temporary names.
    set_atomic_temp_namer(nullptr);
    EXPECT_EQ(read_whole_file("outside/victim"), "precious");
    EXPECT_EQ(read_whole_file("cache/a.png"), PNG_A);
    EXPECT_EQ(read_whole_file("cache/ads.csv"), url("/a.png") + ",http://visit.example/a,1.0\n");
    for (const char *stored : {"cache/a.png", "cache/ads.csv"}) {
        struct stat st;
        ASSERT_EQ(lstat(stored, &st), 0) << stored;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << stored;
    }
    // the planted links are no pictures of a listing: the cache's clean-up unlinks them
    EXPECT_EQ(folder("cache"), (std::set<std::string>{"a.png", "ads.csv"}));
    EXPECT_EQ(giAdCacheSize, 1);
}

// 259200 s is three days of 86400 s. At exactly three days the copy is still fresh and nothing is
// requested, while one second later the listing is fetched.
TEST_F(AdCache, ListingCopyIsFreshForThreeDaysInclusive)
{
    ASSERT_EQ(mkdir("cache", 0755), 0);
    write_file("cache/a.png", PNG_A);
    write_file("cache/ads.csv", ad_line("a.png", "http://v/a", "1.0"));
    set_mtime("cache/ads.csv", T0);
    serve("vorlaken_pc.csv", ad_line("a.png", "http://v/a", "1.0"));
    serve("a.png", PNG_A);

    g_now = T0 + 259200;
    run_thread();
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Cached ads are up to date", "There are 1 available ad spots."}));

    reset_run();
    g_now = T0 + 259201;
    run_thread();
    ASSERT_FALSE(requests().empty());
    EXPECT_EQ(requests()[0], "GET /vorlaken_pc.csv");
    EXPECT_EQ(first_log_line(), "Downloading ad listing");
}

// A copy dated ahead of the clock (a clock set back, a copied folder) would stay fresh for
// as long: it is fetched again at once.
TEST_F(AdCache, ListingCopyDatedAheadOfTheClockIsStale)
{
    ASSERT_EQ(mkdir("cache", 0755), 0);
    write_file("cache/a.png", PNG_A);
    write_file("cache/ads.csv", ad_line("a.png", "http://v/a", "1.0"));
    serve("vorlaken_pc.csv", ad_line("a.png", "http://v/a", "1.0"));
    serve("a.png", PNG_A);
    // The copy is dated 1 s and 30 days (259200 * 10 s) ahead of the clock. Each case fetches the
    // listing and still ends with its one ad.
    for (time_t ahead : {(time_t)1, (time_t)259200 * 10}) {
        SCOPED_TRACE(ahead);
        reset_run();
        set_mtime("cache/ads.csv", T0 + ahead);
        g_now = T0;
        run_thread();
        ASSERT_FALSE(requests().empty());
        EXPECT_EQ(requests()[0], "GET /vorlaken_pc.csv");
        EXPECT_EQ(first_log_line(), "Downloading ad listing");
        EXPECT_EQ(giAdCacheSize, 1);
    }
}

// Under a decimal-comma locale the weights are still written "1.0" and read as 0.75: the
// next start reads every ad back from the copy and keeps their pictures.
TEST_F(AdCache, ListingCopyUnderADecimalCommaLocaleIsReadBack)
{
    // Skips when the locale cannot be switched to decimal commas.
    CommaLocale comma;
    if (!comma.on())
        GTEST_SKIP() << "no de_DE.UTF-8 locale here, and localedef could not build one";
    serve("vorlaken_pc.csv", ad_line("a.png", "http://visit.example/a", "1") +
                                 ad_line("b.png", "http://visit.example/b", "0.75"));
    serve("a.png", PNG_A);
    serve("b.png", PNG_B);
    run_thread();
    EXPECT_EQ(read_whole_file("cache/ads.csv"),
              url("/a.png") + ",http://visit.example/a,1.0\n" + url("/b.png") + ",http://visit.example/b,0.8\n");
    ASSERT_EQ(giAdCacheSize, 2);
    EXPECT_FLOAT_EQ(gpAdCache[1].fFrequency, 0.75f);

    // the next start, a minute later
    clear_ads();
    reset_run();
    // The copy is dated T0 and the clock is 60 s later, so the copy is fresh and is read back
    // without a request.
    set_mtime("cache/ads.csv", T0);
    g_now = T0 + 60;
    run_thread();
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Cached ads are up to date", "There are 2 available ad spots."}));
    ASSERT_EQ(giAdCacheSize, 2);
    EXPECT_FLOAT_EQ(gpAdCache[0].fFrequency, 1.0f);
    // Read back from the copy, the second weight is the rounded 0.8, no longer 0.75.
    EXPECT_FLOAT_EQ(gpAdCache[1].fFrequency, 0.8f);
    EXPECT_EQ(folder("cache"), (std::set<std::string>{"a.png", "b.png", "ads.csv"}));
    EXPECT_EQ(read_whole_file("cache/b.png"), PNG_B);
}

// The local picture is dated M. A HEAD request decides whether to fetch: only a server file newer
// than M is fetched again, while an equal or older one keeps "old copy" and logs why.
TEST_F(AdCache, CachedPictureIsRefreshedOnlyWhenTheServerHasANewerOne)
{
    const time_t M = T0 - 1000;
    const struct {
        const char *name;
        time_t server_time;
        bool fetched;
    } cases[] = {
        {"equal", M, false},
        {"older", M - 100, false},
        {"newer", M + 100, true},
    };
    serve("vorlaken_pc.csv", ad_line("a.png", "http://v/a", "1"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset_run();
        // The result is ignored because the folder remains from the previous case.
        mkdir("cache", 0755);
        write_file("cache/a.png", "old copy");
        set_mtime("cache/a.png", M);
        serve("a.png", PNG_A);
        set_mtime(srv_ + "/www/a.png", c.server_time);
        run_thread();
        std::vector<std::string> want = {"GET /vorlaken_pc.csv", "HEAD /a.png"};
        if (c.fetched)
            want.push_back("GET /a.png");
        EXPECT_EQ(requests(), want);
        EXPECT_EQ(read_whole_file("cache/a.png"), c.fetched ? PNG_A : "old copy");
        std::string newer = "Local file cache/a.png is newer (" + std::to_string(M) + ") than server (" +
                            std::to_string(c.server_time) + "), using local";
        EXPECT_EQ(log().find(newer) != std::string::npos, !c.fetched) << log();
        // Removed so that each case starts without a listing copy.
        remove("cache/ads.csv");
    }
}

TEST_F(AdCache, PictureThatCannotBeFetchedLeavesThatAdAloneOut)
{
    // gone.png is never served, so its download fails and only that row is dropped.
    serve("vorlaken_pc.csv", ad_line("a.png", "http://v/a", "1") + ad_line("gone.png", "http://v/g", "1") +
                                 ad_line("kept.png", "http://v/k", "2"));
    serve("a.png", PNG_A);
    mkdir("cache", 0755);
    write_file("cache/kept.png", "older copy");  // not on the server either: the old copy stays
    run_thread();
    EXPECT_NE(log().find("Warning: local file missing for " + url("/gone.png") + ", ad will not be shown"),
              std::string::npos);
    EXPECT_EQ(read_whole_file("cache/kept.png"), "older copy");
    EXPECT_EQ(read_whole_file("cache/ads.csv"),
              url("/a.png") + ",http://v/a,1.0\n" + url("/kept.png") + ",http://v/k,2.0\n");
    EXPECT_EQ(giAdCacheSize, 2);
    EXPECT_EQ(last_log_line(), "There are 2 available ad spots.");
}

// CRLF rows. The weight 2.5 is kept, while "nan", "inf" and "word" are written back as 0.0 and
// their rows stay. The row of the empty picture is dropped.
TEST_F(AdCache, ListingInCrLfFormAndEmptyPicturesAndOddWeights)
{
    serve("vorlaken_pc.csv", url("/a.png") + ",http://v/a,2.5\r\n" + url("/empty.png") + ",http://v/e,1\r\n" +
                                 url("/a.png") + ",http://v/n,nan\r\n" + url("/a.png") + ",http://v/i,inf\r\n" +
                                 url("/a.png") + ",http://v/w,word\r\n");
    serve("a.png", PNG_A);
    serve("empty.png", "");
    run_thread();
    EXPECT_FALSE(exists("cache/empty.png"));  // an empty picture is a failed download
    EXPECT_EQ(read_whole_file("cache/ads.csv"), url("/a.png") + ",http://v/a,2.5\n" + url("/a.png") +
                                                    ",http://v/n,0.0\n" + url("/a.png") + ",http://v/i,0.0\n" +
                                                    url("/a.png") + ",http://v/w,0.0\n");
}

TEST_F(AdCache, BadFirstLineEmptiesTheListingCopy)
{
    mkdir("cache", 0755);
    write_file("cache/a.png", PNG_A);
    write_file("cache/ads.csv", ad_line("a.png", "http://v/a", "1.0"));
    // 300000 s is more than the 259200 s of three days, so the copy is stale and the listing is
    // fetched.
    set_mtime("cache/ads.csv", T0 - 300000);
    serve("vorlaken_pc.csv", "stop,ads\n" + ad_line("a.png", "http://v/a", "1"));
    run_thread();
    EXPECT_TRUE(exists("cache/ads.csv"));
    // A listing whose first line is no ad row leaves an empty copy, not a missing one, and no ads.
    EXPECT_EQ(read_whole_file("cache/ads.csv"), "");
    EXPECT_EQ(giAdCacheSize, 0);
    EXPECT_EQ(last_log_line(), "There are 0 available ad spots.");
}

TEST_F(AdCache, FailedListingLeavesTheCopyUntouched)
{
    mkdir("cache", 0755);
    write_file("cache/a.png", PNG_A);
    const std::string copy = ad_line("a.png", "http://v/a", "1.0");
    write_file("cache/ads.csv", copy);
    set_mtime("cache/ads.csv", T0 - 300000);

    // The 404 status appears in the log line, and the stale copy is neither rewritten nor
    // re-dated.
    run_thread();  // no listing on the server: 404
    EXPECT_NE(log().find("Could not fetch ad listing from " + url("/vorlaken_pc.csv") + " (404), skipping ad update"),
              std::string::npos);
    EXPECT_EQ(read_whole_file("cache/ads.csv"), copy);
    EXPECT_EQ(mtime_of("cache/ads.csv"), T0 - 300000);
    EXPECT_EQ(last_log_line(), "There are 1 available ad spots.");  // the stale copy's ads still show

    reset_run();
    // A connection closed before any status line is logged as status 0.
    RawServer closed("", RawServer::HANG_UP);  // connection closed at once: no status line
    qfnads_set_listing_url(closed.url("/vorlaken_pc.csv").c_str());
    run_thread();
    EXPECT_NE(log().find(" (0), skipping ad update"), std::string::npos);
    EXPECT_EQ(read_whole_file("cache/ads.csv"), copy);
    EXPECT_EQ(mtime_of("cache/ads.csv"), T0 - 300000);
}

// A listing cut off after its first row, by a server that stalls past the receive time-out
// or one that resets the connection, is a failed fetch: nothing is rewritten or removed.
TEST_F(AdCache, ListingCutOffKeepsTheOldCopyAndEveryPicture)
{
    mkdir("cache", 0755);
    write_file("cache/a.png", PNG_A);
    write_file("cache/b.png", PNG_B);
    const std::string copy = ad_line("a.png", "http://v/a", "1.0") + ad_line("b.png", "http://v/b", "1.0");
    write_file("cache/ads.csv", copy);
    set_mtime("cache/ads.csv", T0 - 300000);
    serve("a.png", PNG_A);
    // The first limit is lowered from 3000 to 400, so the stalling server outlasts it.
    http_set_limits(HTTPLimits{400, 20000, 8u * 1024u * 1024u});
    const struct {
        const char *what;
        RawServer::Mode mode;
    } cases[] = {{"stalled past the time-out", RawServer::STALL}, {"broken off", RawServer::BREAK}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset_run();
        // Emptied before each case so the ad count comes only from the copy this run loads.
        clear_ads();
        // HTTP/1.0 without a Content-Length: only the close would end the body
        RawServer listing("HTTP/1.0 200 OK\r\nContent-Type: text/csv\r\n\r\n" + ad_line("a.png", "http://v/a", "1"),
                          c.mode);
        qfnads_set_listing_url(listing.url("/vorlaken_pc.csv").c_str());
        run_thread();
        EXPECT_NE(log().find("Could not fetch ad listing from " + listing.url("/vorlaken_pc.csv") +
                             " (0), skipping ad update"),
                  std::string::npos)
            << log();
        EXPECT_EQ(read_whole_file("cache/ads.csv"), copy);
        EXPECT_EQ(mtime_of("cache/ads.csv"), T0 - 300000);
        EXPECT_EQ(folder("cache"), (std::set<std::string>{"a.png", "b.png", "ads.csv"}));
        EXPECT_EQ(read_whole_file("cache/a.png"), PNG_A);
        EXPECT_EQ(read_whole_file("cache/b.png"), PNG_B);
        EXPECT_EQ(giAdCacheSize, 2);
        EXPECT_TRUE(requests().empty());  // no picture was fetched for the cut listing
    }
}

// A header line of any length is one line: the listing after the headers is the listing, never
// an empty one that would empty the cache. An answer cut inside its header section is a failed
// fetch: nothing is rewritten or removed.
TEST_F(AdCache, ListingHeaderSectionIsReadWholeOrTheFetchFails)
{
    const std::string copy = ad_line("a.png", "http://v/a", "1.0") + ad_line("b.png", "http://v/b", "1.0");
    const std::string listing = ad_line("a.png", "http://v/a", "2") + ad_line("b.png", "http://v/b", "3");
    // "X-Padding: " is 11 characters, so the padding makes each header line exactly 1023 or 2046
    // characters long, not counting CRLF.
    const std::string line1023 = "X-Padding: " + std::string(1023 - 11, 'p');
    const std::string line2046 = "X-Padding: " + std::string(2046 - 11, 'p');
    const struct {
        const char *what;
        std::string answer;
        bool applied;
    } cases[] = {
        {"a header line of 1023 characters",
         "HTTP/1.1 200 OK\r\n" + line1023 + "\r\nContent-Type: text/csv\r\n\r\n" + listing, true},
        {"a header line of 2046 characters",
         "HTTP/1.1 200 OK\r\n" + line2046 + "\r\nContent-Type: text/csv\r\n\r\n" + listing, true},
        {"cut inside a long header line", "HTTP/1.0 200 OK\r\n" + line1023, false},
        {"cut before the empty line", "HTTP/1.0 200 OK\r\n" + line1023 + "\r\nContent-Type: text/csv\r\n", false},
    };
    serve("a.png", PNG_A);
    serve("b.png", PNG_B);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset_run();
        clear_ads();
        // Each case starts from the same cache: both pictures and a stale copy.
        ASSERT_EQ(system("rm -rf cache && mkdir cache"), 0);
        write_file("cache/a.png", PNG_A);
        write_file("cache/b.png", PNG_B);
        write_file("cache/ads.csv", copy);
        set_mtime("cache/ads.csv", T0 - 300000);
        RawServer server(c.answer);
        qfnads_set_listing_url(server.url("/vorlaken_pc.csv").c_str());
        run_thread();
        EXPECT_EQ(folder("cache"), (std::set<std::string>{"a.png", "b.png", "ads.csv"}));
        EXPECT_EQ(giAdCacheSize, 2);
        if (c.applied) {
            EXPECT_EQ(read_whole_file("cache/ads.csv"),
                      ad_line("a.png", "http://v/a", "2.0") + ad_line("b.png", "http://v/b", "3.0"));
        } else {
            EXPECT_NE(log().find("Could not fetch ad listing from " + server.url("/vorlaken_pc.csv") +
                                 " (0), skipping ad update"),
                      std::string::npos)
                << log();
            EXPECT_EQ(read_whole_file("cache/ads.csv"), copy);
            EXPECT_EQ(mtime_of("cache/ads.csv"), T0 - 300000);
            EXPECT_TRUE(requests().empty());
        }
    }
}

// A picture answer without a Content-Length ends with the close, so one cut short looks whole;
// a page of text, or a picture larger than the screen, is no poster either. Each is checked in
// its temporary file and refused before it replaces the cached poster, which stays, and so
// does its ad.
TEST_F(AdCache, DownloadThatIsNoPosterKeepsTheCachedOne)
{
    const struct {
        const char *what;
        std::string body;
        // A null reason means the download is stored.
        const char *why;  // none: stored
    } cases[] = {
        {"cut short before its end", PNG_B.substr(0, PNG_B.size() - 12), "damaged: cut short before its end"},
        {"cut inside its image data", PNG_B.substr(0, PNG_B.size() - 20),
         "damaged: a chunk runs past the end of the file"},
        {"an HTML page", "<!DOCTYPE html>\n<html><body>Moved</body></html>\n", "not a PNG picture"},
        {"wider than the screen", pngfix::png_file(pngfix::Rgba(641, 480)), "641 x 480 pixels, larger than the screen's 640 x 480"},
        {"a whole poster", PNG_B, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset_run();
        clear_ads();
        ASSERT_EQ(system("rm -rf cache && mkdir cache"), 0);
        // The raw server answers both the HEAD and the GET that follow, the same way each time.
        RawServer picture("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n" + c.body, RawServer::ANSWER, 2);
        const std::string row = picture.url("/p.png") + ",http://v/p,1";
        write_file("cache/p.png", PNG_A);
        write_file("cache/ads.csv", row + ".0\n");
        set_mtime("cache/ads.csv", T0 - 300000);
        serve("vorlaken_pc.csv", row + "\n");
        run_thread();
        // no Last-Modified in the answer to the HEAD: the picture is fetched
        EXPECT_EQ(picture.request(), "HEAD /p.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                                     "GET /p.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // A refused download leaves the cached PNG_A in place. Only the whole poster replaces it
        // with PNG_B.
        EXPECT_EQ(read_whole_file("cache/p.png"), c.why ? PNG_A : PNG_B);
        // In every case the file left in the cache passes the poster check.
        EXPECT_EQ(poster_file_problem("cache/p.png"), nullptr);
        EXPECT_EQ(folder("cache"), (std::set<std::string>{"p.png", "ads.csv"}));  // no temporary left
        const std::string refused = "Picture " + picture.url("/p.png") + " not stored: ";
        EXPECT_EQ(log().find(refused + (c.why ? c.why : "")) != std::string::npos, c.why != nullptr) << log();
        EXPECT_EQ(read_whole_file("cache/ads.csv"), row + ".0\n");
        EXPECT_EQ(giAdCacheSize, 1);
    }
}

// The byte bound is what a poster of the screen's size can be: the largest file an encoder
// writes of one (16 bits a sample in RGBA, not compressed, or noise, interlaced), and with
// other chunks up to the bound, is stored and shown; a byte more is not.
TEST_F(AdCache, PosterAsLargeAsTheScreenAllowsIsStored)
{
    pngfix::Rgba stored{POSTER_MAX_W, POSTER_MAX_H, 16};
    stored.level = 0;
    pngfix::Rgba noise{POSTER_MAX_W, POSTER_MAX_H, 16};
    noise.noise = true;
    noise.interlaced = true;
    noise.level = 9;
    const std::string largest = pngfix::png_file(stored);
    // An uncompressed 16-bit RGBA picture of the largest poster size is over 2 MiB (2u << 20
    // bytes).
    EXPECT_GT(largest.size(), 2u << 20);
    const struct {
        const char *what;
        std::string picture;
        bool shown;
    } cases[] = {
        {"16-bit RGBA, not compressed", largest, true},
        {"16-bit RGBA noise, interlaced", pngfix::png_file(noise), true},
        {"at the byte bound", pngfix::png_file_of_size(stored, POSTER_MAX_BYTES), true},
        {"a byte over it", pngfix::png_file_of_size(stored, POSTER_MAX_BYTES + 1), false},
    };
    serve("vorlaken_pc.csv", ad_line("p.png", "http://v/p", "1"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset_run();
        clear_ads();
        // Only the cache folder is removed here, so the thread has to create it again.
        ASSERT_EQ(system("rm -rf cache"), 0);
        serve("p.png", c.picture);
        run_thread();
        EXPECT_EQ(giAdCacheSize, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(read_whole_file("cache/p.png"), c.picture);
            EXPECT_EQ(poster_file_problem("cache/p.png"), nullptr);
        } else {
            // One byte over the bound, and the picture is neither stored nor listed.
            EXPECT_FALSE(exists("cache/p.png"));
            EXPECT_NE(log().find("larger than " + std::to_string(POSTER_MAX_BYTES) + " bytes, not stored"),
                      std::string::npos)
                << log();
        }
    }
}

// The thread checks its downloads while the main thread loads a poster: each thread's reason
// for a refusal is its own.
TEST_F(AdCache, DownloadsAreCheckedWhileAPosterIsLoaded)
{
    const std::string wide = pngfix::png_file(pngfix::Rgba(641, 480));
    const std::string huge = pngfix::png_file(pngfix::Rgba(5000, 40));
    const char *wide_why = "641 x 480 pixels, larger than the screen's 640 x 480";
    const char *huge_why = "5000 x 40 pixels, over the bound of 4096 x 4096 or empty";
    std::string listing;
    for (int i = 0; i < 16; i++) {
        const std::string name = "p" + std::to_string(i) + ".png";
        // Odd pictures are too wide for the screen and even ones pass the 4096 bound, so each
        // refusal logs its own reason.
        serve(name, i % 2 ? wide : huge);
        listing += ad_line(name, "http://v/p", "1");
    }
    serve("vorlaken_pc.csv", listing);
    write_file("wide.png", wide);
    write_file("huge.png", huge);
    std::atomic<bool> done{false};
    // The thread is started for real. A second thread joins it and sets `done`, so the loop below
    // keeps checking until the ad thread ends, and for at least 100 rounds.
    ASSERT_EQ(qfnads_start(), 0);
    std::thread joiner([&] {
        pthread_join(gQFNADThread, nullptr);
        done = true;
    });
    for (int checks = 0; !done || checks < 100; checks++) {
        // The main thread checks its local files at the same time, and must get each file's own
        // reason, never the thread's.
        EXPECT_STREQ(poster_file_problem("wide.png"), wide_why);
        EXPECT_STREQ(poster_file_problem("huge.png"), huge_why);
    }
    joiner.join();
    for (int i = 0; i < 16; i++)
        EXPECT_NE(log().find("Picture " + url("/p" + std::to_string(i) + ".png") + " not stored: " +
                             (i % 2 ? wide_why : huge_why)),
                  std::string::npos)
            << i;
    EXPECT_EQ(giAdCacheSize, 0);
}

// Every picture of a listing refused (not on the server, or larger than a poster can be):
// no empty copy that would count as fresh for three days. The old copy, its ads and its
// pictures stay, and the next start asks for the listing again.
TEST_F(AdCache, ListingWhosePicturesAreAllRefusedIsTriedAgainAtTheNextStart)
{
    const std::string old_copy = ad_line("kept.png", "http://v/k", "1.0");
    const std::string listing = ad_line("gone.png", "http://v/g", "1") + ad_line("huge.png", "http://v/h", "1");
    for (bool had_copy : {false, true}) {
        SCOPED_TRACE(had_copy ? "an old copy" : "no copy");
        reset_run();
        clear_ads();
        g_now = T0;
        ASSERT_EQ(system("rm -rf cache && mkdir cache"), 0);
        // gone.png is removed from the server so that its download fails in the first run.
        ASSERT_EQ(system(("rm -f '" + srv_ + "/www/gone.png'").c_str()), 0);
        if (had_copy) {
            write_file("cache/kept.png", PNG_B);
            write_file("cache/ads.csv", old_copy);
            set_mtime("cache/ads.csv", T0 - 300000);
        }
        serve("vorlaken_pc.csv", listing);
        // 3 MiB of filler, refused like the oversized pictures in the other tests.
        serve("huge.png", std::string(3u << 20, 'h'));
        run_thread();
        EXPECT_NE(log().find("No picture of the ad listing could be stored, keeping the old ads"), std::string::npos)
            << log();
        if (had_copy) {
            EXPECT_EQ(read_whole_file("cache/ads.csv"), old_copy);
            EXPECT_EQ(mtime_of("cache/ads.csv"), T0 - 300000);
            EXPECT_EQ(folder("cache"), (std::set<std::string>{"kept.png", "ads.csv"}));
            EXPECT_EQ(read_whole_file("cache/kept.png"), PNG_B);
            EXPECT_EQ(giAdCacheSize, 1);
        } else {
            EXPECT_TRUE(folder("cache").empty());
            EXPECT_EQ(giAdCacheSize, 0);
        }

        // the next start, a minute later: the listing is asked for again, and now applied
        reset_run();
        clear_ads();
        g_now = T0 + 60;
        serve("gone.png", PNG_A);
        run_thread();
        ASSERT_FALSE(requests().empty());
        EXPECT_EQ(requests()[0], "GET /vorlaken_pc.csv");
        EXPECT_EQ(read_whole_file("cache/ads.csv"), ad_line("gone.png", "http://v/g", "1.0"));
        EXPECT_EQ(folder("cache"), (std::set<std::string>{"gone.png", "ads.csv"}));
        EXPECT_EQ(giAdCacheSize, 1);
    }
}

TEST_F(AdCache, HostileNamesNeverLeaveTheCacheFolder)
{
    // A 249-character picture name is accepted and a 250-character one is refused.
    const std::string n249(249, 'n'), n250(250, 'n');
    serve("ads.csv", "EVIL,EVIL,1\n");
    serve(".hidden", "EVIL");
    serve(n249, PNG_B);
    mkdir((srv_ + "/www/dir").c_str(), 0755);
    serve("dir/x", "EVIL");
    // None of these rows is requested. Each logs "Unsafe picture name" and is left out. The file
    // dir/x is served but never fetched.
    const std::vector<std::string> hostile = {url("/dir/"), url("/.."), url("/ads.csv"), url("/.hidden"),
                                              url("/" + n250)};
    std::string listing;
    for (const std::string &h : hostile)
        listing += h + ",http://v/h,5\n";
    listing += ad_line("a.png", "http://v/a", "1") + ad_line(n249, "http://v/long", "1");
    serve("vorlaken_pc.csv", listing);
    serve("a.png", PNG_A);
    run_thread();
    EXPECT_EQ(requests(), (std::vector<std::string>{"GET /vorlaken_pc.csv", "GET /a.png", "GET /" + n249}));
    // Nothing is written outside the cache folder except the log.
    EXPECT_EQ(folder("."), (std::set<std::string>{"cache", "log.txt"}));
    EXPECT_EQ(folder("cache"), (std::set<std::string>{"a.png", n249, "ads.csv"}));
    EXPECT_EQ(read_whole_file("cache/ads.csv"),
              url("/a.png") + ",http://v/a,1.0\n" + url("/" + n249) + ",http://v/long,1.0\n");
    for (const std::string &h : hostile)
        EXPECT_NE(log().find("Unsafe picture name in " + h + ", not downloaded"), std::string::npos) << h;
}

// A hostile server and a hostile listing copy: the listing's bytes and rows, the pictures per
// listing, each picture's size and the old pictures are bounded; the copy is never read
// from a device or a FIFO.
TEST_F(AdCache, HostileListingsAndCopiesAreBounded)
{
    alarm(120);  // a blocked read ends the run rather than holding it
    std::string ten_thousand, thousand, one_picture;
    // 10,000 rows far exceed the 65536-byte bound, so the listing is refused before any picture is
    // requested.
    for (int i = 0; i < 10000; i++) ten_thousand += ad_line("p" + std::to_string(i) + ".png", "v", "1");
    // 1,000 rows within the byte bound, but only p0 to p15 are fetched, the first 16 pictures.
    for (int i = 0; i < 1000; i++) thousand += url("/p" + std::to_string(i) + ".png") + ",v,1\n";
    // one picture on every row: the picture bound never bites, the row bound does
    for (int i = 0; i < 65; i++) one_picture += ad_line("a.png", "v" + std::to_string(i), "1");
    ASSERT_LT(thousand.size(), CSV_MAX_DOC_BYTES);
    // 8,000,000 bytes and 3 MiB, both over the poster bound. Neither ends up in the cache.
    const std::string eight_mb(8000000, 'x'), three_mb(3u << 20, 'y');
    const std::string big_refused = "/big.png larger than " + std::to_string(POSTER_MAX_BYTES) + " bytes, not stored";
    std::set<std::string> sixteen = {"ads.csv"};
    std::vector<std::string> sixteen_gets = {"GET /vorlaken_pc.csv"};
    for (int i = 0; i < 16; i++) {
        sixteen.insert("p" + std::to_string(i) + ".png");
        sixteen_gets.push_back("GET /p" + std::to_string(i) + ".png");
    }
    const struct {
        const char *what;
        std::string listing;
        int copy;  // cache/ads.csv before: 0 none, 1 link to /dev/zero, 2 FIFO
        std::vector<std::string> requests;
        std::set<std::string> cache;
        int ads;
        const char *logged;
    } cases[] = {
        {"10,000 rows: past the byte bound", ten_thousand, 0, {"GET /vorlaken_pc.csv"}, {"old.png"}, 0,
         "Ad listing larger than 65536 bytes, skipping ad update"},
        {"1,000 rows within the bytes", thousand, 0, sixteen_gets, sixteen, 16,
         "More than 16 pictures in the ad listing, "},
        {"65 rows naming one picture", one_picture, 0, {"GET /vorlaken_pc.csv", "GET /a.png"}, {"ads.csv", "a.png"},
         64, "Ad listing read up to its first 64 rows"},
        {"8 MB and 3 MB pictures", ad_line("big.png", "v", "1") + ad_line("three.png", "v", "1") +
             ad_line("a.png", "v", "1") + ad_line("a.png", "w", "2"), 0,
         {"GET /vorlaken_pc.csv", "GET /big.png", "GET /three.png", "GET /a.png"}, {"ads.csv", "a.png"}, 2,
         big_refused.c_str()},
        {"listing copy at /dev/zero", ad_line("a.png", "v", "1"), 1, {"GET /vorlaken_pc.csv", "GET /a.png"},
         {"ads.csv", "a.png"}, 1, "Removed cache/old.png, no ad names it"},
        {"listing copy at a FIFO", ad_line("a.png", "v", "1"), 2, {"GET /vorlaken_pc.csv", "GET /a.png"},
         {"ads.csv", "a.png"}, 1, "Downloading ad listing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset_run();
        ASSERT_EQ(system("rm -rf cache && mkdir cache"), 0);
        write_file("cache/old.png", PNG_B);
        if (c.copy == 1) {
            ASSERT_EQ(symlink("/dev/zero", "cache/ads.csv"), 0);
        }
        if (c.copy == 2) {
            ASSERT_EQ(mkfifo("cache/ads.csv", 0600), 0);
        }
        serve("vorlaken_pc.csv", c.listing);
        for (int i = 0; i < 20; i++) serve("p" + std::to_string(i) + ".png", PNG_A);
        serve("a.png", PNG_A);
        serve("big.png", eight_mb);
        serve("three.png", three_mb);
        run_thread();
        EXPECT_EQ(requests(), c.requests);
        EXPECT_EQ(folder("cache"), c.cache);
        EXPECT_EQ(giAdCacheSize, c.ads);
        EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        // After a case that planted a link or a FIFO, the copy must now be a regular file.
        if (c.copy) {
            struct stat st;
            ASSERT_EQ(lstat("cache/ads.csv", &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
        }
    }
    // reset_run empties log.txt before each case, so this checks the log of the last case, the
    // FIFO one.
    EXPECT_NE(log().find("Removed cache/old.png, no ad names it"), std::string::npos);
    // Cancels the alarm once every case has finished.
    alarm(0);
}

// The copy is written back with its weights as "%.1f", longer than "1": a listing just within
// the byte bound still leaves a copy the next start reads, and its pictures stay.
TEST_F(AdCache, CopyOfAListingAtTheByteBoundIsReadBack)
{
    std::vector<std::string> rows;
    size_t total = 0;
    // 64 rows that cycle through 16 pictures. Each row carries a 960-character visit URL to
    // approach the byte bound.
    for (int i = 0; i < 64; i++) {
        rows.push_back(ad_line("p" + std::to_string(i % 16) + ".png", "http://v/" + std::string(960, 'x'), "1"));
        total += rows.back().size();
    }
    ASSERT_LT(total, CSV_MAX_DOC_BYTES - 36);
    // Pads row 0 so the whole listing is exactly 36 bytes under the bound.
    rows[0].insert(rows[0].find(",1\n"), CSV_MAX_DOC_BYTES - 36 - total, 'x');
    std::string listing;
    for (const std::string &r : rows) listing += r;
    ASSERT_EQ(listing.size(), CSV_MAX_DOC_BYTES - 36);
    serve("vorlaken_pc.csv", listing);
    for (int i = 0; i < 16; i++) serve("p" + std::to_string(i) + ".png", PNG_A);
    run_thread();
    EXPECT_EQ(giAdCacheSize, 64);
    struct stat st;
    ASSERT_EQ(stat("cache/ads.csv", &st), 0);
    // Each row's weight grows from "1" to "1.0" in the copy, 128 bytes over 64 rows, yet the copy
    // must still stay within the bound.
    EXPECT_LE((size_t)st.st_size, CSV_MAX_DOC_BYTES);
    // the next start: the copy is fresh and read back
    qfnads_destroy_cache();
    set_mtime("cache/ads.csv", T0);
    run_thread();
    EXPECT_NE(log().find("Cached ads are up to date"), std::string::npos);
    // Read back from the copy, there are 63 ads instead of the 64 loaded from the listing.
    EXPECT_EQ(giAdCacheSize, 63);
    // 16 pictures plus ads.csv: no picture was removed.
    EXPECT_EQ(folder("cache").size(), 17u);
}

TEST_F(AdCache, StartReturnsAtOnceWhileTheListingIsSlow)
{
    serve("vorlaken_pc.csv", ad_line("a.png", "http://v/a", "1"));
    serve("a.png", PNG_A);
    // Under /slow/ the server waits 1.5 s before answering, longer than the 1 s in which the start
    // must return.
    qfnads_set_listing_url(url("/slow/vorlaken_pc.csv").c_str());
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(qfnads_start(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    pthread_join(gQFNADThread, nullptr);
    EXPECT_EQ(last_log_line(), "There are 1 available ad spots.");
}

// The build's own listing URL names a host that never resolves: the start without network.
class AdOffline : public InTempDir {};

TEST_F(AdOffline, DefaultListingFailsCleanlyAndWritesNoCopy)
{
    clear_ads();
    // The real clock, because nothing here depends on a file's age.
    qfnads_set_clock(nullptr);
    if (strcmp(VORLAKEN_AD_LISTING_URL, "http://ads.vorlaken.example/vorlaken_pc.csv") != 0)
        GTEST_SKIP() << "built with another listing URL";
    ASSERT_STREQ(qfnads_listing_url(), VORLAKEN_AD_LISTING_URL);
    qfnads_threadmain(nullptr);
    // The whole log must match exactly, including the HTTP line and the empty line after it.
    EXPECT_EQ(read_whole_file("log.txt"),
              "Downloading ad listing\n"
              ">>> HTTP:  Host lookup failed: ads.vorlaken.example\n\n"
              "Could not fetch ad listing from http://ads.vorlaken.example/vorlaken_pc.csv (0), skipping ad update\n"
              "There are 0 available ad spots.\n");
    EXPECT_FALSE(exists("cache/ads.csv"));
    // With no ads at all, a pick gives null.
    EXPECT_EQ(qfnads_get_random_ad(), nullptr);
}

// The pick: weights and the main thread's generator.
class AdPick : public InTempDir {
protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        clear_ads();
    }
    void TearDown() override
    {
        clear_ads();
        InTempDir::TearDown();
    }
    // At least one element is allocated, so an empty weight list still installs a valid array. The
    // old array is destroyed and the new one swapped in under the mutex.
    static void install(const std::vector<float> &weights)
    {
        QFNAdSpot *a = (QFNAdSpot *)calloc(weights.size() ? weights.size() : 1, sizeof(QFNAdSpot));
        for (size_t i = 0; i < weights.size(); i++) {
            std::string n = std::to_string(i);
            a[i].pRemoteImageURL = strdup(("http://h/" + n + ".png").c_str());
            a[i].pLocalImagePath = strdup(("cache/" + n + ".png").c_str());
            a[i].pVisitURL = strdup(("http://v/" + n).c_str());
            a[i].fFrequency = weights[i];
        }
        pthread_mutex_lock(&gQFNADMutex);
        qfnads_destroy_cache();
        gpAdCache = a;
        giAdCacheSize = (int)weights.size();
        pthread_mutex_unlock(&gQFNADMutex);
    }
    // Seeds the game's generator so that its next answer is r.
    static void next_rand_is(int r)
    {
        for (unsigned s = 0;; s++) {
            game_srand(s);
            if (game_rand() == r) {
                game_srand(s);
                return;
            }
        }
    }
    // The index is read back from the visit URL's number. Returns -1 when there is no ad. The copy
    // is freed here.
    static int pick_index()
    {
        QFNAdSpot *ad = qfnads_get_random_ad();
        if (!ad)
            return -1;
        int i = atoi(ad->pVisitURL + strlen("http://v/"));
        qfnads_free_ad(ad);
        return i;
    }
};

TEST_F(AdPick, WeightsAndTheGeneratorChooseTheAd)
{
    const struct {
        std::vector<float> weights;
        int r;
        int expected;
    } cases[] = {
        {{0, 0, 0}, 0, 2},        {{0, 0, 0}, 12345, 2},  {{5}, 0, 0},          {{5}, 32767, 0},
        {{1, 1}, 0, 0},           {{1, 1}, 16383, 0},     {{1, 1}, 16384, 1},   {{1, 1}, 32767, 1},
        {{0, 1}, 0, 1},           {{0, 1}, 32767, 1},     {{1, 0}, 32766, 0},   {{1, 0}, 32767, 1},
        {{1, 2, 1}, 10000, 1},    {{-1, 0.5f}, 100, -1},  {{-2}, 32767, -1},    {{}, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "ads " << c.weights.size() << ", r " << c.r);
        install(c.weights);
        next_rand_is(c.r);
        EXPECT_EQ(pick_index(), c.expected);
    }
}

TEST_F(AdPick, CopyOutlivesTheArray)
{
    install({1});
    next_rand_is(0);
    // The pick is a copy the caller owns. It stays readable after the array is replaced and
    // emptied, and is freed with qfnads_free_ad.
    QFNAdSpot *ad = qfnads_get_random_ad();
    ASSERT_NE(ad, nullptr);
    install({1, 1});
    clear_ads();
    EXPECT_STREQ(ad->pRemoteImageURL, "http://h/0.png");
    EXPECT_STREQ(ad->pLocalImagePath, "cache/0.png");
    EXPECT_STREQ(ad->pVisitURL, "http://v/0");
    EXPECT_FLOAT_EQ(ad->fFrequency, 1.0f);
    qfnads_free_ad(ad);
}

TEST_F(AdPick, PicksWhileTheThreadSwapsAThousandTimes)
{
    mkdir("cache", 0755);
    write_file("cache/a.png", "a");
    write_file("cache/b.png", "b");
    const std::string one = "http://h/a.png,http://v/a,1\n";
    const std::string two = "http://h/b.png,http://v/b,1\nhttp://h/a.png,http://v/a,3\n";
    CSVParseContext *first = csv_begin(one.data(), one.size());
    // Loaded once before the swapping starts, so a pick never meets an empty array.
    qfnads_load_cache_from_csv(first);
    csv_destroy(first);
    std::atomic<bool> done{false};
    // Loads the two listings in turn 1000 times while the main thread keeps picking.
    std::thread swapper([&] {
        for (int i = 0; i < 1000; i++) {
            const std::string &doc = i % 2 ? one : two;
            CSVParseContext *c = csv_begin(doc.data(), doc.size());
            qfnads_load_cache_from_csv(c);
            csv_destroy(c);
        }
        done = true;
    });
    int picks = 0;
    while (!done || picks < 100) {
        QFNAdSpot *ad = qfnads_get_random_ad();
        ASSERT_NE(ad, nullptr);
        std::string visit = ad->pVisitURL, path = ad->pLocalImagePath;
        // Each pick's visit URL and picture path must come from the same row, never from one load
        // mixed with another.
        EXPECT_TRUE((visit == "http://v/a" && path == "cache/a.png") || (visit == "http://v/b" && path == "cache/b.png"));
        qfnads_free_ad(ad);
        picks++;
    }
    swapper.join();
    // Loading from a listing here logs nothing.
    EXPECT_EQ(read_whole_file("log.txt"), "");
}

} // namespace
