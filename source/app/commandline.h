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
