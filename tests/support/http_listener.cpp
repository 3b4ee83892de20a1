/*
 * One thread polls the listening socket, serves connections one after another, and stores each
 * request under the lock before waking the waiters. Tests call wait_for until enough requests are
 * in and then take a copy through requests. The stop flag ends the loop, and the destructor joins
 * the thread before it closes the socket.
 */
#include "tests/support/http_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace zelk_test {
namespace {

// Port 0 lets the system pick a free port, which getsockname then reads back. On failure the
// result is -1 and *port is left as it was. The socket is bound but not yet listening.
int bind_loopback(int* port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(s);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return s;
}

}  // namespace

HttpListener::HttpListener() {
    socket_ = bind_loopback(&port_);
    // If binding or listening fails, no thread starts; the destructor checks for both cases.
    if (socket_ >= 0 && ::listen(socket_, 16) == 0) thread_ = std::thread([this] { run(); });
}

HttpListener::~HttpListener() {
    stop_ = true;
    // The thread uses socket_ until it ends, so the join comes before the close. stop_ is read
    // only between connections, so a request in progress is finished first.
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) ::close(socket_);
}

std::string HttpListener::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<HttpRequest> HttpListener::requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

bool HttpListener::wait_for(size_t count, int timeout_ms) {
    std::unique_lock<std::mutex> guard(lock_);
    return arrived_.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                             [&] { return requests_.size() >= count; });
}

void HttpListener::run() {
    while (!stop_) {
        pollfd p{socket_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int c = ::accept(socket_, nullptr, nullptr);
        if (c >= 0) serve(c);
    }
}

void HttpListener::serve(int c) {
    std::string data;
    char buffer[4096];
    size_t header_end = std::string::npos;
    size_t content_length = 0;
    // One deadline covers the whole request, so a stalled client holds the thread for about five
    // seconds at most. Whatever arrived by then is still answered and stored.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (header_end != std::string::npos && data.size() >= header_end + 4 + content_length) break;
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
        if (header_end == std::string::npos) {
            // Searches all the data again after each read, as the blank line may be split between
            // two reads.
            header_end = data.find("\r\n\r\n");
            if (header_end != std::string::npos) {
                size_t pos = 0;
                std::string head = data.substr(0, header_end);
                while ((pos = head.find("\r\n", pos)) != std::string::npos) {
                    pos += 2;
                    // Each test starts just after a line break, which skips the request line.
                    // Header names compare without regard to case, and 15 is the length of the
                    // name with its colon.
                    if (strncasecmp(head.c_str() + pos, "Content-Length:", 15) == 0)
                        content_length = std::strtoul(head.c_str() + pos + 15, nullptr, 10);
                }
            }
        }
    }
    // Without a complete header the request stays empty, yet it still counts towards wait_for.
    HttpRequest request;
    if (header_end != std::string::npos) {
        std::string head = data.substr(0, header_end);
        size_t line_end = head.find("\r\n");
        std::string first = head.substr(0, line_end);
        size_t sp1 = first.find(' ');
        size_t sp2 = first.find(' ', sp1 + 1);
        request.method = first.substr(0, sp1);
        // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the path is the 7 - 4 - 1 = 2
        // characters "/a".
        request.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t pos = line_end;
        while (pos != std::string::npos && pos < head.size()) {
            size_t start = pos + 2;
            size_t next = head.find("\r\n", start);
            request.headers.push_back(head.substr(start, next == std::string::npos ? std::string::npos : next - start));
            pos = next;
        }
        request.body = data.substr(header_end + 4, content_length);
    }
    const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    ::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
    ::close(c);
    // The reply goes out before the request is stored, so a client may have its answer while
    // requests() does not show it yet; wait_for closes that gap.
    std::lock_guard<std::mutex> guard(lock_);
    requests_.push_back(std::move(request));
    arrived_.notify_all();
}

std::string unused_loopback_address() {
    int port = 0;
    int s = bind_loopback(&port);
    if (s >= 0) ::close(s);
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace zelk_test
