// HTTP client of the poster-ad thread. Runs off the main thread: no Allegro call and
// no static with a destructor, so the program may end in the middle of an exchange.
#include "ads/httpget.h"
#include "data/c_numbers.h"
#include "platform/directories.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <strings.h>

static const unsigned int rBufferSize = 1024;
static const unsigned int LINE_SIZE = 1024;  // the logged start of a malformed answer

static std::atomic<int> sReceiveTimeoutMs{5000};
static std::atomic<int> sOverallTimeoutMs{60000};
static std::atomic<unsigned int> sMaxResponseBytes{8u * 1024u * 1024u};

HTTPLimits http_get_limits()
{
    return HTTPLimits{sReceiveTimeoutMs.load(), sOverallTimeoutMs.load(), sMaxResponseBytes.load()};
}

void http_set_limits(const HTTPLimits &limits)
{
    sReceiveTimeoutMs = limits.receive_timeout_ms;
    sOverallTimeoutMs = limits.overall_timeout_ms;
    sMaxResponseBytes = limits.max_response_bytes;
}

int getSocketError() { return errno; }

static char *copy_text(const char *start, size_t len)
{
    char *s = (char *)malloc(len + 1);
    if (s) {
        memcpy(s, start, len);
        s[len] = 0;
    }
    return s;
}

HTTPResponse *HTTPGet(const char *pURL) { return HTTPRequest(pURL, "GET"); }
HTTPResponse *HTTPHead(const char *pURL) { return HTTPRequest(pURL, "HEAD"); }

// A blank or control character would end the request line early or start a header of
// the listing's choosing.
static bool url_is_plain(const char *url)
{
    for (const unsigned char *p = (const unsigned char *)url; *p; p++)
        if (*p <= ' ' || *p == 127)
            return false;
    return true;
}

HTTPResponse *HTTPRequest(const char *pURL, const char *pMethod)
{
    if (!pURL)
        return nullptr;
    if (!url_is_plain(pURL)) {
        log2file("Refusing URL with blanks or control characters");
        return nullptr;
    }
    char *host = nullptr, *path = nullptr;
    int port = 80;
    if (!SplitURL(pURL, &host, &path, &port)) {
        log2file("Could not split URL \"%s\"", pURL);
        return nullptr;
    }
    HTTPResponse *r = HTTPFetchInternal(host, port, path, pMethod);
    free(host);
    free(path);
    return r;
}

int SplitURL(const char *pURL, char **ppHost, char **ppPath, int *piPort)
{
    *ppHost = nullptr;
    *ppPath = nullptr;
    *piPort = 80;
    const char *p = pURL;
    if (strncmp(p, "http://", 7) == 0)
        p += 7;
    const char *end = strpbrk(p, ":/");
    if (!end)
        return 0;
    const char *path = end;
    int port = 80;
    if (*end == ':') {
        const char *d = end + 1;
        long value = 0;
        while (*d >= '0' && *d <= '9') {
            value = value * 10 + (*d - '0');
            if (value > 65535)
                return 0;
            d++;
        }
        // No digits, or something other than the path after them: not a port.
        if (d == end + 1 || (*d && *d != '/'))
            return 0;
        port = (int)value;
        path = d;
    }
    char *host = copy_text(p, (size_t)(end - p));
    char *rest = copy_text(path, strlen(path));
    if (!host || !rest) {
        free(host);
        free(rest);
        return 0;
    }
    *ppHost = host;
    *ppPath = rest;
    *piPort = port;
    return 1;
}

// One line, of any length the answer holds: a LF ends it only when the byte before it in the
// data is a CR; other CRs and LFs drop out. Answers the bytes consumed; ended tells whether
// the line's CR LF came before the data ran out.
static unsigned int extractLine(const unsigned char *pData, unsigned int iOffset, unsigned int iDataSize,
                                std::string &out, bool *ended)
{
    out.clear();
    *ended = false;
    unsigned int used = 0;
    while (iOffset + used < iDataSize) {
        unsigned int at = iOffset + used;
        unsigned char c = pData[at];
        used++;
        if (c == '\n') {
            if (at > 0 && pData[at - 1] == '\r') {
                *ended = true;
                break;
            }
            continue;
        }
        if (c == '\r')
            continue;
        out += (char)c;
    }
    return used;
}

