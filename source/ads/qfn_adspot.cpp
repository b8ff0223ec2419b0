// The ad cache and its thread. The thread makes no Allegro call and owns no static with
// a destructor: it is never joined, and the program may end in the middle of a download.
// No log line is written while gQFNADMutex is held (the log has its own lock).
#include "ads/qfn_adspot.h"
#include "ads/csv.h"
#include "ads/httpget.h"
#include "ads/poster_check.h"
#include "platform/atomic_file.h"
#include "platform/directories.h"
#include "sim/rand.h"
#include "build_config.h"
#include "data/c_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

QFNAdSpot *gpAdCache = nullptr;
int giAdCacheSize = 0;
pthread_mutex_t gQFNADMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_t gQFNADThread;
char localFilename[256];

static const time_t FRESH_SECONDS = 259200;  // three days
static const size_t MAX_CACHE_NAME = 249;    // "cache/" plus the name fits localFilename

// What one listing may make the cache hold: rows past the first are ignored, rows naming a
// picture past the first few distinct ones are dropped, and a picture larger than a poster
// can be (POSTER_MAX_BYTES) is neither stored nor shown. The cache holds only the pictures its
// listing names.
static const int MAX_LISTING_ROWS = 64;
static const int MAX_LISTING_PICTURES = 16;

static char sListingUrl[1024] = VORLAKEN_AD_LISTING_URL;
static time_t system_now() { return time(nullptr); }
static time_t (*sNow)() = system_now;

void qfnads_set_listing_url(const char *url) { snprintf(sListingUrl, sizeof sListingUrl, "%s", url); }
const char *qfnads_listing_url() { return sListingUrl; }
void qfnads_set_clock(time_t (*now)()) { sNow = now ? now : system_now; }

static char *dup_text(const char *s)
{
    size_t n = strlen(s);
    char *d = (char *)malloc(n + 1);
    if (d)
        memcpy(d, s, n + 1);
    return d;
}

static bool file_time(const char *path, time_t *mtime)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (mtime)
        *mtime = st.st_mtime;
    return true;
}

static bool picture_too_large(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && (unsigned long long)st.st_size > POSTER_MAX_BYTES;
}

// The listing's rows within the bounds, one at a time: 3 fields each, the first
// MAX_LISTING_ROWS of them, and only those naming one of the first MAX_LISTING_PICTURES
// distinct pictures. Answers false at the end.
struct ListingWalk {
    int rows = 0;
    std::vector<std::string> pictures;
    bool new_picture = false;  // the row last answered names a picture no earlier row did
};

static bool next_listed_ad(CSVParseContext *csv, ListingWalk &w)
{
    while (w.rows < MAX_LISTING_ROWS && csv_next(csv) == 3) {
        if (++w.rows == MAX_LISTING_ROWS)
            log2file("Ad listing read up to its first %d rows", MAX_LISTING_ROWS);
        const std::string picture = csv->pFieldPtrs[0];
        w.new_picture = std::find(w.pictures.begin(), w.pictures.end(), picture) == w.pictures.end();
        if (!w.new_picture)
            return true;
        if ((int)w.pictures.size() >= MAX_LISTING_PICTURES) {
            log2file("More than %d pictures in the ad listing, %s left out", MAX_LISTING_PICTURES,
                     picture.c_str());
            continue;
        }
        w.pictures.push_back(picture);
        return true;
    }
    return false;
}

// Removes from the cache folder every file but the listing copy and the pictures named.
static void remove_unnamed_pictures(const std::vector<std::string> &named)
{
    char dir[64];
    get_adcache_dir(dir, sizeof dir);
    DIR *d = opendir(dir);
    if (!d)
        return;
    std::vector<std::string> gone;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || name == "ads.csv")
            continue;
        if (std::find(named.begin(), named.end(), name) == named.end())
            gone.push_back(name);
    }
    closedir(d);
    for (const std::string &name : gone) {
        const std::string path = std::string(dir) + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && unlink(path.c_str()) == 0)
            log2file("Removed %s, no ad names it", path.c_str());
    }
}

// The local names of the pictures the loaded ads show.
static std::vector<std::string> pictures_in_use()
{
    std::vector<std::string> names;
    pthread_mutex_lock(&gQFNADMutex);
    for (int i = 0; i < giAdCacheSize; i++)
        names.push_back(get_url_filename(gpAdCache[i].pLocalImagePath));
    pthread_mutex_unlock(&gQFNADMutex);
    return names;
}

