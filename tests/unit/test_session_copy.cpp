// The session's copy: what a close's last save stores is the state as it stood when the copy
// was taken, written from whichever thread asks, never in the middle of another store section.
#include "records_test_util.h"

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/control.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/session_copy.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using namespace records_test;

namespace {

struct FreeProfile {
    void operator()(Tprofile *p) const { free(p); }
};
using ProfilePtr = std::unique_ptr<Tprofile, FreeProfile>;

const char *VKP = "profiles/anna/anna.vkp";

// Default options, fresh tables, and a current profile "anna" that has no file yet.
class SessionCopy : public RecordsDir {
protected:
    Toptions old_options{};
    Tcontrol old_ctrl{};
    Tprofile *old_profile = nullptr;

    void SetUp() override
    {
        RecordsDir::SetUp();
        forget_session_copy();
        old_options = options;
        old_ctrl = ctrl;
        old_profile = profile;
        reset_options(&options);
        init_control(&ctrl);
        destroy_hisc_tables();
        ASSERT_EQ(create_hisc_tables(), 1);
        profile = (Tprofile *)calloc(1, sizeof(Tprofile));
        memcpy(profile->header, PROFILE_TAG, 6);
        strcpy(profile->handle, "anna");
        strcpy(profile->last_avatar, "gorvin_the_skimbo");
        strcpy(profile->creationDate, "2009-03-07");
    }
    void TearDown() override
    {
        forget_session_copy();
        destroy_hisc_tables();
        free(profile);
        profile = old_profile;
        options = old_options;
        ctrl = old_ctrl;
        RecordsDir::TearDown();
    }
    static void set_entry(int table, const char *name, unsigned value)
    {
        snprintf(hisc_tables[table]->posts[0].name, 32, "%s", name);
        hisc_tables[table]->posts[0].value = value;
    }
    // The stored settings file read as start-up reads it, into the live options and tables.
    static bool load_stored_config()
    {
        memset(&options, 0, sizeof options);
        set_entry(4, "unread", 1);
        return load_config() == 1;
    }
    static size_t count(const std::string &text, const std::string &what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
        return n;
    }
};

TEST_F(SessionCopy, StoresTheStateAtTheCopyNotTheLiveStateChangedSince)
{
    options.timesStarted = 12;
    options.msc_volume = 77;
    options.snd_volume = 60;
    options.jump_hold = 0;
    options.flash = 1;
    profile->total_jumps = 5;
    profile->msc_volume = 10;
    profile->snd_volume = 11;
    profile->jump_hold = 1;
    profile->flash = 2;
    ctrl.key_fire = KEY_LCONTROL;
    set_entry(4, "copied", 55555);
    take_session_copy();

    // the next pass goes on changing everything the copy holds
    options.timesStarted = 13;
    options.msc_volume = 99;
    profile->total_jumps = 500;
    ctrl.key_fire = KEY_A;
    set_entry(4, "later", 66666);

    ASSERT_TRUE(save_session_copy());
    // the options' settings went into the copy only
    EXPECT_EQ(profile->msc_volume, 10);
    EXPECT_EQ(profile->snd_volume, 11);
    EXPECT_EQ(profile->jump_hold, 1);
    EXPECT_EQ(profile->flash, 2);
    EXPECT_EQ(profile->total_jumps, 500);
    EXPECT_EQ(ctrl.key_fire, KEY_A);

    const std::string log = read_text("log.txt");
    EXPECT_EQ(count(log, "Saving config\n"), 1u) << log;
    EXPECT_EQ(count(log, "Saving profile 'anna'\n"), 1u) << log;

    ASSERT_TRUE(load_stored_config());
    EXPECT_EQ(options.timesStarted, 12);
    EXPECT_EQ(options.msc_volume, 77);
    EXPECT_STREQ(hisc_tables[4]->posts[0].name, "copied");
    EXPECT_EQ(hisc_tables[4]->posts[0].value, 55555u);

    init_control(&ctrl);
    ProfilePtr back(load_profile("anna")); // null unless its checksum passes
    ASSERT_TRUE(back);
    EXPECT_EQ(back->total_jumps, 5);
    EXPECT_EQ(back->msc_volume, 77);
    EXPECT_EQ(back->snd_volume, 60);
    EXPECT_EQ(back->jump_hold, 0);
    EXPECT_EQ(back->flash, 1);
    EXPECT_EQ(ctrl.key_fire, KEY_LCONTROL);
    const std::vector<unsigned char> b = read_bytes(VKP);
    ASSERT_EQ(b.size(), (size_t)PROFILE_FILE_SIZE);
    EXPECT_EQ((int)le32(b, offsetof(Tprofile, checksum)), profile_checksum_of_bytes(b.data()));
}

// A copy taken while no profile is current stores the settings file alone.
TEST_F(SessionCopy, WithoutAProfileOnlyTheSettingsAreStored)
{
    free(profile);
    profile = nullptr;
    options.timesStarted = 3;
    take_session_copy();
    options.timesStarted = 4;
    ASSERT_TRUE(save_session_copy());
    EXPECT_FALSE(is_dir("profiles/anna"));
    EXPECT_EQ(read_text("log.txt").find("Saving profile"), std::string::npos);
    ASSERT_TRUE(load_stored_config());
    EXPECT_EQ(options.timesStarted, 3);
}

TEST_F(SessionCopy, NoCopyStoresNothing)
{
    struct Case {
        const char *what;
        bool take_then_forget;
    } cases[] = {{"never taken", false}, {"taken, then forgotten", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.take_then_forget) {
            take_session_copy();
            forget_session_copy();
        }
        EXPECT_FALSE(save_session_copy());
        EXPECT_FALSE(is_file("tower.cfg"));
        EXPECT_FALSE(is_dir("profiles/anna"));
        EXPECT_EQ(read_text("log.txt").find("Saving"), std::string::npos);
    }
}

// The lost display's save on another thread waits for the main thread's section, then stores
// the copy taken at its end. Nothing here waits on the other thread's speed: a slow thread can
// only make the first check pass without testing anything.
TEST_F(SessionCopy, AnotherThreadsSaveWaitsForTheSectionAndStoresTheCopyTakenInIt)
{
    options.timesStarted = 1;
    profile->total_jumps = 1;
    take_session_copy();

    std::atomic<bool> done{false};
    std::atomic<bool> saved{false};
    std::thread other;
    {
        Tstore_section held;
        other = std::thread([&] {
            saved = save_session_copy();
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done.load());
        EXPECT_FALSE(is_file("tower.cfg"));
        EXPECT_FALSE(is_dir("profiles/anna"));
        // the section's changes, with the copy taken anew before it ends
        options.timesStarted = 2;
        profile->total_jumps = 2;
        take_session_copy();
    }
    other.join();
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(saved.load());

    init_control(&ctrl);
    ProfilePtr back(load_profile("anna"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->total_jumps, 2);
    ASSERT_TRUE(load_stored_config());
    EXPECT_EQ(options.timesStarted, 2);
}

// The game stores inside a section of its own (a game's end): the save nests in it.
TEST_F(SessionCopy, SaveInsideTheSameThreadsSectionNests)
{
    options.timesStarted = 8;
    take_session_copy();
    {
        Tstore_section outer;
        EXPECT_TRUE(save_session_copy());
    }
    EXPECT_TRUE(is_file(VKP));
    ASSERT_TRUE(load_stored_config());
    EXPECT_EQ(options.timesStarted, 8);
}

} // namespace

// A wait or a box inside a store section would hold the lost display's save for as long as
// it waits: the program ends there instead, naming it.
TEST(StoreSectionWaits, AWaitInsideASectionEndsTheProgram)
{
    void (*const waits[])() = {[] { clock_driver.wait_for_tick(); }, [] { clock_driver.rest(2); },
                               [] { between_passes(false); }};
    for (void (*wait)() : waits) {
        EXPECT_DEATH(
            {
                Tstore_section held;
                wait();
            },
            "a wait or a box inside a store section");
    }
    // the same waits outside a section, and after one, go on
    {
        Tstore_section ended;
    }
    for (void (*wait)() : waits) wait();
}