static bool add_header(HTTPResponse *r, const char *line)
{
    const char *colon = strchr(line, ':');
    if (!colon)
        return true;
    size_t len = strlen(line);
    size_t vstart = (size_t)(colon - line) + 2;
    const char *value = vstart <= len ? line + vstart : line + len;
    HTTPHeader *grown = (HTTPHeader *)realloc(r->pHeaders, (r->iNumHeaders + 1) * sizeof(HTTPHeader));
    if (!grown)
        return false;
    r->pHeaders = grown;
    HTTPHeader &h = r->pHeaders[r->iNumHeaders];
    h.pHeader = copy_text(line, (size_t)(colon - line));
    h.pValue = copy_text(value, strlen(value));
    if (!h.pHeader || !h.pValue) {
        free(h.pHeader);
        free(h.pValue);
        return false;
    }
    r->iNumHeaders++;
    return true;
}

// What the Content-Length headers say of the body's length.
struct BodyLength {
    enum Kind { NONE, STATED, MALFORMED, CONFLICTING } kind;
    unsigned long long bytes;  // when STATED
};

static bool is_ows(char c) { return c == ' ' || c == '\t'; }

// One value of a Content-Length: digits only, blanks around them; a value too large for
// any answer we take stays too large.
static bool parse_length(const char *start, const char *end, unsigned long long *bytes)
{
    while (start < end && is_ows(*start)) start++;
    while (end > start && is_ows(end[-1])) end--;
    if (start == end)
        return false;
    unsigned long long value = 0;
    for (const char *p = start; p < end; p++) {
        if (*p < '0' || *p > '9')
            return false;
        value = value > (~0ull - 9) / 10 ? ~0ull : value * 10 + (unsigned)(*p - '0');
    }
    *bytes = value;
    return true;
}

// Read from the header line itself, not from the stored value, which drops the first
// character after the colon. HTTP allows the same length repeated, in more headers or
// as a list in one; any other value makes the body's end unknown.
static void note_content_length(BodyLength *length, const char *line)
{
    const char *colon = strchr(line, ':');
    static const char name[] = "Content-Length";
    if (!colon || (size_t)(colon - line) != sizeof name - 1 || strncasecmp(line, name, sizeof name - 1) != 0)
        return;
    if (length->kind == BodyLength::MALFORMED)
        return;
    const char *item = colon + 1;
    for (;;) {
        const char *comma = strchr(item, ',');
        const char *end = comma ? comma : item + strlen(item);
        unsigned long long bytes;
        if (!parse_length(item, end, &bytes)) {
            length->kind = BodyLength::MALFORMED;
            return;
        }
        if (length->kind == BodyLength::NONE) {
            length->kind = BodyLength::STATED;
            length->bytes = bytes;
        } else if (length->bytes != bytes) {
            length->kind = BodyLength::CONFLICTING;
        }
        if (!comma)
            return;
        item = comma + 1;
    }
}

// A header section not read whole up to its empty line is no answer: the headers after a
// cut are unknown, and so is where the body starts.
static HTTPResponse *extractHTTPResponse(const unsigned char *pHTTPData, unsigned int iResponseBytesCount,
                                         BodyLength *length)
{
    *length = BodyLength{BodyLength::NONE, 0};
    HTTPResponse *r = (HTTPResponse *)calloc(1, sizeof(HTTPResponse));
    if (!r)
        return nullptr;
    std::string line;
    char version[LINE_SIZE];
    bool ended = false;
    unsigned int pos = extractLine(pHTTPData, 0, iResponseBytesCount, line, &ended);
    if (sscanf(line.c_str(), "HTTP/%1023s %d", version, &r->iStatusCode) != 2) {
        // The answer may be anything: log a bounded, terminated copy.
        unsigned int n = iResponseBytesCount < LINE_SIZE - 1 ? iResponseBytesCount : LINE_SIZE - 1;
        char shown[LINE_SIZE];
        if (n)
            memcpy(shown, pHTTPData, n);
        shown[n] = 0;
        log2file("Malformed HTTP response:\n%s", shown);
        destroyHTTPResponse(r);
        return nullptr;
    }
    for (;;) {
        if (!ended) {
            log2file(">>> HTTP:  Response cut short in its header section after %u bytes, dropped",
                     iResponseBytesCount);
            destroyHTTPResponse(r);
            return nullptr;
        }
        unsigned int used = extractLine(pHTTPData, pos, iResponseBytesCount, line, &ended);
        pos += used;
        if (ended && used == 2)
            break;
        note_content_length(length, line.c_str());
        if (!add_header(r, line.c_str())) {
            destroyHTTPResponse(r);
            return nullptr;
        }
    }
    unsigned int size = iResponseBytesCount - pos;
    if (size) {
        r->pPayload = (unsigned char *)malloc(size + 1);
        if (!r->pPayload) {
            destroyHTTPResponse(r);
            return nullptr;
        }
        memcpy(r->pPayload, pHTTPData + pos, size);
        r->pPayload[size] = 0;
        r->iPayloadSize = size;
    }
    return r;
}

