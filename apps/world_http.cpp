/*
 * Sends one request to a world table through libcurl and returns its whole answer, or the reason
 * none came. The two small builders fill a request; the sender sets up the library, joins the base
 * address and the request's path, sets the options and runs the transfer to its end. While it
 * runs, libcurl calls back into the collecting functions, which share one struct for the body and
 * the retry time. Plain http gets a further callback that picks which addresses a socket may be
 * opened for. Nothing is kept from one request to the next.
 */
#include "apps/world_http.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

namespace kavelmir {

namespace {

// Larger answers are no answer of a world table.
constexpr std::size_t kLargestAnswer = std::size_t{4} << 20U;
constexpr long kConnectSeconds = 10;
// This limit covers the whole transfer, the time to connect included.
constexpr long kRequestSeconds = 30;

struct Collected {
    std::string body;
    std::string retryAfter;
};

// libcurl hands over the body in pieces and takes any count but the full one as a failed write.
// The size is tested before the append, so the body never grows past the limit; one of exactly 4
// MiB still passes.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* collected = static_cast<Collected*>(user);
    const std::size_t bytes = size * count;
    if (collected->body.size() + bytes > kLargestAnswer) {
        return 0;  // ends the transfer with an error
    }
    collected->body.append(data, bytes);
    return bytes;
}

// Called for each header line. Names are compared in lower case, because HTTP header names ignore
// case. "Retry-After: 30" with its line end leaves "30"; only digits are kept, so the text can go
// into a message as it is. All lines report their full length, or the transfer would stop.
std::size_t collectHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* collected = static_cast<Collected*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    constexpr std::string_view kRetryAfter = "retry-after:";
    if (line.size() > kRetryAfter.size() && line.size() < 64) {
        std::string name(line.substr(0, kRetryAfter.size()));
        for (char& c : name) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (name == kRetryAfter) {
            std::string value;
            for (const char c : line.substr(kRetryAfter.size())) {
                if (c >= '0' && c <= '9') {
                    value += c;
                }
            }
            collected->retryAfter = value;
        }
    }
    return bytes;
}

// For plain HTTP: a connection is made only to a loopback address, whatever
// the host's name resolved to, so the secret never leaves the machine.
curl_socket_t openLoopbackSocket(void* /*unused*/, curlsocktype purpose, curl_sockaddr* address) {
    bool loopback = false;
    if (purpose == CURLSOCKTYPE_IPCXN && address->family == AF_INET) {
        sockaddr_in in{};
        std::memcpy(&in, &address->addr, sizeof in);
        loopback = (ntohl(in.sin_addr.s_addr) >> 24U) == 127U;
    } else if (purpose == CURLSOCKTYPE_IPCXN && address->family == AF_INET6) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, &address->addr, sizeof in6);
        loopback = IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr);
    }
    // With no socket libcurl gives up the connection, and nothing has been sent yet.
    if (!loopback) {
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The library for the length of one request: its set-up is counted, so that
// nothing of it stays in the program between requests.
class CurlLibrary {
public:
    // Each successful set-up must be matched by one clean-up, hence the remembered result and the
    // deleted copies.
    CurlLibrary() : ready_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
    ~CurlLibrary() {
        if (ready_) {
            curl_global_cleanup();
        }
    }
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;
    [[nodiscard]] bool ready() const { return ready_; }

private:
    bool ready_;
};

}  // namespace

HttpRequest getRequest(std::string path, std::string_view accept) {
    HttpRequest request;
    request.path = std::move(path);
    // Only a view is stored, so the text behind `accept` must outlive the request; a literal does.
    request.accept = accept;
    return request;
}

HttpRequest postRequest(std::string path, std::string body, std::string_view contentType,
                        std::optional<std::string> secret) {
    HttpRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.body = std::move(body);
    request.contentType = contentType;
    request.secret = std::move(secret);
    return request;
}

HttpAnswer sendRequest(const WorldAddress& address, const HttpRequest& request) {
    HttpAnswer answer;
    const CurlLibrary library;
    // Declared after the library, so the handle is cleaned up first and the library's clean-up
    // comes last.
    const std::unique_ptr<CURL, CurlDeleter> handle(library.ready() ? curl_easy_init() : nullptr);
    if (!handle) {
        answer.failure = "the network library could not start";
        return answer;
    }
    CURL* curl = handle.get();
    const std::string url = address.base + request.path;
    const char* protocol = address.loopback && url.starts_with("http:") ? "http" : "https";
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    const auto addHeader = [&](const std::string& header) {
        curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
        // The grown list contains the old nodes, so the old pointer is released before the reset;
        // otherwise the reset would free nodes still in use. A failed append leaves the old list
        // owned as before.
        if (grown != nullptr) {
            (void)headers.release();
            headers.reset(grown);
        }
    };
    addHeader("Accept: " + std::string(request.accept));
    if (request.secret) {
        addHeader("Authorization: Bearer " + *request.secret);
    }
    if (request.body) {
        addHeader("Content-Type: " + std::string(request.contentType));
    }
    addHeader("Expect:");  // the whole body at once, without waiting for a go-ahead
    // Zeroed, so that an empty first byte after a failure means libcurl wrote no text and the
    // general one is used. This buffer, the collected answer, the header list and the request's
    // body are used by pointer and must live until the transfer ends.
    std::array<char, CURL_ERROR_SIZE> error{};
    Collected collected;
    (void)curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    (void)curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocol);
    (void)curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    (void)curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    (void)curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    (void)curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    (void)curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    (void)curl_easy_setopt(curl, CURLOPT_TIMEOUT, kRequestSeconds);
    (void)curl_easy_setopt(curl, CURLOPT_USERAGENT, "kavelmir");
    (void)curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error.data());
    (void)curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    (void)curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
    (void)curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    (void)curl_easy_setopt(curl, CURLOPT_HEADERDATA, &collected);
    (void)curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (std::string_view(protocol) == "http") {
        // No proxy from the environment either: the request stays on the machine.
        (void)curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        (void)curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openLoopbackSocket);
    }
    // The body decides, not the method: a request with one is sent as POST. Its size is given
    // apart, so a zero byte does not end it. A POST without a body gets size 0, or libcurl would
    // look for data to read elsewhere.
    if (request.body) {
        (void)curl_easy_setopt(curl, CURLOPT_POST, 1L);
        (void)curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
        (void)curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    } else if (request.method == "POST") {
        (void)curl_easy_setopt(curl, CURLOPT_POST, 1L);
        (void)curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
    }
    const CURLcode result = curl_easy_perform(curl);
    // Only a failed transfer ends here, with status 0. An answer such as 404 or a redirect counts
    // as a success for libcurl, so callers must look at both `failure` and `status`.
    if (result != CURLE_OK) {
        answer.failure = error[0] != '\0' ? std::string(error.data()) : std::string(curl_easy_strerror(result));
        return answer;
    }
    (void)curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(collected.body);
    answer.retryAfter = std::move(collected.retryAfter);
    return answer;
}

}  // namespace kavelmir