const char *get_url_filename(const char *pURL)
{
    size_t n = strlen(pURL);
    // From the second-last character: a trailing '/' never counts as the separator.
    for (size_t i = n >= 2 ? n - 1 : 0; i-- > 0;)
        if (pURL[i] == '/')
            return pURL + i + 1;
    return pURL;
}

const char *qfnads_get_local_cache_name(const char *pFileName)
{
    char dir[64];
    get_adcache_dir(dir, sizeof dir);
    mkdir(dir, 0755);
    int n = snprintf(localFilename, sizeof localFilename, "%s%s", dir, pFileName);
    if (n < 0 || (size_t)n >= sizeof localFilename)
        localFilename[0] = 0;  // callers keep names short enough; never a cut path
    return localFilename;
}

// Names from the network become paths: nothing outside "cache/", and never the listing copy.
const char *qfnads_get_local_filename_from_url(const char *pRemoteName)
{
    const char *name = get_url_filename(pRemoteName);
    if (!is_safe_file_name(name, MAX_CACHE_NAME) || strcmp(name, "ads.csv") == 0)
        return nullptr;
    return qfnads_get_local_cache_name(name);
}

// Written beside the target under a name no network name can take (it starts with '.'),
// then renamed: a half file from an exit mid-write never counts as fresh or newer. accept,
// when given, passes the written file before it replaces the old one.
static bool write_file_atomically(const char *path, const char *name, const void *data, size_t size,
                                  const std::function<bool(const char *temp)> &accept = nullptr)
{
    char dir[256];
    get_adcache_dir(dir, sizeof dir);
    std::string stem = std::string(dir) + "." + name;
    return save_bytes_atomically(path, data, size, stem.c_str(), accept) == ATOMIC_SAVED;
}

void qfnads_remove_stale_temporaries()
{
    char dir[256];
    get_adcache_dir(dir, sizeof dir);
    remove_stale_temporaries(dir, [](const std::string &stored) {
        return stored.size() > 1 && stored[0] == '.' && is_safe_file_name(stored.c_str() + 1, MAX_CACHE_NAME);
    });
}

static void free_ads(QFNAdSpot *ads, int count)
{
    for (int i = 0; i < count; i++) {
        free(ads[i].pRemoteImageURL);
        free(ads[i].pLocalImagePath);
        free(ads[i].pVisitURL);
    }
    free(ads);
}

void qfnads_destroy_cache()
{
    free_ads(gpAdCache, giAdCacheSize);
    gpAdCache = nullptr;
    giAdCacheSize = 0;
}

static float read_weight(const char *text)
{
    CNumbers c_form;
    float w = strtof(text, nullptr);
    return std::isfinite(w) ? w : 0.0f;
}

// The ads of a listing whose pictures are in the cache, built without the lock; answers how
// many rows the listing offered.
static int build_ads(CSVParseContext *pCsv, QFNAdSpot *&fresh, int &count)
{
    fresh = nullptr;
    count = 0;
    ListingWalk walk;
    while (next_listed_ad(pCsv, walk)) {
        const char *picture = pCsv->pFieldPtrs[0];
        const char *path = qfnads_get_local_filename_from_url(picture);
        if (!path) {
            log2file("Unsafe picture name in %s, ad will not be shown", picture);
            continue;
        }
        if (!file_time(path, nullptr)) {
            log2file("Warning: local file missing for %s, ad will not be shown", picture);
            continue;
        }
        if (picture_too_large(path)) {
            log2file("Picture for %s larger than %llu bytes, ad will not be shown", picture, POSTER_MAX_BYTES);
            continue;
        }
        QFNAdSpot *grown = (QFNAdSpot *)realloc(fresh, (size_t)(count + 1) * sizeof(QFNAdSpot));
        if (!grown)
            break;
        fresh = grown;
        QFNAdSpot &ad = fresh[count];
        ad.pRemoteImageURL = dup_text(picture);
        ad.pLocalImagePath = dup_text(path);
        ad.pVisitURL = dup_text(pCsv->pFieldPtrs[1]);
        ad.fFrequency = read_weight(pCsv->pFieldPtrs[2]);
        if (!ad.pRemoteImageURL || !ad.pLocalImagePath || !ad.pVisitURL) {
            free(ad.pRemoteImageURL);
            free(ad.pLocalImagePath);
            free(ad.pVisitURL);
            break;
        }
        count++;
    }
    return walk.rows;
}