static const char *find_header_nocase(const HTTPResponse *r, const char *name)
{
    for (unsigned int i = 0; i < r->iNumHeaders; i++)
        if (strcasecmp(r->pHeaders[i].pHeader, name) == 0)
            return r->pHeaders[i].pValue;
    return nullptr;
}

// How the receiving ended: the server closed, or a time-out or error cut it.
struct ReceiveEnd {
    bool closed;
    int error;  // errno of the failed read when not closed
};

// The payload is what follows the headers, cut to its Content-Length; a body cut short,
// sent in chunks or of an unknown length is not the file, and must never be stored as a
// picture or applied as a listing. Without a Content-Length only the server's close says
// the body is complete.
static bool take_whole_body(HTTPResponse *r, const BodyLength &length, const ReceiveEnd &how)
{
    const char *te = find_header_nocase(r, "Transfer-Encoding");
    if (te && strcasestr(te, "chunked")) {
        log2file(">>> HTTP:  Chunked response not supported");
        return false;
    }
    switch (length.kind) {
    case BodyLength::MALFORMED:
        log2file(">>> HTTP:  Response with a malformed Content-Length, dropped");
        return false;
    case BodyLength::CONFLICTING:
        log2file(">>> HTTP:  Response with conflicting Content-Length values, dropped");
        return false;
    case BodyLength::STATED:
        if (r->iPayloadSize < length.bytes) {
            log2file(">>> HTTP:  Response shorter than its Content-Length (%u of %llu bytes)",
                     r->iPayloadSize, length.bytes);
            return false;
        }
        // what follows the stated length belongs to no file
        if (r->iPayloadSize > length.bytes) {
            r->iPayloadSize = (unsigned int)length.bytes;
            r->pPayload[r->iPayloadSize] = 0;
            if (r->iPayloadSize == 0) {
                free(r->pPayload);
                r->pPayload = nullptr;
            }
        }
        return true;
    case BodyLength::NONE:
        break;
    }
    if (how.closed)
        return true;
    if (how.error == EAGAIN || how.error == EWOULDBLOCK)
        log2file(">>> HTTP:  Response without Content-Length stalled after %u bytes, dropped", r->iPayloadSize);
    else
        log2file(">>> HTTP:  Response without Content-Length broke off after %u bytes: %d", r->iPayloadSize,
                 how.error);
    return false;
}

