// The poster-ad cache: "cache/ads.csv" and one picture per ad, refreshed by a background
// thread; the main thread picks one ad at random, weighted, as its own copy.
#pragma once
#include <pthread.h>
#include <ctime>

struct CSVParseContext;

struct QFNAdSpot {
    char *pRemoteImageURL;
    char *pLocalImagePath;
    char *pVisitURL;
    float fFrequency;
};

extern QFNAdSpot *gpAdCache;
extern int giAdCacheSize;
extern pthread_mutex_t gQFNADMutex;
extern pthread_t gQFNADThread;
extern char localFilename[256];

int qfnads_start();
// The cache's leftovers of writes a kill cut short; before the thread starts.
void qfnads_remove_stale_temporaries();
QFNAdSpot *qfnads_get_random_ad();
void qfnads_free_ad(QFNAdSpot *pAd);  // releases a copy from qfnads_get_random_ad
void *qfnads_threadmain(void *arg);
void qfnads_load_local_cache();
void qfnads_update_cache(const unsigned char *pData, unsigned int iDataSize);
void qfnads_update_local_adimg(const char *pRemoteName);
void qfnads_load_cache_from_csv(CSVParseContext *pCsv);
void qfnads_dump_local_cache();
void qfnads_destroy_cache();  // the caller holds gQFNADMutex
const char *qfnads_get_local_cache_name(const char *pFileName);
const char *qfnads_get_local_filename_from_url(const char *pRemoteName);
const char *get_url_filename(const char *pURL);

// Seams: the listing URL (default from the build settings) and the clock the freshness
// test reads. Set them before the thread starts.
void qfnads_set_listing_url(const char *url);
const char *qfnads_listing_url();
void qfnads_set_clock(time_t (*now)());
