// The command line: one dropped file (a replay, else a profile) or a replay check.
#pragma once
#include <string>

// Parses argv as start-up does. Fills tmpHandle (char[32]) with a profile handle
// named by a single argument. Answers 1 to go on, 0 when start-up must fail
// (the user has been told and dropped_file_is_not_a_replay is set).
int parse_command_line(int argc, char **argv, char *tmpHandle);

// True when any argument, the program path included, is "-check" in any case.
int has_check_switch(int argc, char **argv);

// The file name without its folder.
std::string file_name_part(const char *path);

// Takes the folder the program was started in, before it enters its own: a path on the
// command line names a file from where the command was typed.
void remember_start_folder();
// A path from the command line as the program, in its own folder, opens it: an absolute
// one as it is, a relative one from the start folder (an empty path when that folder
// had no name left, such as one since removed). Until the folder is taken, as it is.
std::string command_line_path(const char *arg);