static long long now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static void set_receive_timeout(int sock, long long ms)
{
    if (ms < 1)
        ms = 1;
    struct timeval tv;
    tv.tv_sec = (time_t)(ms / 1000);
    tv.tv_usec = (suseconds_t)((ms % 1000) * 1000);
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

HTTPResponse *HTTPFetchInternal(const char *pHost, int iPort, const char *pPathToFile, const char *pMethod)
{
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) {
        log2file(">>> HTTP:  Socket creation failed: %d\n", getSocketError());
        return nullptr;
    }
    const HTTPLimits limits = http_get_limits();
    set_receive_timeout(sock, limits.receive_timeout_ms);

    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *found = nullptr;
    if (getaddrinfo(pHost, nullptr, &hints, &found) != 0 || !found) {
        log2file(">>> HTTP:  Host lookup failed: %s\n", pHost);
        if (found)
            freeaddrinfo(found);
        close(sock);
        return nullptr;
    }
    struct sockaddr_in addr;
    memcpy(&addr, found->ai_addr, sizeof addr);
    freeaddrinfo(found);
    addr.sin_port = htons((unsigned short)iPort);
    if (connect(sock, (struct sockaddr *)&addr, sizeof addr) != 0) {
        log2file(">>> HTTP:  Failed to connect to service: %d\n", getSocketError());
        close(sock);
        return nullptr;
    }

    std::string request;
    request.append(pMethod).append(" ").append(pPathToFile[0] ? pPathToFile : "/");
    request.append(" HTTP/1.1\r\nHost: ").append(pHost).append("\r\n\r\n");
    size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL: a peer that hangs up must not kill the game with SIGPIPE.
        ssize_t n = send(sock, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            log2file(">>> HTTP:  Sending data failed: %d\n", getSocketError());
            close(sock);
            return nullptr;
        }
        sent += (size_t)n;
    }

    unsigned char *buffer = nullptr;
    unsigned int total = 0;
    unsigned int capacity = 0;
    unsigned char chunk[rBufferSize];
    const long long deadline = now_ms() + limits.overall_timeout_ms;
    ReceiveEnd end = {false, 0};
    for (;;) {
        long long left = deadline - now_ms();
        if (left <= 0) {
            log2file(">>> HTTP:  No complete response within %d ms", limits.overall_timeout_ms);
            free(buffer);
            close(sock);
            return nullptr;
        }
        set_receive_timeout(sock, left < limits.receive_timeout_ms ? left : limits.receive_timeout_ms);
        ssize_t n = recv(sock, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && now_ms() >= deadline) {
            log2file(">>> HTTP:  No complete response within %d ms", limits.overall_timeout_ms);
            free(buffer);
            close(sock);
            return nullptr;
        }
        if (n == 0) {
            end.closed = true;
            break;
        }
        if (n < 0) {
            end.error = errno;
            break;
        }
        if ((unsigned long long)total + (unsigned long long)n > limits.max_response_bytes) {
            log2file(">>> HTTP:  Response larger than %u bytes, dropped", limits.max_response_bytes);
            free(buffer);
            close(sock);
            return nullptr;
        }
        unsigned int grown_size = total + (unsigned int)n;
        if (grown_size > capacity) {
            // doubling: a large answer is copied a few times, not once per chunk
            unsigned long long want = capacity ? 2ull * capacity : 65536ull;
            if (want < grown_size) want = grown_size;
            if (want > limits.max_response_bytes) want = limits.max_response_bytes;
            unsigned char *grown = (unsigned char *)realloc(buffer, (size_t)want);
            if (!grown) {
                log2file(">>> HTTP: Failed to allocate %d bytes for http response", (int)want);
                free(buffer);
                close(sock);
                return nullptr;
            }
            buffer = grown;
            capacity = (unsigned int)want;
        }
        memcpy(buffer + total, chunk, (size_t)n);
        total = grown_size;
    }
    close(sock);
    BodyLength length;
    HTTPResponse *r = extractHTTPResponse(buffer, total, &length);
    free(buffer);
    if (r && strcmp(pMethod, "HEAD") != 0 && r->iStatusCode == 200 && !take_whole_body(r, length, end)) {
        destroyHTTPResponse(r);
        return nullptr;
    }
    return r;
}

time_t httpGetLastModified(const HTTPResponse *pResponse)
{
    if (!pResponse || !pResponse->iNumHeaders)
        return 0;
    for (unsigned int i = 0; i < pResponse->iNumHeaders; i++) {
        if (strcmp(pResponse->pHeaders[i].pHeader, "Last-Modified") != 0)
            continue;
        struct tm t;
        memset(&t, 0, sizeof t);
        CNumbers c_form;  // the English day and month names of HTTP
        // A date that does not parse answers 0: timegm of the zeroed fields would give a
        // time in 1900 and keep a broken cached picture "newer" for ever.
        if (!strptime(pResponse->pHeaders[i].pValue, "%a, %e %b %Y %H:%M:%S", &t))
            return 0;
        return timegm(&t);
    }
    return 0;
}

void destroyHTTPResponse(HTTPResponse *pResponse)
{
    if (!pResponse)
        return;
    for (unsigned int i = 0; i < pResponse->iNumHeaders; i++) {
        free(pResponse->pHeaders[i].pHeader);
        free(pResponse->pHeaders[i].pValue);
    }
    free(pResponse->pHeaders);
    free(pResponse->pPayload);
    free(pResponse);
}
