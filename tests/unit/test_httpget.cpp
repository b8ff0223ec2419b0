// The poster ads' HTTP client against a raw server on 127.0.0.1.
#include <gtest/gtest.h>

#include "ads/httpget.h"
#include "comma_locale.h"
#include "raw_server.h"
#include "temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture for the network tests. Besides InTempDir's set-up, it saves the process-wide HTTP limits
// before each test and puts them back after it, so a test that tightens them cannot pass its
// values on to the next one.
class Http : public InTempDir {
protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        saved_ = http_get_limits();
        // Receive limit 400 ms per wait, 3000 ms for a whole answer, and a cap of 8 MiB (8388608
        // bytes). Tests below that change these values find them quoted in the log in the same
        // units, for example 600 ms and 4096 bytes.
        http_set_limits(HTTPLimits{400, 3000, 8u * 1024u * 1024u});
    }
    void TearDown() override
    {
        // The limits are restored before InTempDir tears down, the reverse of SetUp's order. A
        // test that changed them, such as the 4096-byte cap, therefore leaves the saved values to
        // later tests.
        http_set_limits(saved_);
        InTempDir::TearDown();
    }
    // Reads log.txt by a relative path on each call, so the text holds every line written so far,
    // including earlier cases of the same test unless the test removes the file.
    static std::string log() { return read_whole_file("log.txt"); }
    HTTPLimits saved_;
};

// One SplitURL case. ok is the expected return value; host, port and path are compared only when
// ok is 1.
struct Split {
    const char *url;
    int ok;
    const char *host;
    int port;
    const char *path;
};

TEST(HttpSplit, UrlsSplitIntoHostPortAndPath)
{
    const Split cases[] = {
        {"http://ads.example/dir/file.csv", 1, "ads.example", 80, "/dir/file.csv"},
        {"ads.example:8080/x.png", 1, "ads.example", 8080, "/x.png"},
        {"http://ads.example:65535/x", 1, "ads.example", 65535, "/x"},
        {"http://ads.example:81", 1, "ads.example", 81, ""},
        {"http://:81/x", 1, "", 81, "/x"},
        {"http://ads.example", 0, nullptr, 80, nullptr},
        {"http://ads.example:/x", 0, nullptr, 80, nullptr},       // a port without digits
        {"http://ads.example:65536/x", 0, nullptr, 80, nullptr},  // over the largest port
        {"http://ads.example:80x/y", 0, nullptr, 80, nullptr},
        {"HTTP://ads.example/x", 0, nullptr, 80, nullptr},        // only the lower-case prefix is known
    };
    for (const Split &c : cases) {
        SCOPED_TRACE(c.url);
        // Non-null sentinels prove that a failed split writes nullptr into both outputs rather
        // than leaving them as they were. port starts at -1, so a success must overwrite it.
        char *host = (char *)1, *path = (char *)1;
        int port = -1;
        // ASSERT stops the whole table at the first wrong return value; the scoped trace names the
        // URL that broke it.
        ASSERT_EQ(SplitURL(c.url, &host, &path, &port), c.ok);
        if (c.ok) {
            EXPECT_STREQ(host, c.host);
            EXPECT_STREQ(path, c.path);
            EXPECT_EQ(port, c.port);
        } else {
            EXPECT_EQ(host, nullptr);
            EXPECT_EQ(path, nullptr);
        }
        // The caller owns both strings and frees them. After a failure both are null, and free
        // does nothing with them.
        free(host);
        free(path);
    }
}

