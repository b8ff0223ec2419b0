// The CSV reader of the ad listing. Used on the ad thread: plain C allocation only.
#include "ads/csv.h"
#include "platform/regular_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static CSVParseContext *new_context(unsigned char *doc, size_t size)
{
    // Takes ownership of doc: on a failed allocation the document is freed here, so callers must
    // not free it again.
    CSVParseContext *c = (CSVParseContext *)calloc(1, sizeof(CSVParseContext));
    if (!c) {
        free(doc);
        return nullptr;
    }
    c->pDoc = doc;
    c->iDocSize = size;
    c->pLineStart = doc;
    return c;
}

CSVParseContext *csv_open(const char *pFilename)
{
    FILE *f = fopen_regular(pFilename, "rb");
    if (!f)
        return nullptr;
    // One spare byte beyond the data: a last line without LF is terminated inside the copy.
    size_t size = 0, cap = 1;
    // cap stays one byte above size before each read, so the byte after the data always exists; it
    // is not zeroed here, since csv_next writes the terminator itself.
    unsigned char *doc = (unsigned char *)malloc(cap);
    while (doc) {
        unsigned char *grown = (unsigned char *)realloc(doc, cap + 1024);
        if (!grown) {
            free(doc);
            doc = nullptr;
            break;
        }
        doc = grown;
        cap += 1024;
        size_t n = fread(doc + size, 1, 1024, f);
        size += n;
        // A short read means end of file; a file of exactly 1024 bytes takes one more pass that
        // reads 0 bytes.
        if (n < 1024 || size > CSV_MAX_DOC_BYTES)
            break;
    }
    fclose(f);
    if (!doc)
        return nullptr;
    if (size > CSV_MAX_DOC_BYTES) {
        free(doc);
        return nullptr;
    }
    return new_context(doc, size);
}

CSVParseContext *csv_begin(const void *pData, size_t iDataSize)
{
    if (!pData || !iDataSize || iDataSize > CSV_MAX_DOC_BYTES)
        return nullptr;
    unsigned char *doc = (unsigned char *)malloc(iDataSize + 1);
    if (!doc)
        return nullptr;
    memcpy(doc, pData, iDataSize);
    doc[iDataSize] = 0;
    return new_context(doc, iDataSize);
}

int csv_add_field(CSVParseContext *pCtx, char *pStart)
{
    if (pCtx->iFields >= pCtx->iFieldCapacity) {
        // Grows four pointers at a time; the pointers from earlier lines are simply overwritten.
        int cap = pCtx->iFields + 4;
        char **grown = (char **)realloc(pCtx->pFieldPtrs, (size_t)cap * sizeof(char *));
        if (!grown)
            return 0;
        pCtx->pFieldPtrs = grown;
        pCtx->iFieldCapacity = cap;
    }
    pCtx->pFieldPtrs[pCtx->iFields++] = pStart;
    return 1;
}

static void put_back_lf(CSVParseContext *c)
{
    // Restoring the LF lets a later pass, after csv_rewind, see the line end again instead of
    // running on into the next line.
    if (c->pPutBack) {
        *c->pPutBack = '\n';
        c->pPutBack = nullptr;
    }
}

int csv_next(CSVParseContext *pCtx)
{
    if (!pCtx)
        return 0;
    pCtx->iFields = 0;
    put_back_lf(pCtx);
    unsigned char *end = pCtx->pDoc + pCtx->iDocSize;
    unsigned char *p = pCtx->pLineStart;
    // Lines led by '#', CR or LF are skipped whole, up to and past their LF.
    while (p < end && (*p == '#' || *p == '\r' || *p == '\n')) {
        while (p < end && *p != '\n')
            p++;
        if (p < end)
            p++;
    }
    if (p >= end) {
        pCtx->pLineStart = end;
        return 0;
    }
    csv_add_field(pCtx, (char *)p);
    for (; p < end && *p != '\n'; p++) {
        // A 0 also splits, because commas zeroed on an earlier pass stay 0: after a rewind,
        // "a,b\n" still yields the fields "a" and "b" and answers 2.
        if (*p == ',' || *p == 0) {
            *p = 0;
            csv_add_field(pCtx, (char *)p + 1);
        }
    }
    *p = 0;  // the LF, or the spare byte at the end of the document
    if (p < end) {
        pCtx->pPutBack = p;
        p++;
    }
    pCtx->pLineStart = p;
    return pCtx->iFields;
}

CSVParseContext *csv_rewind(CSVParseContext *pCtx)
{
    if (!pCtx)
        return nullptr;
    pCtx->iFields = 0;
    put_back_lf(pCtx);
    // Only the read position returns to the start; the copy keeps its earlier in-place splits.
    pCtx->pLineStart = pCtx->pDoc;
    return pCtx;
}

void csv_destroy(CSVParseContext *pCtx)
{
    if (!pCtx)
        return;
    free(pCtx->pDoc);
    free(pCtx->pFieldPtrs);
    free(pCtx);
}
