/*
 * Serves HTTP/1.1 over Boost.Beast, with two sets of threads: network threads read and write, API
 * threads run the handler. An accepted connection is counted in Connections and becomes a Session,
 * which loops through header, body, handler and answer until an error or the end of keep-alive.
 * Each pending step holds a shared pointer to its Session, so the Session lives while a step is
 * outstanding and gives back its place when destroyed. A Session's handlers run on its own strand,
 * and its fields therefore need no lock; Connections has a mutex.
 */
#include "world/server.hpp"

#include <sys/resource.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace kavelmir::world {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// The open connections, in all and per address.
class Connections {
public:
    // The exempt address, the trusted proxy, escapes only the limit per address, because many
    // clients arrive through it; the limit in all still holds for it.
    Connections(std::size_t perAddress, std::size_t all, std::optional<std::string> exempt)
        : perAddress_(perAddress), all_(all), exempt_(std::move(exempt)) {}

    bool enter(const std::string& address) {
        const std::lock_guard lock{mutex_};
        std::size_t& mine = open_[address];
        if (total_ >= all_ || (mine >= perAddress_ && address != exempt_)) {
            // The lookup above creates an entry of 0 for a new address. It is removed on refusal,
            // or refused addresses would pile up in the map.
            if (mine == 0) {
                open_.erase(address);
            }
            return false;
        }
        ++mine;
        ++total_;
        return true;
    }

    // Must be called exactly once for each enter that returned true; the Session destructor does
    // so. An entry that falls to 0 is erased, which keeps the map to addresses with open
    // connections.
    void leave(const std::string& address) {
        const std::lock_guard lock{mutex_};
        const auto place = open_.find(address);
        if (place != open_.end() && --place->second == 0) {
            open_.erase(place);
        }
        --total_;
    }

private:
    std::size_t perAddress_;
    std::size_t all_;
    std::optional<std::string> exempt_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> open_;
    std::size_t total_ = 0;
};

// What all sessions use in common. It holds references, so the API, the options and the thread
// pool must outlive it, and it must outlive every Session.
struct Shared {
    Api& api;
    const ServerOptions& options;
    Connections connections;
    asio::thread_pool& apiThreads;
};

// The address a request counts against: the peer's, or the last one a
// trusted proxy put into X-Forwarded-For.
std::string clientAddress(const std::string& peer, const ServerOptions& options, std::string_view forwarded) {
    // The header is heeded only when the connection itself comes from the trusted proxy; any other
    // peer could write what it likes there.
    if (!options.trustedProxy || peer != *options.trustedProxy || forwarded.empty()) {
        return peer;
    }
    // Proxies append to the list, so in "a, b" the last entry, b, is the one the trusted proxy
    // added; what stands before it came from the client's side. Without a comma the whole text is
    // the entry.
    std::string_view last =
        forwarded.substr(forwarded.rfind(',') == std::string_view::npos ? 0 : forwarded.rfind(',') + 1);
    while (!last.empty() && last.front() == ' ') {
        last.remove_prefix(1);
    }
    while (!last.empty() && last.back() == ' ') {
        last.remove_suffix(1);
    }
    boost::system::error_code fault;
    // Parsing also brings different spellings of one IPv6 address to the same text, so that they
    // count as one client. Text that is no address falls back to the peer.
    const asio::ip::address address = asio::ip::make_address(std::string(last), fault);
    return fault ? peer : address.to_string();
}

class Session : public std::enable_shared_from_this<Session> {
public:
    // Built only after Connections::enter accepted the peer, since the destructor calls leave for
    // it.
    Session(tcp::socket socket, Shared& shared, std::string peer)
        : stream_(std::move(socket)), shared_(shared), peer_(std::move(peer)) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() { shared_.connections.leave(peer_); }

    void start() { readHeader(); }

private:
    const ServerLimits& limits() const { return shared_.options.limits; }