// Each block gets its own server, so request() holds only that call's bytes. They must be exactly
// the request line, a Host header with the address and no port, and the empty line.
TEST_F(Http, RequestBytesAreExactForGetAndHead)
{
    {
        RawServer s("HTTP/1.1 200 OK\r\n\r\n");
        destroyHTTPResponse(HTTPGet(s.url("/dir/file.csv").c_str()));
        EXPECT_EQ(s.request(), "GET /dir/file.csv HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    {
        RawServer s("HTTP/1.1 200 OK\r\n\r\n");
        destroyHTTPResponse(HTTPHead(s.url("/x.png").c_str()));
        EXPECT_EQ(s.request(), "HEAD /x.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    {
        RawServer s("HTTP/1.1 200 OK\r\n\r\n");
        // An empty path after the port still sends "/" as the target.
        destroyHTTPResponse(HTTPGet(s.url("").c_str()));
        EXPECT_EQ(s.request(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    {
        // A request line of any length is sent whole.
        std::string path = "/" + std::string(3000, 'p');
        RawServer s("HTTP/1.1 200 OK\r\n\r\n");
        // The request line here is 4 + 3001 + 9 = 3014 bytes, and the server must receive all of
        // it intact.
        destroyHTTPResponse(HTTPGet(s.url(path).c_str()));
        EXPECT_EQ(s.request(), "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
}

TEST_F(Http, WithoutPortTheRequestGoesToPort80)
{
    // The test binds the port itself. Failing to bind or listen on 80 skips the test rather than
    // failing it. SO_REUSEADDR lets the bind succeed while an earlier socket on the port lingers.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(80);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, (sockaddr *)&a, sizeof a) != 0 || listen(fd, 1) != 0) {
        close(fd);
        GTEST_SKIP() << "port 80 cannot be bound here";
    }
    std::string got;
    // The thread reads until the blank line that ends the headers, so it answers only after the
    // whole request has arrived. got is read only after join, which orders the thread's writes
    // before the checks.
    std::thread t([&] {
        int c = accept(fd, nullptr, nullptr);
        char buf[512];
        while (got.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, (size_t)n);
        }
        const char answer[] = "HTTP/1.1 204 No Content\r\n\r\n";
        send(c, answer, sizeof answer - 1, MSG_NOSIGNAL);
        close(c);
    });
    // The URL has no port, so reaching this listener at all shows the client defaulted to 80.
    HTTPResponse *r = HTTPHead("http://127.0.0.1/a/b.png");
    t.join();
    close(fd);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iStatusCode, 204);
    EXPECT_EQ(got, "HEAD /a/b.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    destroyHTTPResponse(r);
}

// A canned-answer case. response says whether HTTPRequest must return non-null; status, headers
// and payload are checked only then. logged, when set, must appear somewhere in log.txt.
struct Canned {
    const char *name;
    std::string answer;
    const char *method;
    bool response;
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string payload;
    const char *logged;  // a text the log must hold, or none
};

TEST_F(Http, CannedAnswersParseAsTheirRulesSay)
{
    // The header line is "X: " plus 1020 characters, so "Y: z" begins at character 1023 of that
    // line. The case expects it to stay inside X's value rather than start a new header.
    const std::string long_value(1020, 'a');
    // The rules these cases pin down: the header section must end with CR LF CR LF, and a cut is
    // logged with its byte count (15 for the bare status line, 17 with its CR LF). Exactly one
    // character after the colon is skipped whatever it is, so "X:value" gives "alue". A line
    // without a colon is dropped. A short body is refused for 200 but kept for 404, and chunked
    // bodies are refused.
    const std::vector<Canned> cases = {
        {"headers end with the data", "HTTP/1.1 200 OK\r\nA: b\r\n\r\n", "GET", true, 200, {{"A", "b"}}, "", nullptr},
        // a header section cut before its empty line is no answer, whatever the status or method
        {"status line only", "HTTP/1.1 200 OK", "GET", false, 0, {}, "",
         ">>> HTTP:  Response cut short in its header section after 15 bytes, dropped"},
        {"status line and its CR LF only", "HTTP/1.1 200 OK\r\n", "GET", false, 0, {}, "",
         "cut short in its header section after 17 bytes"},
        {"headers without the empty line", "HTTP/1.1 200 OK\r\nA: b\r\nC: d\r\n", "GET", false, 0, {}, "",
         "cut short in its header section"},
        {"cut inside a header line", "HTTP/1.1 200 OK\r\nA: b\r\nLast-Mod", "HEAD", false, 0, {}, "",
         "cut short in its header section"},
        {"a bare LF is no empty line", "HTTP/1.1 404 NF\r\nA: b\r\n\nrest", "GET", false, 0, {}, "",
         "cut short in its header section"},
        {"1.0 and 404", "HTTP/1.0 404 Not Found\r\nServer: x\r\n\r\nnope", "GET", true, 404, {{"Server", "x"}}, "nope",
         nullptr},
        {"not HTTP", "SMTP ready\r\n", "GET", false, 0, {}, "", "Malformed HTTP response:\nSMTP ready"},
        {"no blank after the colon", "HTTP/1.1 200 OK\r\nX:value\r\nY:\r\nZ: \r\n:v w\r\nnocolon\r\n\r\n", "GET",
         true, 200, {{"X", "alue"}, {"Y", ""}, {"Z", ""}, {"", " w"}}, "", nullptr},
        {"a line over 1023 characters is one line", "HTTP/1.1 200 OK\r\nX: " + long_value + "Y: z\r\n\r\nP", "GET",
         true, 200, {{"X", long_value + "Y: z"}}, "P", nullptr},
        {"zero bytes in the payload", std::string("HTTP/1.1 200 OK\r\n\r\na\0b\0c", 24), "GET", true, 200, {},
         std::string("a\0b\0c", 5), nullptr},
        {"chunked GET", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "GET", false, 0,
         {}, "", "Chunked"},
        {"short Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", "GET", false, 0, {}, "",
         "shorter than its Content-Length"},
        {"whole Content-Length", "HTTP/1.1 200 OK\r\ncontent-length: 3\r\n\r\nabc", "GET", true, 200,
         {{"content-length", "3"}}, "abc", nullptr},
        {"HEAD keeps its Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "HEAD", true, 200,
         {{"Content-Length", "100"}}, "", nullptr},
        {"short 404 is still a 404", "HTTP/1.1 404 NF\r\nContent-Length: 100\r\n\r\nab", "GET", true, 404,
         {{"Content-Length", "100"}}, "ab", nullptr},
    };
    for (const Canned &c : cases) {
        SCOPED_TRACE(c.name);
        RawServer s(c.answer);
        HTTPResponse *r = HTTPRequest(s.url("/f").c_str(), c.method);
        // Presence is asserted first; a null response skips the field checks below.
        ASSERT_EQ(r != nullptr, c.response);
        // log.txt accumulates over this test's cases; on failure the whole log is printed.
        if (c.logged) {
            EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        }
        if (!r)
            continue;
        EXPECT_EQ(r->iStatusCode, c.status);
        ASSERT_EQ(r->iNumHeaders, c.headers.size());
        for (size_t i = 0; i < c.headers.size(); i++) {
            // Headers keep the answer's order, and their names keep the case in which they were
            // sent.
            EXPECT_EQ(r->pHeaders[i].pHeader, c.headers[i].first);
            EXPECT_EQ(r->pHeaders[i].pValue, c.headers[i].second);
        }
        // Size is compared first because the payload may hold zero bytes. The 24-byte answer is 19
        // header bytes plus 5 payload bytes, two of them zero.
        ASSERT_EQ(r->iPayloadSize, c.payload.size());
        // An empty payload is a null pointer, not an empty buffer.
        if (c.payload.empty()) {
            EXPECT_EQ(r->pPayload, nullptr);
        } else {
            ASSERT_NE(r->pPayload, nullptr);
            EXPECT_EQ(std::string((char *)r->pPayload, r->iPayloadSize), c.payload);
            // A zero byte sits one past the payload's size, so a text payload can also be read as
            // a C string.
            EXPECT_EQ(r->pPayload[r->iPayloadSize], 0);
        }
        destroyHTTPResponse(r);
    }
}

// HTTP sets no bound on a header line: one of any length the answer holds is read whole, and
// the headers after it stay headers, the body after them the body.
TEST_F(Http, LongHeaderLinesAreReadWhole)
{
    // The header line's length, "X-Long: " included, falls on both sides of 1023/1024 and
    // 2047/2048 characters, and goes up to 5000.
    for (size_t length : {1022u, 1023u, 1024u, 2046u, 2047u, 5000u}) {
        SCOPED_TRACE(length);
        // A fresh log for each length keeps a failure message to that length's lines.
        remove("log.txt");
        const std::string value(length - strlen("X-Long: "), 'v');
        RawServer s("HTTP/1.1 200 OK\r\nX-Long: " + value + "\r\nContent-Type: text/csv\r\nContent-Length: 6\r\n\r\n" +
                    "a,b,1\n");
        HTTPResponse *r = HTTPGet(s.url("/vorlaken_pc.csv").c_str());
        ASSERT_NE(r, nullptr) << log();
        // Exactly three headers means the long line did not spill into a fourth. Content-Length
        // was still read, since the payload stops at its 6 bytes.
        ASSERT_EQ(r->iNumHeaders, 3u);
        EXPECT_STREQ(r->pHeaders[0].pHeader, "X-Long");
        EXPECT_EQ(r->pHeaders[0].pValue, value);
        EXPECT_STREQ(r->pHeaders[1].pHeader, "Content-Type");
        EXPECT_STREQ(r->pHeaders[1].pValue, "text/csv");
        EXPECT_EQ(std::string(r->pPayload ? (const char *)r->pPayload : "", r->iPayloadSize), "a,b,1\n");
        destroyHTTPResponse(r);
    }
}

// Without a Content-Length only the server's close ends a body: a time-out or a reset
// before it is a body cut off, never the file. With one, the bytes it names are enough.
TEST_F(Http, BodyEndsWithTheCloseOrItsContentLength)
{
    // mode sets what the raw server does after sending its answer: the expected logs show STALL
    // stalling and BREAK breaking off. The 5 is "row1\n"; the 28 is the status line plus the
    // Server header, 17 + 11.
    const struct {
        const char *name;
        RawServer::Mode mode;
        const char *method;
        std::string answer;
        bool response;
        std::string payload;
        const char *logged;
    } cases[] = {
        {"1.0, closed", RawServer::ANSWER, "GET", "HTTP/1.0 200 OK\r\n\r\nrow1\nrow2\n", true, "row1\nrow2\n", nullptr},
        {"1.0, stalled", RawServer::STALL, "GET", "HTTP/1.0 200 OK\r\n\r\nrow1\n", false, "",
         "Response without Content-Length stalled after 5 bytes, dropped"},
        {"1.0, reset", RawServer::BREAK, "GET", "HTTP/1.0 200 OK\r\n\r\nrow1\n", false, "",
         "Response without Content-Length broke off after 5 bytes: 104"},
        {"headers stalled", RawServer::STALL, "GET", "HTTP/1.1 200 OK\r\nServer: x\r\n", false, "",
         "cut short in its header section after 28 bytes"},
        {"Content-Length met, then kept open", RawServer::STALL, "GET",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nrow1\n", true, "row1\n", nullptr},
        {"Content-Length met, then reset", RawServer::BREAK, "GET",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nrow1\n", true, "row1\n", nullptr},
        {"HEAD kept open", RawServer::STALL, "HEAD", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", true, "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawServer s(c.answer, c.mode);
        // A HEAD answer ends with its headers, so even a stalled server yields a response.
        HTTPResponse *r = HTTPRequest(s.url("/vorlaken_pc.csv").c_str(), c.method);
        ASSERT_EQ(r != nullptr, c.response) << log();
        if (c.logged) {
            EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        }
        if (!r)
            continue;
        // Every accepted case here answers 200, so the status is fixed rather than kept as a
        // field.
        EXPECT_EQ(r->iStatusCode, 200);
        EXPECT_EQ(std::string(r->pPayload ? (const char *)r->pPayload : "", r->iPayloadSize), c.payload);
        destroyHTTPResponse(r);
    }
}

// The Content-Length says where the file ends: bytes past it are not the file, and a
// length that does not parse, or two that differ, leave the end unknown. Answers close
// after their bytes, so without a usable length the close alone would take them whole.
TEST_F(Http, ContentLengthCutsTheBodyOrRefusesIt)
{
    // Twenty-three nines exceed any 64-bit length, yet the expected log calls the answer shorter
    // than its Content-Length, not malformed.
    const std::string huge(23, '9');
    const struct {
        const char *name;
        std::string headers;
        std::string body;
        bool response;
        std::string payload;
        const char *logged;
    } cases[] = {
        {"more than stated", "Content-Length: 3\r\n", "abcdef", true, "abc", nullptr},
        {"exactly as stated", "Content-Length: 3\r\n", "abc", true, "abc", nullptr},
        {"zero", "Content-Length: 0\r\n", "abc", true, "", nullptr},
        {"no blank after the colon", "Content-Length:3\r\n", "abcdef", true, "abc", nullptr},
        {"blanks and a tab around it", "Content-Length: \t3  \r\n", "abcdef", true, "abc", nullptr},
        {"the same length again", "Content-Length: 3\r\ncontent-length: 3\r\n", "abcdef", true, "abc", nullptr},
        {"the same length as a list", "Content-Length: 3, 3\r\n", "abcdef", true, "abc", nullptr},
        {"a longer name is another header", "Content-Length-Hint: 3\r\n", "abcdef", true, "abcdef", nullptr},
        {"letters after the digits", "Content-Length: 3abc\r\n", "abc", false, "", "malformed Content-Length"},
        {"a sign", "Content-Length: +3\r\n", "abc", false, "", "malformed Content-Length"},
        {"a negative length", "Content-Length: -1\r\n", "abc", false, "", "malformed Content-Length"},
        {"hexadecimal", "Content-Length: 0x3\r\n", "abc", false, "", "malformed Content-Length"},
        {"blanks inside", "Content-Length: 1 2\r\n", "abcdefghijkl", false, "", "malformed Content-Length"},
        {"no value", "Content-Length: \r\n", "abc", false, "", "malformed Content-Length"},
        {"an empty list item", "Content-Length: 3,\r\n", "abc", false, "", "malformed Content-Length"},
        {"a good one, then a malformed one", "Content-Length: 3\r\nContent-Length: 3x\r\n", "abc", false, "",
         "malformed Content-Length"},
        {"two lengths, the first shorter", "Content-Length: 3\r\nContent-Length: 5\r\n", "abcde", false, "",
         "conflicting Content-Length"},
        {"two lengths, the first longer", "Content-Length: 5\r\nContent-Length: 3\r\n", "abcde", false, "",
         "conflicting Content-Length"},
        {"a list of two lengths", "Content-Length: 3, 4\r\n", "abcd", false, "", "conflicting Content-Length"},
        {"more digits than any answer", "Content-Length: " + huge + "\r\n", "abc", false, "",
         "shorter than its Content-Length"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no log, so the substring search sees only this answer's lines.
        remove("log.txt");
        RawServer s("HTTP/1.1 200 OK\r\n" + c.headers + "\r\n" + c.body);
        HTTPResponse *r = HTTPGet(s.url("/vorlaken_pc.csv").c_str());
        // EXPECT rather than ASSERT, so a wrong outcome still reaches the log check and the
        // release below.
        EXPECT_EQ(r != nullptr, c.response) << log();
        if (c.logged) {
            EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        }
        if (r && c.response) {
            EXPECT_EQ(std::string(r->pPayload ? (const char *)r->pPayload : "", r->iPayloadSize), c.payload);
            // With Content-Length 0, the three body bytes are ignored and the payload is null.
            EXPECT_EQ(r->pPayload == nullptr, c.payload.empty());
            if (r->pPayload) {
                EXPECT_EQ(r->pPayload[r->iPayloadSize], 0);
            }
        }
        // Runs for every case, whether r is null or not.
        destroyHTTPResponse(r);
    }
}

TEST_F(Http, LastModifiedNeedsItsExactNameAndADate)
{
    // expected is the Unix time of the header's GMT date; the second case pads a one-digit day
    // with a blank. Unlike Content-Length, a lower-case name is not recognized, and an unparsable
    // or empty date gives 0.
    const struct {
        const char *header;
        time_t expected;
    } cases[] = {
        {"Last-Modified: Tue, 15 Nov 1994 08:12:31 GMT", 784887151},
        {"Last-Modified: Sun,  6 Nov 1994 08:49:37 GMT", 784111777},
        {"last-modified: Tue, 15 Nov 1994 08:12:31 GMT", 0},
        {"Last-Modified: yesterday", 0},
        {"Last-Modified: ", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        RawServer s(std::string("HTTP/1.1 200 OK\r\n") + c.header + "\r\n\r\n");
        HTTPResponse *r = HTTPHead(s.url("/p.png").c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(httpGetLastModified(r), c.expected);
        destroyHTTPResponse(r);
    }
    // A null response also yields 0.
    EXPECT_EQ(httpGetLastModified(nullptr), 0);
}

// The English names of an HTTP date still parse under a German locale.
TEST_F(Http, LastModifiedUnderAGermanLocale)
{
    // on() reports whether the locale could be switched on. Without it the test would prove
    // nothing, so it is skipped instead.
    CommaLocale german;
    if (!german.on())
        GTEST_SKIP() << "no de_DE.UTF-8 locale here, and localedef could not build one";
    RawServer s("HTTP/1.1 200 OK\r\nLast-Modified: Thu, 15 Dec 1994 08:12:31 GMT\r\n\r\n");
    HTTPResponse *r = HTTPHead(s.url("/p.png").c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(httpGetLastModified(r), 787479151);
    destroyHTTPResponse(r);
}

TEST_F(Http, MalformedAnswerIsLoggedCutTo1023Bytes)
{
    // 5000 bytes with no status line. The whole log must equal the label, the first 1023 bytes and
    // a newline, so nothing else may be written.
    RawServer s(std::string(5000, 'x'));
    EXPECT_EQ(HTTPGet(s.url("/f").c_str()), nullptr);
    EXPECT_EQ(log(), "Malformed HTTP response:\n" + std::string(1023, 'x') + "\n");
}

TEST_F(Http, AnswerOverTheCapIsDropped)
{
    // Overrides the fixture's limits for this test only. The 19 header bytes plus 10000 body bytes
    // exceed the 4096-byte cap, and that number appears in the log.
    http_set_limits(HTTPLimits{400, 3000, 4096});
    RawServer s("HTTP/1.1 200 OK\r\n\r\n" + std::string(10000, 'z'));
    EXPECT_EQ(HTTPGet(s.url("/big").c_str()), nullptr);
    EXPECT_NE(log().find("larger than 4096 bytes"), std::string::npos);
}

TEST_F(Http, PeersThatHangUpOrKeepSilentGiveNoResponse)
{
    {
        // The peer hangs up without any request bytes being recorded, and no response comes back.
        RawServer s("", RawServer::HANG_UP);
        EXPECT_EQ(HTTPGet(s.url("/f").c_str()), nullptr);
        EXPECT_EQ(s.request(), "");
    }
    {
        RawServer s("", RawServer::SILENT);
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(HTTPGet(s.url("/f").c_str()), nullptr);
        // The bound sits well below the 3000 ms overall deadline, so the 400 ms receive limit must
        // be what ended the wait.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));  // the 400 ms receive limit
        // A silent peer is logged as a malformed response with empty text.
        EXPECT_NE(log().find("Malformed HTTP response:\n\n"), std::string::npos);
    }
    {
        // Each byte comes within the receive limit; the overall deadline ends it.
        http_set_limits(HTTPLimits{400, 600, 8u * 1024u * 1024u});
        // The log must quote the 600 ms deadline set just above.
        RawServer s("HTTP/1.1 200 OK\r\n\r\n" + std::string(200, 't'), RawServer::TRICKLE);
        EXPECT_EQ(HTTPGet(s.url("/f").c_str()), nullptr);
        EXPECT_NE(log().find("No complete response within 600 ms"), std::string::npos);
    }
}

TEST_F(Http, RefusedPortAndRefusedUrlsAreLogged)
{
    // The port stays bound, never listening, until the request is done: a port closed again
    // is free for any process's test server to take, and the request would go to it.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel choose a port; getsockname then reads the chosen one back for the
    // URL.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, (sockaddr *)&a, sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(fd, (sockaddr *)&a, &len);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/f";
    // The port is bound but not listening, so it refuses the connection.
    EXPECT_EQ(HTTPGet(url.c_str()), nullptr);
    close(fd);
    // URLs containing a blank or CR LF get their own log line and no connect failure.
    EXPECT_EQ(HTTPGet("http://127.0.0.1:1/a b"), nullptr);
    EXPECT_EQ(HTTPGet("http://127.0.0.1:1/a\r\nX: y"), nullptr);
    // This fails in SplitURL, as the split table shows, because nothing follows the host.
    EXPECT_EQ(HTTPGet("http://ads.example"), nullptr);
    // Comparing the whole log pins the order and shows each failure writes exactly one message.
    // Only the connect failure carries the ">>> HTTP:  " prefix and the blank line after it.
    EXPECT_EQ(log(), ">>> HTTP:  Failed to connect to service: 111\n\n"
                     "Refusing URL with blanks or control characters\n"
                     "Refusing URL with blanks or control characters\n"
                     "Could not split URL \"http://ads.example\"\n");
}

} // namespace
