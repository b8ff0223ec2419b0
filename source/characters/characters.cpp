// Discovery of the playable characters: two scans of the characters folders, the
// first counting, the second loading each character's preview.
#include "characters/characters.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "characters/custom.h"
#include "platform/directories.h"
#include "platform/file_search.h"

// Builds the table of playable characters in two scans over the working folder's characters folder
// and an optional custom one. check_dir counts qualifying folders into num_chars, scan_characters
// then allocates that many zeroed slots, and load_character fills them in scan order with
// previews, advancing count. slots and count are shared by both passes and destroy_characters,
// which resets every counter.
Tcharacter *characters = NULL;
int num_chars = 0;
int curr_char = 0;

// Fixed by the counting pass; bounds what the loading pass may fill.
static int slots = 0;   // slots allocated in characters
// Also the number of filled slots once the loading pass ends.
static int count = 0;   // next free slot

int for_each_directory(const char *basedir, int (*cb)(const char *, int, void *))
{
    std::string pattern = std::string(basedir) + "*";
    return bytes_for_each_file_ex(pattern.c_str(), FA_DIREC, 0, cb, NULL);
}

// A folder not starting with "." that holds "<name>.txt". Names that could not be
// stored in the profile are refused.
static bool is_character(const char *filename, int attrib, bool log_refusal)
{
    if (!(attrib & FA_DIREC))
        return false;
    // get_filename yields the last path component, the character's name.
    const char *name = get_filename(filename);
    if (name[0] == '.' || name[0] == 0)
        return false;
    std::string txt = std::string(filename) + "/" + name + ".txt";
    if (!bytes_exists(txt.c_str()))
        return false;
    if (!is_safe_file_name(name, CHARACTER_NAME_LEN)) {
        if (log_refusal)
            log2file("  *** skipped %s: name not usable as a character name", filename);
        return false;
    }
    return true;
}

int check_dir(const char *filename, int attrib, void *)
{
    log2file("%s", filename);
    if (is_character(filename, attrib, true))
        num_chars++;
    return 0;
}

int load_character(const char *filename, int attrib, void *)
{
    if (!is_character(filename, attrib, false))
        return 0;
    if (count >= slots)   // appeared after the counting pass
        return 0;
    Tcharacter *ch = &characters[count];
    const char *name = get_filename(filename);
    ch->bmp = load_character_bmp(name, &ch->uses_datafile, ch->pal);
    std::string txt = std::string(filename) + "/" + name + ".txt";
    log2file(" %s (%s): %s", name, txt.c_str(), ch->bmp ? "ok" : "error");
    if (ch->bmp) {
        snprintf(ch->name, sizeof ch->name, "%s", name);
        count++;
    } else {
        // count does not advance and the slot is zeroed, so the next character reuses it;
        // num_chars is reset from count after the pass anyway.
        num_chars--;
        *allegro_errno = 0;
        memset(ch, 0, sizeof *ch);
    }
    return 0;
}

static std::string working_folder()
{
    char cwd[1024];
    if (!getcwd(cwd, sizeof cwd))
        return std::string(".");
    std::string dir(cwd);
    // Trailing slashes go (a lone "/" stays), so "/home/x/" becomes "/home/x" and the caller's
    // "/characters/" adds no doubled separator.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

int scan_characters()
{
    std::string base_char_dir = working_folder() + "/characters/";
    char additional_char_dir[256] = "";
    int has_additional_char_dir = get_custom_characters_dir(additional_char_dir, sizeof additional_char_dir);

    num_chars = 0;
    log2file("Searching %s for characters", base_char_dir.c_str());
    for_each_directory(base_char_dir.c_str(), check_dir);
    if (has_additional_char_dir) {
        log2file("Searching %s for characters", additional_char_dir);
        for_each_directory(additional_char_dir, check_dir);
    }
    // The counting pass found nothing usable: no table is allocated.
    if (num_chars <= 0) {
        num_chars = 0;
        return 0;
    }

    characters = (Tcharacter *)calloc(num_chars, sizeof(Tcharacter));
    if (!characters) {
        num_chars = 0;
        return 0;
    }
    slots = num_chars;
    count = 0;

    for_each_directory(base_char_dir.c_str(), load_character);
    if (has_additional_char_dir)
        for_each_directory(additional_char_dir, load_character);

    // folders may have vanished between the passes: only filled slots count
    num_chars = count;
    if (num_chars == 0)
        return 0;

    // Every filled slot has a preview, so each gets ok = 1.
    for (int i = 0; i < num_chars; i++)
        characters[i].ok = characters[i].bmp ? 1 : 0;
    return 1;
}

int select_character(const char *name)
{
    if (!characters)
        return -1;
    int found = -1;
    // No break: with both "Bob" and "bob" present, the later index wins.
    for (int i = 0; i < num_chars; i++)
        if (ustricmp(characters[i].name, name) == 0)
            found = i;
    if (found >= 0)
        curr_char = found;
    return found;
}

void destroy_characters()
{
    if (characters) {
        // Runs to slots rather than num_chars; zeroed, unfilled slots have no bitmap and are
        // skipped.
        for (int i = 0; i < slots; i++)
            if (characters[i].bmp)
                destroy_bitmap(characters[i].bmp);
        free(characters);
    }
    characters = NULL;
    slots = 0;
    count = 0;
    num_chars = 0;
}
