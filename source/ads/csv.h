// A plain comma-separated reader that splits its own copy of a document in place,
// line by line: no quoting, no trimming; '#', CR-led and empty lines are skipped.
#pragma once
#include <cstddef>

struct CSVParseContext {
    unsigned char *pDoc;       // own copy, one spare byte after the data
    size_t iDocSize;
    unsigned char *pLineStart; // where the next line starts
    int iFields;
    int iFieldCapacity;
    char **pFieldPtrs;         // fields of the line last returned, pointing into pDoc
    unsigned char *pPutBack;   // the LF the last line ended at, zeroed until the next call
};

// The largest document either reader takes; a longer one is refused whole.
const size_t CSV_MAX_DOC_BYTES = 64 * 1024;

// Only a regular file, read no further than one byte past the bound.
CSVParseContext *csv_open(const char *pFilename);
CSVParseContext *csv_begin(const void *pData, size_t iDataSize);
int csv_next(CSVParseContext *pCtx);
int csv_add_field(CSVParseContext *pCtx, char *pStart);
CSVParseContext *csv_rewind(CSVParseContext *pCtx);
void csv_destroy(CSVParseContext *pCtx);
