// A one-connection TCP server on 127.0.0.1 for the HTTP client's tests: it records the
// request and answers with canned bytes, or hangs up, or keeps silent; or sends its bytes
// and then stalls with the connection open, or breaks the connection off with a reset.
// Given more connections, it serves each in turn the same way (a HEAD, then its GET).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

class RawServer {
public:
    enum Mode { ANSWER, HANG_UP, SILENT, TRICKLE, STALL, BREAK };

    explicit RawServer(std::string answer, Mode mode = ANSWER, int connections = 1)
        : answer_(std::move(answer)), mode_(mode), connections_(connections)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(fd_, (sockaddr *)&a, sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, (sockaddr *)&a, &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 4);
        thread_ = std::thread([this] {
            for (int i = 0; i < connections_ && !stop_; i++)
                serve();
            served_ = true;
        });
    }
    ~RawServer()
    {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    int port() const { return port_; }
    std::string url(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The requests as received, one after the other; valid after the client calls returned.
    std::string request()
    {
        for (int i = 0; i < 200 && !served_; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return request_;
    }

private:
    void serve()
    {
        pollfd p{fd_, POLLIN, 0};
        while (!stop_ && poll(&p, 1, 20) == 0) {
        }
        if (stop_)
            return;
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0)
            return;
        if (mode_ == HANG_UP) {
            close(c);
            return;
        }
        read_request(c);
        if (mode_ == TRICKLE) {
            for (size_t i = 0; i < answer_.size() && !stop_; i++) {
                send_all(c, answer_.substr(i, 1));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        } else if (mode_ != SILENT) {
            send_all(c, answer_);
        }
        if (mode_ == BREAK) {
            linger reset{1, 0};  // the close below sends a reset, not an orderly end
            setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        if (mode_ == SILENT || mode_ == STALL) {
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close(c);
    }
    void read_request(int c)
    {
        char buf[1024];
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        const size_t start = request_.size();
        while (request_.find("\r\n\r\n", start) == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            request_.append(buf, (size_t)n);
        }
    }
    static void send_all(int c, const std::string &s)
    {
        size_t off = 0;
        while (off < s.size()) {
            ssize_t n = send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            off += (size_t)n;
        }
    }

    std::string answer_;
    Mode mode_;
    int connections_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> served_{false};
    std::string request_;
};

inline std::string read_whole_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
