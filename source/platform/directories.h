// The log file and the fixed relative paths of the program's files.
// Every path is relative to the program's folder, the current directory from start on.
#pragma once
#include <cstddef>

struct Treplay;
struct Tcontrol;

extern char last_log[256];   // last entry written, cut to 255 characters; read it with copy_last_log

// Copies last_log under the log's lock: the ad thread may be logging meanwhile.
void copy_last_log(char *dest, size_t size);

// Appends one formatted entry and a line end to "log.txt"; nothing while silenced.
void log2file(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Empties "log.txt" and writes text and a line end: the log's start. Only a plain file is
// touched, as by log2file, so a FIFO or device there never blocks the program's start.
void start_log(const char *text);
// The check mode keeps the log silent; start-up sets it.
void set_log_silent(int silent);

int get_logfile_path(char *buffer, size_t buflen);
int get_configfile_path(char *buffer, size_t buflen);
int get_profiles_dir(char *buffer, size_t buflen);
int get_profile_dir_for_profile(char *buffer, size_t buflen, const char *profile);
int get_character_dir(char *buffer, size_t buflen, const char *charactername);
int get_adcache_dir(char *buffer, size_t buflen);
int get_custom_characters_dir(char *buffer, size_t buflen);

// Joins path and file as they are (the path carries its own separator) and deletes the file.
void myDeleteFile(char *path, char *file);

// A name that becomes part of a path: 1..maxlen characters, no separator, no control
// character, no leading "." (so neither "." nor ".."). Answers 1 when it is safe.
int is_safe_file_name(const char *name, size_t maxlen);
