// A full disk (a file-size limit turns writes past it into EFBIG): every save keeps the old
// file byte for byte, leaves no temporary file and answers failure.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "app/globals.h"
#include "file_size_limit.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "records_test_util.h"
#include "replay/replay.h"

using namespace records_test;

namespace {

std::string bytes_of(const std::string &path)
{
    std::vector<unsigned char> b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

class FullDisk : public RecordsDir {};

} // namespace

TEST_F(FullDisk, SettingsFileKeepsTheOptionsAndScores)
{
    ASSERT_TRUE(create_hisc_tables());
    reset_options(&options);
    options.timesStarted = 42;
    ASSERT_EQ(save_config(), 0);
    const std::string before = bytes_of("tower.cfg");
    // More than 64 bytes makes half the size a real cut into the file rather than a limit near
    // zero.
    ASSERT_GT(before.size(), 64u);
    options.timesStarted = 43;
    int result;
    {
        // The limit is half the good file's size, so the new file cannot be completed; the scope
        // ends the limit before the file is read back or loaded.
        FileSizeLimit full(before.size() / 2);
        result = save_config();
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(bytes_of("tower.cfg"), before);
    EXPECT_EQ(temporaries_of("tower.cfg"), "");
    EXPECT_NE(read_text("log.txt").find("*** failed"), std::string::npos);
    // Zeroing the counter before the load shows that 42 comes back from the kept file, not from
    // memory.
    options.timesStarted = 0;
    EXPECT_EQ(load_config(), 1);
    EXPECT_EQ(options.timesStarted, 42);
    destroy_hisc_tables();
}

TEST_F(FullDisk, ProfileAndStatisticsTextKeepTheirOldFiles)
{
    Tprofile *p = create_profile("anna", 0);
    ASSERT_NE(p, nullptr);
    const std::string vkp = "profiles/anna/anna.vkp", stats = "profiles/anna/anna_stats.txt";
    const std::string old_vkp = bytes_of(vkp), old_stats = bytes_of(stats);
    p->games_played = 77;
    // the profile file cannot be written; then only the statistics text cannot
    const rlim_t limits[] = {(rlim_t)old_vkp.size() / 2, (rlim_t)old_vkp.size() + 1};
    for (rlim_t limit : limits) {
        SCOPED_TRACE(limit);
        // Skips the larger limit when the statistics text fits under it: with a 200-byte profile
        // file and a limit of 201, a 150-byte text would write and no save would fail.
        if (limit > old_vkp.size() && old_stats.size() <= limit) continue;
        int result;
        {
            FileSizeLimit full(limit);
            result = save_profile(p);
        }
        EXPECT_EQ(result, -1);
        // With the larger limit the profile file may already hold the new save, so it is compared
        // only when it could not be written.
        if (limit < old_vkp.size()) {
            EXPECT_EQ(bytes_of(vkp), old_vkp);
        }
        EXPECT_EQ(bytes_of(stats), old_stats);
        EXPECT_EQ(temporaries_of(vkp), "");
        EXPECT_EQ(temporaries_of(stats), "");
    }
    free(p);
}

TEST_F(FullDisk, ReplayKeepsTheOldFile)
{
    Treplay *r = create_replay(3000);
    ASSERT_NE(r, nullptr);
    strcpy(r->name, "anna");
    ASSERT_EQ(save_replay("", "game.vkr", r, 3000, 0), 0);
    const std::string before = bytes_of("game.vkr");
    r->score = 99;
    int result;
    {
        FileSizeLimit full(before.size() / 2);
        result = save_replay("", "game.vkr", r, 3000, 0);
    }
    // Failure here is any negative result, not one fixed value.
    EXPECT_LT(result, 0);
    EXPECT_EQ(bytes_of("game.vkr"), before);
    EXPECT_EQ(temporaries_of("game.vkr"), "");
    destroy_replay(r);
}