    // Begins one request. A parser serves a single message, so each round makes a new one and must
    // set the limits on it again.
    void readHeader() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits().headerBytes));
        parser_->body_limit(limits().bodyBytes);
        started_ = Clock::now();
        // On a new connection the header deadline applies; on a kept one the idle limit covers
        // both the wait for the next request and its header.
        stream_.expires_after(first_ ? limits().headerDeadline : limits().idle);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code fault, std::size_t) { self->onHeader(fault); });
    }

    void onHeader(beast::error_code fault) {
        if (fault) {
            refuse(fault);
            return;
        }
        // What the header used up is taken off the request's time: after 4 of 30 seconds, 26 are
        // left for the body.
        const auto left = limits().requestDeadline - (Clock::now() - started_);
        stream_.expires_after(std::chrono::duration_cast<std::chrono::milliseconds>(left));
        const auto& header = parser_->get();
        const auto expect = header.find(http::field::expect);
        // A client that sends this waits for a go-ahead before sending its body. The body is read
        // only once the interim answer is written; when the parser is already done there is no
        // body to invite.
        if (expect != header.end() && beast::iequals(expect->value(), "100-continue") && !parser_->is_done()) {
            static constexpr std::string_view goOn = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(stream_, asio::buffer(goOn.data(), goOn.size()),
                              [self = shared_from_this()](beast::error_code written, std::size_t) {
                                  if (written) {
                                      self->close();
                                      return;
                                  }
                                  self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code fault, std::size_t) { self->onRequest(fault); });
    }

    void onRequest(beast::error_code fault) {
        if (fault) {
            refuse(fault);
            return;
        }
        auto message = parser_->release();
        Request request;
        // The fields are copied into strings because the request goes to another thread, while the
        // parsed message ends with this function.
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        request.body = std::move(message.body());
        request.authorization = std::string(message[http::field::authorization]);
        request.accept = std::string(message[http::field::accept]);
        request.client = clientAddress(peer_, shared_.options, message["X-Forwarded-For"]);
        keepAlive_ = message.keep_alive();
        version_ = message.version();
        head_ = message.method() == http::verb::head;
        // The API waits for the database on its own threads; the answer is
        // written back on this connection's.
        asio::post(shared_.apiThreads, [self = shared_from_this(), request = std::move(request)] {
            // Runs on an API thread, so it touches only the API and its own request. The stream
            // belongs to the strand, which is why the answer is posted back instead of being
            // written here.
            Response response = self->shared_.api.handle(request);
            asio::post(self->stream_.get_executor(),
                       [self, response = std::move(response)]() mutable { self->write(std::move(response)); });
        });
    }

    // Sends the answer with a time limit of its own, then closes the connection or reads the next
    // request from it.
    void write(Response response) {
        auto message =
            std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status), version_);
        message->set(http::field::server, "kavelmir-world");
        message->set(http::field::content_type, response.contentType);
        message->set("X-Content-Type-Options", "nosniff");
        bool cached = false;
        for (auto& [name, value] : response.headers) {
            message->set(name, value);
            cached = cached || name == "Cache-Control";
        }
        // Answers are not to be cached unless the API set Cache-Control itself, spelled exactly
        // so.
        if (!cached) {
            message->set(http::field::cache_control, "no-store");
        }
        message->keep_alive(keepAlive_);
        // The length is taken before the body is moved away. An answer to HEAD thus states the
        // length that GET would have, without sending the body.
        message->content_length(response.body.size());
        if (!head_) {
            message->body() = std::move(response.body);
        }
        stream_.expires_after(limits().requestDeadline);
        // The handler holds the message too, because async_write only refers to it and returns
        // before it is sent.
        http::async_write(stream_, *message,
                          [self = shared_from_this(), message](beast::error_code fault, std::size_t) {
                              if (fault || !self->keepAlive_) {
                                  self->close();
                                  return;
                              }
                              self->first_ = false;
                              self->readHeader();
                          });
    }

    // A request that could not be read: answered when it was refused for
    // what it held, dropped when the client went away or was too slow.
    void refuse(beast::error_code fault) {
        int status = 400;
        std::string reason = "the request is not HTTP/1.1 as this service takes it";
        if (fault == http::error::end_of_stream || fault == beast::error::timeout || fault == asio::error::eof ||
            fault == asio::error::connection_reset || fault == asio::error::operation_aborted) {
            close();
            return;
        }
        if (fault == http::error::body_limit) {
            status = 413;
            reason = "the body is larger than this service takes";
        } else if (fault == http::error::header_limit) {
            status = 431;
            reason = "the header is larger than this service takes";
        }
        // After a failed read the start of the next request is unknown, so the connection cannot
        // be kept. The version and HEAD flag may still be those of the previous request and are
        // reset.
        keepAlive_ = false;
        version_ = 11;
        head_ = false;
        // The reason is put into the JSON unescaped, so the texts above must hold no quotes or
        // backslashes.
        write(Response{status, "application/json; charset=utf-8", "{\"error\":\"" + reason + "\"}", {}});
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    // Kept between requests, since a read can already take in the start of the next one.
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Shared& shared_;
    std::string peer_;
    Clock::time_point started_;
    bool first_ = true;
    bool keepAlive_ = false;
    bool head_ = false;
    unsigned version_ = 11;
};

