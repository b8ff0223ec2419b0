// The alerts and message boxes at the longest names a player can give: a character folder of
// 63 letters with a sheet the game refuses, a 31-letter handle's replay folder with a long
// file name in it. Every line stays inside its box, the box inside the screen, and what
// names the file still shows.
#include "draw/screen.h"
#include "screens_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "characters/custom.h"
#include "platform/file_select.h"
#include "ui/dialogs.h"

using namespace screens_test;

namespace {

const std::string FOLDER(63, 'W');   // CHARACTER_NAME_LEN, the widest letter

// The columns of bmp holding colour c in rows [y0, y1): first and last, or -1.
Ink ink_cols(BITMAP *bmp, int y0, int y1, int c)
{
    int first = -1, last = -1;
    for (int x = 0; x < bmp->w; x++)
        for (int y = y0; y < y1; y++)
            if (getpixel(bmp, x, y) == c) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

std::vector<std::pair<std::string, std::string>> alerts;
void record_alert(const char *a, const char *b) { alerts.emplace_back(a, b ? b : ""); }

class BoxTexts : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        old_font_here_ = font;
        alerts.clear();
        set_character_alert(record_alert);
    }
    void TearDown() override
    {
        set_character_alert(nullptr);
        font = old_font_here_;
        ScreensTest::TearDown();
    }
    FONT *old_font_here_ = nullptr;
};

// The library's box around its widest line, as the window shows it: its frame 14 px
// before the line and 15 px after, the lines centred on the screen (measured on Xvfb).
const int ALERT_FRAME_BEFORE = 14, ALERT_FRAME_AFTER = 15;