static void install_ads(QFNAdSpot *fresh, int count)
{
    pthread_mutex_lock(&gQFNADMutex);
    qfnads_destroy_cache();
    gpAdCache = fresh;
    giAdCacheSize = count;
    pthread_mutex_unlock(&gQFNADMutex);
}

void qfnads_load_cache_from_csv(CSVParseContext *pCsv)
{
    if (!pCsv)
        return;
    QFNAdSpot *fresh = nullptr;
    int count = 0;
    build_ads(pCsv, fresh, count);
    install_ads(fresh, count);
}

void qfnads_load_local_cache()
{
    CSVParseContext *csv = csv_open(qfnads_get_local_cache_name("ads.csv"));
    if (!csv)
        return;
    qfnads_load_cache_from_csv(csv);
    csv_destroy(csv);
}

void qfnads_dump_local_cache()
{
    std::string path = qfnads_get_local_cache_name("ads.csv");
    std::string text;
    int written = 0;
    CNumbers c_form;  // "1.5", never "1,5": the comma separates the fields
    pthread_mutex_lock(&gQFNADMutex);
    for (int i = 0; i < giAdCacheSize; i++) {
        const QFNAdSpot &ad = gpAdCache[i];
        int n = snprintf(nullptr, 0, "%s,%s,%.1f\n", ad.pRemoteImageURL, ad.pVisitURL, ad.fFrequency);
        if (n < 0)
            continue;
        std::string line((size_t)n + 1, '\0');
        snprintf(&line[0], line.size(), "%s,%s,%.1f\n", ad.pRemoteImageURL, ad.pVisitURL, ad.fFrequency);
        line.resize((size_t)n);
        // The weights come back longer ("1" as "1.0"): the copy stays within what the next
        // start reads, else it would be refused while it counts as fresh.
        if (text.size() + line.size() > CSV_MAX_DOC_BYTES)
            break;
        text += line;
        written++;
    }
    const int loaded = giAdCacheSize;
    pthread_mutex_unlock(&gQFNADMutex);
    if (written < loaded)
        log2file("Listing copy holds the first %d of %d ads, within %u bytes", written, loaded,
                 (unsigned)CSV_MAX_DOC_BYTES);
    write_file_atomically(path.c_str(), "ads.csv", text.data(), text.size());
}

void qfnads_update_local_adimg(const char *pRemoteName)
{
    const char *cached = qfnads_get_local_filename_from_url(pRemoteName);
    if (!cached) {
        log2file("Unsafe picture name in %s, not downloaded", pRemoteName);
        return;
    }
    std::string path = cached;
    std::string name = get_url_filename(pRemoteName);
    time_t local_time = 0;
    if (file_time(path.c_str(), &local_time)) {
        HTTPResponse *head = HTTPHead(pRemoteName);
        time_t server_time = head && head->iStatusCode == 200 ? httpGetLastModified(head) : 0;
        destroyHTTPResponse(head);
        if (server_time != 0 && server_time <= local_time) {
            log2file("Local file %s is newer (%d) than server (%d), using local", path.c_str(),
                     (int)local_time, (int)server_time);
            return;
        }
    }
    HTTPResponse *r = HTTPGet(pRemoteName);
    log2file("Downloading %s -> %s", pRemoteName, path.c_str());
    // An empty picture, or one no poster can be (cut short, a page of text, too large), is a
    // failed download: the older copy stays.
    std::string refused;
    if (r && r->iStatusCode == 200 && r->iPayloadSize > POSTER_MAX_BYTES)
        log2file("Picture %s larger than %llu bytes, not stored", pRemoteName, POSTER_MAX_BYTES);
    else if (r && r->iStatusCode == 200 && r->iPayloadSize > 0)
        write_file_atomically(path.c_str(), name.c_str(), r->pPayload, r->iPayloadSize, [&](const char *temp) {
            if (const char *problem = poster_file_problem(temp))
                refused = problem;
            return refused.empty();
        });
    destroyHTTPResponse(r);
    if (!refused.empty())
        log2file("Picture %s not stored: %s", pRemoteName, refused.c_str());
}

