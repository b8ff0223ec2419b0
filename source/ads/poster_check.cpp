// Runs on the ad thread and on the main thread: no Allegro call, no shared buffer.
#include "ads/poster_check.h"

#include <cstdio>

const char *poster_file_problem(const char *path, Tpicture_header *header)
{
    Tpicture_header size;
    if (const char *problem = picture_file_problem(path, &size))
        return problem;
    if (size.w > POSTER_MAX_W || size.h > POSTER_MAX_H) {
        static thread_local char why[96];
        snprintf(why, sizeof why, "%u x %u pixels, larger than the screen's %u x %u", size.w, size.h, POSTER_MAX_W,
                 POSTER_MAX_H);
        return why;
    }
    if (header)
        *header = size;
    return nullptr;
}
