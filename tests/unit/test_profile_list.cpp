// The profile list and the settings shared by the current profile and the options.
#include "records_test_util.h"

#include "ui/menu.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "ui/profile_switch.h"

#include <cstring>
#include <set>

using namespace records_test;

namespace {

// The tests rely on an empty "profiles" folder being there at the start, which the first test
// removes with rmdir and expects to succeed.
class ProfileList : public RecordsDir {
protected:
    void TearDown() override
    {
        // Frees the global current profile a test may have made and nulls it, so the next test
        // starts without one and nothing is freed twice.
        free(profile);
        profile = nullptr;
        RecordsDir::TearDown();
    }
    // Without the file, the folder holds only a statistics text, so it exists but lacks the
    // <name>.vkp file that the list looks for.
    static void make_profile_folder(const std::string &name, bool with_file)
    {
        ASSERT_EQ(mkdir(("profiles/" + name).c_str(), 0777), 0);
        if (with_file)
            write_bytes("profiles/" + name + "/" + name + ".vkp", {0});
        else
            write_bytes("profiles/" + name + "/" + name + "_stats.txt", {'x'});
    }
    static std::set<std::string> listed()
    {
        std::set<std::string> s;
        // Starts at 1 to skip row 0, the create row; a set makes the check independent of the
        // order the rows are listed in.
        for (int i = 1; i < numProfiles; i++)
            s.insert(profiles[i].handle);
        return s;
    }
};

TEST_F(ProfileList, EmptyOrMissingFolderGivesTheCreateRowOnly)
{
    Tavailable_profile *out = nullptr;
    EXPECT_EQ(rebuild_profile_list(&out), 1);
    EXPECT_EQ(out, profiles);
    EXPECT_STREQ(profiles[0].handle, "CREATE NEW PROFILE");
    // Removing the emptied folder checks that a missing folder also yields the create row alone,
    // and that a null out pointer is accepted.
    ASSERT_EQ(rmdir("profiles"), 0);
    EXPECT_EQ(rebuild_profile_list(nullptr), 1);
    EXPECT_EQ(numProfiles, 1);
}

TEST_F(ProfileList, ListsOnlyFoldersThatHoldTheirProfileFile)
{
    make_profile_folder("anna", false);              // only the statistics text
    make_profile_folder("bert", true);
    make_profile_folder(".hidden", true);
    make_profile_folder("carla", true);
    make_profile_folder(std::string(32, 'l'), true);  // too long for a row
    write_bytes("profiles/dora.vkp", {0});            // a file, not a folder
    // Of the six entries only bert and carla qualify, so with the create row the count is 3.
    EXPECT_EQ(rebuild_profile_list(nullptr), 3);
    EXPECT_STREQ(profiles[0].handle, "CREATE NEW PROFILE");
    EXPECT_EQ(listed(), (std::set<std::string>{"bert", "carla"}));
    // Rebuilding starts afresh.
    EXPECT_EQ(rebuild_profile_list(nullptr), 3);
}

TEST_F(ProfileList, CopiesBetweenProfileAndOptions)
{
    profile = create_profile("anna", 0);
    ASSERT_NE(profile, nullptr);
    profile->msc_volume = 10;
    profile->snd_volume = 20;
    profile->jump_hold = 0;
    profile->flash = 2;
    // Resets first so that each checked option value can only have come from the profile.
    reset_options(&options);
    syncOptionsFromProfile();
    EXPECT_EQ(options.msc_volume, 10);
    EXPECT_EQ(options.snd_volume, 20);
    EXPECT_EQ(options.jump_hold, 0);
    EXPECT_EQ(options.flash, 2);
    EXPECT_EQ(msc_volume_slider.value, 10);
    EXPECT_EQ(snd_volume_slider.value, 20);
    EXPECT_EQ(eyecandy_selection.value, 2);
    // The replay folder is built from the handle: "profiles/" + "anna" + "/replays/".
    EXPECT_STREQ(replay_directory, "profiles/anna/replays/");

    options.msc_volume = 99;
    options.snd_volume = 98;
    options.jump_hold = 1;
    options.flash = 1;
    options.gravity = 0;   // not shared
    // The reverse copy carries the four shared fields back into the profile.
    syncProfileFromOptions();
    EXPECT_EQ(profile->msc_volume, 99);
    EXPECT_EQ(profile->snd_volume, 98);
    EXPECT_EQ(profile->jump_hold, 1);
    EXPECT_EQ(profile->flash, 1);
}

}  // namespace
