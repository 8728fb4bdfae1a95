/*
 * Runs a real TCP server inside the test process, so a client under test talks to actual sockets.
 * The constructor binds a port and starts one thread; there serve() waits for a connection or for
 * the stop pipe, and answer() reads a request, records it, calls the handler and writes the reply.
 * That thread shares requests_ with callers of requests(), under mutex_. The handler runs on the
 * server's thread, so whatever it refers to must outlive the server.
 */
#include "stand_in_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace kavelmir {

namespace {

// Port 0 lets the kernel pick a free port, and getsockname reads back which one it was. The caller
// owns the returned descriptor.
int boundSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the stand-in server cannot bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// send may take only part of the text, so the loop goes on from what was accepted. MSG_NOSIGNAL
// turns a client that hung up into an error return instead of a SIGPIPE that would end the test
// process.
void sendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

std::string_view reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 503: return "Service Unavailable";
    default: return "Whatever";
    }
}

}  // namespace

StandInServer::StandInServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = boundSocket(port_);
    if (::listen(listener_, 16) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("the stand-in server cannot listen");
    }
    // Started last, because serve() uses the listener and the pipe at once.
    thread_ = std::thread([this] { serve(); });
}

StandInServer::~StandInServer() {
    (void)::write(stopPipe_[1], "x", 1);
    // The byte written above wakes poll. The join must come before the descriptors close, as
    // serve() uses them until it returns.
    thread_.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::vector<StandInRequest> StandInServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void StandInServer::serve() {
    for (;;) {
        std::array<pollfd, 2> waits{{{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}}};
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            continue;
        }
        if ((waits[1].revents & POLLIN) != 0) {
            return;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            answer(connection);
            ::close(connection);
        }
    }
}

void StandInServer::answer(int connection) {
    std::string received;
    std::array<char, 4096> buffer{};
    std::size_t headerEnd = std::string::npos;
    std::size_t bodyLength = 0;
    StandInRequest request;
    for (;;) {
        // The 4 counts the two line ends that close the head: with a head of 60 bytes and a
        // Content-Length of 12 the request is whole at 76. Without that header the length stays 0.
        if (headerEnd != std::string::npos && received.size() >= headerEnd + 4 + bodyLength) {
            break;
        }
        const ssize_t n = ::recv(connection, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            return;
        }
        received.append(buffer.data(), static_cast<std::size_t>(n));
        // Searches all that has arrived, so an end of head split between two reads is still found.
        if (headerEnd == std::string::npos && (headerEnd = received.find("\r\n\r\n")) != std::string::npos) {
            const std::string head = received.substr(0, headerEnd);
            std::size_t lineEnd = head.find("\r\n");
            const std::string requestLine = head.substr(0, lineEnd);
            const std::size_t space = requestLine.find(' ');
            request.method = requestLine.substr(0, space);
            // For "GET /v1/runs/1 HTTP/1.1" the spaces are at 3 and 14, so the target is the 10
            // characters from 4.
            request.target = requestLine.substr(space + 1, requestLine.rfind(' ') - space - 1);
            while (lineEnd != std::string::npos) {
                const std::size_t next = head.find("\r\n", lineEnd + 2);
                const std::string line =
                    head.substr(lineEnd + 2, next == std::string::npos ? next : next - lineEnd - 2);
                const std::size_t colon = line.find(':');
                const std::string name = lowered(line.substr(0, colon));
                const std::string value =
                    colon == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', colon + 1));
                if (name == "content-length") {
                    bodyLength = static_cast<std::size_t>(std::strtoul(value.c_str(), nullptr, 10));
                } else if (name == "authorization") {
                    request.authorization = value;
                } else if (name == "content-type") {
                    request.contentType = value;
                }
                lineEnd = next;
            }
        }
    }
    request.body = received.substr(headerEnd + 4, bodyLength);
    {
        // Recorded before the handler runs, so a client that has its reply finds its request in
        // requests(), and a dropped request is there too.
        const std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const StandInReply reply = handler_(request);
    if (reply.drop) {
        return;
    }
    sendAll(connection, "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(reasonPhrase(reply.status)) +
                            "\r\nContent-Type: " + reply.contentType +
                            "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n" +
                            reply.extraHeaders + "\r\n" + reply.body);
}

int closedPort() {
    int port = 0;
    const int fd = boundSocket(port);
    ::close(fd);  // bound, never listened on, and now free: nothing answers there
    return port;
}

}  // namespace kavelmir
