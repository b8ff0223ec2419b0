// A small blocking HTTP/1.1 client for the poster-ad thread: one request per fresh
// IPv4 connection, the whole answer collected and split into status, headers, payload.
// An answer whose header section does not end in its empty line is none.
#pragma once
#include <ctime>

struct HTTPHeader {
    char *pHeader;  // name, zero-terminated
    char *pValue;   // value, zero-terminated
};

struct HTTPResponse {
    int iStatusCode;
    unsigned int iNumHeaders;
    HTTPHeader *pHeaders;
    unsigned char *pPayload;    // payload plus one zero byte; none when empty
    unsigned int iPayloadSize;  // without the appended zero
};

HTTPResponse *HTTPGet(const char *pURL);
HTTPResponse *HTTPHead(const char *pURL);
HTTPResponse *HTTPRequest(const char *pURL, const char *pMethod);
int SplitURL(const char *pURL, char **ppHost, char **ppPath, int *piPort);
HTTPResponse *HTTPFetchInternal(const char *pHost, int iPort, const char *pPathToFile,
                                const char *pMethod);
time_t httpGetLastModified(const HTTPResponse *pResponse);
void destroyHTTPResponse(HTTPResponse *pResponse);
int getSocketError();

// Limits of one exchange. The receive time-out restarts with every chunk, so the overall
// deadline stops a server that trickles bytes; the cap bounds what a server can make us hold.
struct HTTPLimits {
    int receive_timeout_ms;  // 5000
    int overall_timeout_ms;  // 60000
    unsigned int max_response_bytes;  // 8 MiB
};
HTTPLimits http_get_limits();
void http_set_limits(const HTTPLimits &limits);  // tests shorten the waits