// Each of the character's alerts at a 63-letter folder: its lines, as the library's alert
// shows them, drawn in the alert's font the way its box draws them, the default font the
// start-up check uses and the game's small one. No ink outside the box, the box inside the
// screen, and the line keeps what went wrong, the folder's start and the file's name (its
// end, when even the name alone is too wide).
TEST_F(BoxTexts, CharacterAlertsAtTheLongestFolderName)
{
    const std::string own = FOLDER + ".png", long_name = std::string(200, 'n') + ".png";
    struct Case {
        const char *what;
        std::string sheet;   // the value of "[frames]"
        int frames;          // of the sheet written; -1 none, 0 one of a single colour
        const char *said;    // the line's start
        bool name_whole;     // the file's own name shows whole
    } cases[] = {
        {"refused sheet named after its folder", own, -1, "failed depth loading: ", false},
        {"refused sheet", "sheet.png", -1, "failed depth loading: ", true},
        {"refused sheet of a long name", long_name, -1, "failed depth loading: ", false},
        {"sheet of too few frames", own, 14, "not enough frames in ", false},
        {"sheet of one colour", "sheet.png", 0, "failed loading: ", true},
    };
    FONT *fonts[] = {old_font_here_, (FONT *)data[DATA_FONT_SMALL].dat};
    BITMAP *shot = create_bitmap(640, 480);
    const int white = makecol(255, 255, 255), black = makecol(0, 0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = "characters/" + FOLDER + "/";
        mkdir("characters", 0777);
        mkdir(dir.c_str(), 0777);
        FILE *f = fopen((dir + FOLDER + ".txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fprintf(f, "[frames] %s\n", c.sheet.c_str());
        fclose(f);
        if (c.frames >= 0) {
            BITMAP *sheet = create_bitmap_ex(24, 608, 56);
            clear_to_color(sheet, makecol24(0, 0, 0));
            for (int i = 0; i < c.frames; i++)
                rectfill(sheet, 8 + 40 * i, 8, 39 + 40 * i, 47, makecol24(255, 255, 255));
            ASSERT_EQ(save_bitmap((dir + c.sheet).c_str(), sheet, nullptr), 0);
            destroy_bitmap(sheet);
        }
        alerts.clear();
        Tcustom ch;
        init_custom(&ch, FOLDER.c_str(), 0);
        int uses;
        PALETTE pal;
        if (BITMAP *preview = load_character_bmp(FOLDER.c_str(), &uses, pal)) {
            destroy_bitmap(preview);
            load_frames(&ch);
        }
        destroy_custom_data(&ch);
        ASSERT_EQ(alerts.size(), 1u);
        ASSERT_EQ(alerts[0].first.rfind(c.said + dir + c.sheet), 0u) << alerts[0].first;

        for (FONT *alert_font : fonts) {
            SCOPED_TRACE(alert_font == old_font_here_ ? "default font" : "small font");
            font = alert_font;
            const std::vector<std::string> lines = {alert_line("CUSTOM CHARACTER", 640),
                                                    alert_line(alerts[0].first, 640),
                                                    alert_line(alerts[0].second, 640)};
            int widest = 0;
            for (const std::string &l : lines) widest = MAX(widest, text_length(font, l.c_str()));
            clear_to_color(shot, makecol(40, 90, 160));
            const int x0 = 320 - widest / 2 - ALERT_FRAME_BEFORE, x1 = 320 + (widest + 1) / 2 + ALERT_FRAME_AFTER;
            rectfill(shot, x0, 200, x1, 280, black);
            for (size_t i = 0; i < lines.size(); i++)
                textout_centre_ex(shot, font, lines[i].c_str(), 320, 210 + 20 * (int)i, white, -1);
            const Ink ink = ink_cols(shot, 205, 275, white);
            rect(shot, x0, 200, x1, 280, white);
            EXPECT_GT(x0, 0) << "the box runs off the screen's left edge";
            EXPECT_LT(x1, 639) << "the box runs off the screen's right edge";
            EXPECT_GT(ink.first, x0) << lines[1];
            EXPECT_LT(ink.last, x1) << lines[1];

            const std::string &l = lines[1];
            EXPECT_EQ(l.rfind(std::string(c.said) + "characters/WWW", 0), 0u) << l;
            if (c.name_whole)
                EXPECT_EQ(l.substr(l.size() - c.sheet.size() - 1), "/" + c.sheet) << l;
            else
                EXPECT_EQ(l.substr(l.size() - 8), c.sheet.substr(c.sheet.size() - 8)) << l;
            EXPECT_EQ(lines[2], alerts[0].second) << "the second line fits uncut";
            keep(shot, std::string("character_alert_") + (alert_font == old_font_here_ ? "default_" : "small_") +
                           std::to_string(&c - cases) + ".png");
        }
        std::filesystem::remove_all(dir);
    }
    destroy_bitmap(shot);
}

// Every line that fits is shown as it is, in either font.
TEST_F(BoxTexts, AlertLinesThatFitStayWhole)
{
    for (const char *l : {"failed loading: characters/hero/hero.dat", "character will be skipped",
                          "frame background color must be index 255 (no such pixel color found)", ""}) {
        EXPECT_EQ(alert_line(l, 640), l);
    }
}

// Folder names beyond ASCII and with "&", as the alert draws them (the library's own text
// drawing, which takes "&" for a shortcut's mark): every letter as the other screens show
// it, "&" as itself with nothing underlined, the box as wide as that text, in either font.
// A name too wide is cut between letters, never inside one.
TEST_F(BoxTexts, AlertShowsNamesAsTheOtherScreensDo)
{
    const std::string jose = "Jos\xC3\xA9 & Zo\xC3\xAB", wide_e(100, 'e');
    std::string wide_utf8;
    for (int i = 0; i < 100; i++) wide_utf8 += "\xC3\xA9";
    struct Case {
        std::string line, shown;   // shown: as the plain text drawing draws it, uncut
    } cases[] = {
        {"failed depth loading: characters/" + jose + "/" + jose + ".png",
         "failed depth loading: characters/Jose & Zoe/Jose & Zoe.png"},
        {"failed loading: characters/Jos\xE9/Jos\xE9.dat", "failed loading: characters/Jose/Jose.dat"},
        {"failed loading: characters/&/&&x&.dat", "failed loading: characters/&/&&x&.dat"},
        {"&", "&"},
        {"failed depth loading: characters/" + wide_utf8 + "/" + wide_utf8 + ".png",
         "failed depth loading: characters/" + wide_e + "/" + wide_e + ".png"},
    };
    FONT *fonts[] = {old_font_here_, (FONT *)data[DATA_FONT_SMALL].dat};
    const int white = makecol(255, 255, 255), black = makecol(0, 0, 0);
    for (FONT *alert_font : fonts) {
        SCOPED_TRACE(alert_font == old_font_here_ ? "default font" : "small font");
        font = alert_font;
        // a row under the text, where the shortcut's line would go
        BITMAP *got = create_bitmap(640, text_height(font) + 2), *want = create_bitmap(640, text_height(font) + 2);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.shown);
            const std::string cut = alert_line(c.line, 640), given = alert_text(c.line, 640);
            EXPECT_EQ(std::count_if(cut.begin(), cut.end(), [](char ch) { return ch < 0x20 || ch >= 0x7F; }), 0)
                << "bytes the font cannot draw: " << cut;
            if (text_length(font, c.shown.c_str()) <= 640 - 48) {
                EXPECT_EQ(cut, c.shown);
            } else {
                // cut: its start and its end are the shown text's, around the "..."
                const size_t dots = cut.find("...");
                ASSERT_NE(dots, std::string::npos) << cut;
                EXPECT_EQ(c.shown.rfind(cut.substr(0, dots), 0), 0u) << cut;
                const std::string end = cut.substr(dots + 3);
                EXPECT_EQ(c.shown.substr(c.shown.size() - end.size()), end) << cut;
            }
            clear_to_color(got, black);
            clear_to_color(want, black);
            gui_textout_ex(got, given.c_str(), 0, 0, white, -1, 0);
            textout_ex(want, font, cut.c_str(), 0, 0, white, -1);
            int differ = 0;
            for (int y = 0; y < got->h; y++)
                for (int x = 0; x < got->w; x++) differ += getpixel(got, x, y) != getpixel(want, x, y);
            EXPECT_EQ(differ, 0) << "the alert draws another text than " << cut;
            EXPECT_EQ(gui_strlen(given.c_str()), text_length(font, cut.c_str())) << "the box is sized to another text";
            EXPECT_LE(gui_strlen(given.c_str()), 640 - 48);
        }
        destroy_bitmap(got);
        destroy_bitmap(want);
    }
}