void qfnads_update_cache(const unsigned char *pData, unsigned int iDataSize)
{
    CSVParseContext *csv = csv_begin(pData, iDataSize);
    if (!csv)
        log2file("Failed to start parsing CSV");
    ListingWalk walk;
    while (next_listed_ad(csv, walk))
        if (walk.new_picture)
            qfnads_update_local_adimg(csv->pFieldPtrs[0]);
    csv_rewind(csv);
    QFNAdSpot *fresh = nullptr;
    int count = 0;
    const bool parsed = csv != nullptr;
    const int rows = parsed ? build_ads(csv, fresh, count) : 0;
    csv_destroy(csv);
    // Ads listed but not one picture stored: a failed update. A copy written empty would
    // count as fresh for three days; the old copy, its ads and pictures stay, and the next
    // start tries again.
    if (rows > 0 && count == 0) {
        free_ads(fresh, count);
        log2file("No picture of the ad listing could be stored, keeping the old ads");
        return;
    }
    if (parsed)
        install_ads(fresh, count);
    remove_unnamed_pictures(pictures_in_use());
    qfnads_dump_local_cache();
}

void *qfnads_threadmain(void *)
{
    qfnads_load_local_cache();
    time_t listed = 0;
    const char *listing = qfnads_get_local_cache_name("ads.csv");
    const time_t now = sNow();
    // a copy dated ahead of the clock would count as fresh for as long
    if (file_time(listing, &listed) && listed <= now && listed + FRESH_SECONDS >= now) {
        log2file("Cached ads are up to date");
        remove_unnamed_pictures(pictures_in_use());
    } else {
        log2file("Downloading ad listing");
        HTTPResponse *r = HTTPGet(sListingUrl);
        if (!r || r->iStatusCode != 200 || !r->pPayload)
            log2file("Could not fetch ad listing from %s (%d), skipping ad update", sListingUrl,
                     r ? r->iStatusCode : 0);
        else if (r->iPayloadSize > CSV_MAX_DOC_BYTES)
            log2file("Ad listing larger than %u bytes, skipping ad update", (unsigned)CSV_MAX_DOC_BYTES);
        else
            qfnads_update_cache(r->pPayload, r->iPayloadSize);
        destroyHTTPResponse(r);
    }
    log2file("There are %d available ad spots.", giAdCacheSize);
    return nullptr;
}

int qfnads_start()
{
    return pthread_create(&gQFNADThread, nullptr, qfnads_threadmain, nullptr);
}

static char *copy_or_null(const char *s) { return s ? dup_text(s) : nullptr; }

void qfnads_free_ad(QFNAdSpot *pAd)
{
    if (!pAd)
        return;
    free(pAd->pRemoteImageURL);
    free(pAd->pLocalImagePath);
    free(pAd->pVisitURL);
    free(pAd);
}

QFNAdSpot *qfnads_get_random_ad()
{
    QFNAdSpot *pick = nullptr;
    pthread_mutex_lock(&gQFNADMutex);
    if (giAdCacheSize >= 1) {
        float fCumulativeProbability = 0.0f;
        for (int i = 0; i < giAdCacheSize; i++)
            fCumulativeProbability += gpAdCache[i].fFrequency;
        double f = fCumulativeProbability * (game_rand() / 32767.0);
        if (f >= 0) {
            int chosen = giAdCacheSize - 1;
            for (int i = 0; i < giAdCacheSize - 1; i++) {
                f -= gpAdCache[i].fFrequency;
                if (f < 0) {
                    chosen = i;
                    break;
                }
            }
            const QFNAdSpot &ad = gpAdCache[chosen];
            pick = (QFNAdSpot *)malloc(sizeof(QFNAdSpot));
            if (pick) {
                pick->pRemoteImageURL = copy_or_null(ad.pRemoteImageURL);
                pick->pLocalImagePath = copy_or_null(ad.pLocalImagePath);
                pick->pVisitURL = copy_or_null(ad.pVisitURL);
                pick->fFrequency = ad.fFrequency;
                if (!pick->pRemoteImageURL || !pick->pLocalImagePath || !pick->pVisitURL) {
                    qfnads_free_ad(pick);
                    pick = nullptr;
                }
            }
        }
    }
    pthread_mutex_unlock(&gQFNADMutex);
    return pick;
}