// Accepts one connection and then calls itself again from the handler, until closing the acceptor
// aborts the wait. Each socket gets a strand of its own, so one session's handlers never overlap
// even with several network threads.
void accept(tcp::acceptor& acceptor, Shared& shared) {
    acceptor.async_accept(asio::make_strand(acceptor.get_executor()),
                          [&acceptor, &shared](beast::error_code fault, tcp::socket socket) {
                              if (fault == asio::error::operation_aborted) {
                                  return;
                              }
                              if (!fault) {
                                  beast::error_code unknown;
                                  const auto peer = socket.remote_endpoint(unknown);
                                  std::string address = unknown ? std::string() : peer.address().to_string();
                                  // When the client is already gone or a limit is reached, no
                                  // Session is made and the socket closes as it goes out of scope,
                                  // without an answer.
                                  if (!unknown && shared.connections.enter(address)) {
                                      std::make_shared<Session>(std::move(socket), shared, std::move(address))->start();
                                  }
                              }
                              // Out of descriptors or memory: the next accept
                              // is tried all the same, the connection lost.
                              accept(acceptor, shared);
                          });
}

}  // namespace

// Raises the soft limit to the hard one, which needs no privilege. The limit is read again
// afterwards, so the result is what is in force even if raising it failed; 0 means it could not be
// read.
std::size_t raiseOpenFilesLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

// Blocks until SIGINT or SIGTERM and then returns 0; a listening address that does not parse gives
// 2, and a failure to listen gives 1.
int serve(Api& api, const ServerOptions& options) {
    // In this order, so that the sessions the network still holds at the
    // end go before what they count themselves in.
    asio::thread_pool apiThreads{static_cast<std::size_t>(options.apiThreads)};
    Shared shared{api, options,
                  Connections(options.limits.connectionsPerAddress, options.limits.connections, options.trustedProxy),
                  apiThreads};
    asio::io_context network{options.networkThreads};

    boost::system::error_code fault;
    const asio::ip::address address = asio::ip::make_address(options.listen, fault);
    if (fault) {
        std::fprintf(stderr, "kavelmir-world: not an address to listen on: %s\n", options.listen.c_str());
        return 2;
    }
    tcp::acceptor acceptor{network};
    const tcp::endpoint endpoint{address, options.port};
    acceptor.open(endpoint.protocol(), fault);
    if (!fault) {
        acceptor.set_option(asio::socket_base::reuse_address(true), fault);
        acceptor.bind(endpoint, fault);
    }
    if (!fault) {
        acceptor.listen(asio::socket_base::max_listen_connections, fault);
    }
    if (fault) {
        std::fprintf(stderr, "kavelmir-world: cannot listen on %s port %u: %s\n", options.listen.c_str(), options.port,
                     fault.message().c_str());
        return 1;
    }
    // Asked of the socket because port 0 in the options leaves the choice to the system. An IPv6
    // address needs brackets in a URL to set it apart from the port.
    const tcp::endpoint bound = acceptor.local_endpoint();
    const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    std::cout << "kavelmir-world: listening on http://" << host << ":" << bound.port() << "/" << std::endl;

    asio::signal_set signals{network, SIGINT, SIGTERM};
    signals.async_wait([&](beast::error_code, int) {
        acceptor.close();
        // Makes every run() return without waiting for open connections; answers not yet written
        // are dropped.
        network.stop();
    });
    accept(acceptor, shared);

    std::vector<std::thread> threads;
    // Starts at 1 because this thread runs the network as well: 2 network threads mean one extra.
    for (int i = 1; i < options.networkThreads; ++i) {
        threads.emplace_back([&network] { network.run(); });
    }
    network.run();
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Handlers still running post their answers to the network, so they must finish before it is
    // destroyed.
    apiThreads.join();
    return 0;
}

}  // namespace kavelmir::world
