// A small HTTP listener on 127.0.0.1 for tests: accepts connections on a thread of its own, reads one
// request from each (headers and a Content-Length body), answers 200 and keeps what it read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelk_test {

struct HttpRequest {
    std::string method;
    std::string path;
    std::vector<std::string> headers;  // "Name: value" lines as sent
    std::string body;
};

class HttpListener {
public:
    HttpListener();  // binds an ephemeral port and starts accepting
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string address() const;
    // The requests received so far.
    std::vector<HttpRequest> requests();
    // Waits until at least count requests have arrived or the timeout passes; true when they have.
    bool wait_for(size_t count, int timeout_ms);

private:
    void run();
    void serve(int connection);

    int socket_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<HttpRequest> requests_;
};

// A loopback address on which nothing listens (a port bound and closed again).
std::string unused_loopback_address();

}  // namespace zelk_test
