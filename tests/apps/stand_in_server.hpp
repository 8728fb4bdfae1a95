#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the world table's client: it
// answers each request with what the test's handler says, one connection at
// a time, and keeps every request it was sent. A handler may also drop the
// connection without an answer, as a network that fails would.

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kavelmir {

struct StandInRequest {
    std::string method;
    std::string target;  // "/v1/daily/today?edition=kavelmir"
    std::string authorization;
    std::string contentType;
    std::string body;
};

struct StandInReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::string extraHeaders;  // whole lines, each ending in "\r\n"
    bool drop = false;         // close the connection without a word
};

[[nodiscard]] inline StandInReply reply(int status, std::string body, std::string contentType = "application/json") {
    StandInReply made;
    made.status = status;
    made.body = std::move(body);
    made.contentType = std::move(contentType);
    return made;
}

[[nodiscard]] inline StandInReply dropped() {
    StandInReply made;
    made.drop = true;
    return made;
}

class StandInServer {
public:
    using Handler = std::function<StandInReply(const StandInRequest&)>;
    explicit StandInServer(Handler handler);
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    [[nodiscard]] std::vector<StandInRequest> requests() const;

private:
    void serve();
    void answer(int connection);

    Handler handler_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<StandInRequest> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
[[nodiscard]] int closedPort();

}  // namespace kavelmir