// "Failed to save replay." at the 31-letter handle's folder, with a folder in the way of the
// file, and with the path too long to be saved: the box drawn over the real data file, its
// text inside the panel's frame, the folder over the file's own name.
TEST_F(BoxTexts, FailedSaveBoxAtTheLongestHandleAndFileName)
{
    const std::string folder = "profiles/" + std::string(31, 'W') + "/replays/";
    struct Case {
        const char *what;
        std::string file;
        bool name_whole;
    } cases[] = {
        {"a 30-letter file name", std::string(30, 'W') + ".vkr", true},
        {"the suggested name at the largest figures", std::string(31, 'W') + "_99999999_9999_999.vkr", false},
        {"a path too long to save", std::string(500, 'W') + ".vkr", false},
    };
    BITMAP *panel = (BITMAP *)data[DATA_PANEL_MESSAGE].dat;
    BITMAP *plain = create_bitmap(640, 480), *shot = create_bitmap(640, 480);
    // inside the panel's frame: 7 px at its left, 11 at its right with the shadow (measured
    // on the picture)
    const int in_x0 = 103 + 7, in_x1 = 103 + panel->w - 12;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + c.file;
        clear_to_color(screen, makecol(200, 100, 40));
        script_.on_tick = [&](int t) {
            if (t == 1) blit(screen, shot, 0, 0, 0, 0, 640, 480);
            clear_keys();
            if (t == 1) key[KEY_ESC] = 1;
        };
        script_.on_rest = [](int) { clear_keys(); };
        my_alert("Failed to save replay.", path.c_str(), 0, 1);
        // the same box with no text: what differs is the text's ink
        clear_to_color(plain, makecol(200, 100, 40));
        darken_bitmap(plain, 158);
        draw_sprite(plain, panel, 103, 130);
        int first = 640, last = -1, rows = 0;
        for (int y = 170; y < 130 + panel->h; y++) {
            bool any = false;
            for (int x = 0; x < 640; x++)
                if (getpixel(shot, x, y) != getpixel(plain, x, y)) {
                    first = MIN(first, x);
                    last = MAX(last, x);
                    any = true;
                }
            rows += any;
        }
        EXPECT_GE(first, in_x0) << "the text runs into the box's left frame";
        EXPECT_LE(last, in_x1) << "the text runs into the box's right frame";
        EXPECT_GT(rows, 2 * text_height((FONT *)data[DATA_FONT_SMALL].dat)) << "not two lines and the hint";
        keep(shot, "failed_save_box_" + std::to_string(&c - cases) + ".png");

        const std::vector<std::string> lines = alert_box_lines(path.c_str());
        ASSERT_EQ(lines.size(), 2u) << "the folders over the file's own name";
        EXPECT_EQ(lines[0].substr(lines[0].size() - 9), "/replays/") << lines[0];
        if (c.name_whole)
            EXPECT_EQ(lines[1], c.file);
        else
            EXPECT_EQ(lines[1].substr(lines[1].size() - 8), c.file.substr(c.file.size() - 8)) << lines[1];
    }
    destroy_bitmap(plain);
    destroy_bitmap(shot);
}

// The texts the other boxes give stay as they are: nothing to break, nothing to cut.
TEST_F(BoxTexts, LinesThatFitTheBoxStayWhole)
{
    struct Case {
        const char *txt;
        std::vector<std::string> lines;
    } cases[] = {
        {"Temporary file not found.", {"Temporary file not found."}},
        {"(last_game.vkr, best replays)\nInput/output error", {"(last_game.vkr, best replays)", "Input/output error"}},
        {"profiles/anna/replays/anna_980_95_30.vkr", {"profiles/anna/replays/anna_980_95_30.vkr"}},
    };
    for (const Case &c : cases) EXPECT_EQ(alert_box_lines(c.txt), c.lines) << c.txt;
}

}  // namespace
