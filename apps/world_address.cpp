/*
 * Turns the address typed for a world table into a checked one, or into a line that says what is
 * wrong with it. The parser cuts the text into scheme, path, host and port, and the small
 * character tests in the unnamed namespace decide what each piece may hold. The first check that
 * fails sets the error and returns at once, so the base and the key name are filled only after the
 * checks have passed. The loopback test decides whether plain http is allowed and can also be
 * called alone.
 */
#include "apps/world_address.hpp"

#include <cstddef>
#include <optional>

namespace kavelmir {

namespace {

constexpr std::string_view kUseHttps = "use https://HOST[:PORT][/PATH], or http:// to this machine only";

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCase(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += lowered(c);
    }
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isDigit(c) || (lowered(c) >= 'a' && lowered(c) <= 'z'); }

// A number of 1 to 5 digits no larger than `most`.
std::optional<unsigned> number(std::string_view text, unsigned most) {
    // Five digits at most keep the value at 99999 or below, so it cannot overflow before it is
    // compared with `most`. Empty text is refused too, which catches the missing port in "host:"
    // and the missing part in "127..0.1".
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= most ? std::optional<unsigned>(value) : std::nullopt;
}

bool isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') {
        return false;
    }
    for (const char c : host) {
        if (!isLetterOrDigit(c) && c != '.' && c != '-') {
            return false;
        }
    }
    return true;
}

bool isIpv6Literal(std::string_view host) {
    // Four characters are the least, as in "[::]". The brackets stay part of the host; only the
    // character set between them is tested, not the grouping.
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') {
        return false;
    }
    for (const char c : host.substr(1, host.size() - 2)) {
        if (!isDigit(c) && !(lowered(c) >= 'a' && lowered(c) <= 'f') && c != ':' && c != '.') {
            return false;
        }
    }
    return true;
}

bool isPathCharacter(char c) { return isLetterOrDigit(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~'; }

}  // namespace

bool isLoopbackHost(std::string_view host) {
    const std::string lower = lowerCase(host);
    if (lower == "localhost" || lower == "[::1]" || lower == "[0:0:0:0:0:0:0:1]") {
        return true;
    }
    // 127.0.0.0/8 written as four decimal numbers.
    std::string_view rest = lower;
    // The last piece is all that remains, so in "127.0.0.1.5" it is "1.5" and fails as a number.
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = rest.find('.');
        const std::string_view piece = part == 3 ? rest : rest.substr(0, dot);
        if ((part < 3 && dot == std::string_view::npos) || piece.size() > 3) {
            return false;
        }
        const std::optional<unsigned> value = number(piece, 255);
        if (!value || (part == 0 && *value != 127)) {
            return false;
        }
        rest = part == 3 ? std::string_view{} : rest.substr(dot + 1);
    }
    return true;
}

WorldAddress parseWorldAddress(std::string_view url) {
    WorldAddress address;
    const std::size_t schemeEnd = url.find("://");
    const std::string scheme = lowerCase(url.substr(0, schemeEnd));
    if (schemeEnd == std::string_view::npos || (scheme != "https" && scheme != "http")) {
        address.error = std::string(kUseHttps);
        return address;
    }
    const std::string_view rest = url.substr(schemeEnd + 3);
    const std::size_t authorityEnd = rest.find('/');
    const std::string_view authority = rest.substr(0, authorityEnd);
    const std::string_view path =
        authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    for (const char c : path) {
        if (!isPathCharacter(c)) {
            address.error = "the address may have a plain path, but no query, fragment or escapes";
            return address;
        }
    }
    if (authority.find('@') != std::string_view::npos) {
        address.error = "the address may hold no user or password";
        return address;
    }
    // The port follows the last colon outside the brackets of an IPv6 host.
    const std::size_t bracketEnd = authority.find(']');
    // Starting at the closing bracket skips the colons inside: "[::1]:8080" gives the host "[::1]"
    // and the port text "8080". Without brackets the first colon counts, so "a:1:2" fails on the
    // port text "1:2".
    const std::size_t colon = authority.find(':', bracketEnd == std::string_view::npos ? 0 : bracketEnd);
    const std::string_view host = authority.substr(0, colon);
    std::optional<unsigned> port = scheme == "https" ? 443U : 80U;
    if (colon != std::string_view::npos) {
        port = number(authority.substr(colon + 1), 65535);
        if (!port || *port == 0) {
            address.error = "the port must be a number from 1 to 65535";
            return address;
        }
    }
    if (!isHostName(host) && !isIpv6Literal(host)) {
        address.error = std::string(kUseHttps);
        return address;
    }
    address.loopback = isLoopbackHost(host);
    if (scheme == "http" && !address.loopback) {
        address.error =
            "plain http:// only to this machine (127.0.0.1, [::1], localhost): the player's secret "
            "would travel in the clear";
        return address;
    }
    // The slashes at the end go, since request paths begin with their own: "/world//" becomes
    // "/world", and "/" becomes nothing.
    std::string trimmedPath(path);
    while (!trimmedPath.empty() && trimmedPath.back() == '/') {
        trimmedPath.pop_back();
    }
    address.base = scheme + "://" + lowerCase(authority) + trimmedPath;
    address.keyName = lowerCase(host) + "-" + std::to_string(*port) + trimmedPath;
    for (char& c : address.keyName) {
        c = isLetterOrDigit(c) || c == '.' || c == '-' ? c : '_';
    }
    return address;
}

}  // namespace kavelmir
