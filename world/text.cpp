/*
 * Guards the borders where outside text enters or is shown: names are checked, JSON is escaped for
 * pages, and log text is reduced to printable ASCII.
 */
#include "world/text.hpp"

#include <nlohmann/json.hpp>

namespace kavelmir::world {

// Bytes above 126 fail whether char is signed or not, so the size in bytes is also the number of
// characters.
bool isPlayerName(std::string_view name) {
    if (name.empty() || name.size() > 30 || name.front() == ' ' || name.back() == ' ') {
        return false;
    }
    for (const char c : name) {
        if (c < ' ' || c > '~') {
            return false;
        }
    }
    return true;
}

std::string jsonText(const nlohmann::json& value) {
    // Invalid UTF-8 is replaced instead of making dump throw.
    const std::string plain = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(plain.size());
    // JSON uses these three characters only inside strings, so escaping them leaves the parsed
    // value unchanged.
    for (const char c : plain) {
        switch (c) {
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        case '&': out += "\\u0026"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string errorJson(std::string_view reason) { return jsonText(nlohmann::json{{"error", std::string(reason)}}); }

std::string loggedText(std::string_view text, std::size_t longest) {
    std::string shown;
    if (text.size() <= longest) {
        shown = text;
    } else {
        // With 120, half is 58 and the result 119 characters; `longest` must be at least 3, as the
        // subtraction is unsigned.
        const std::size_t half = (longest - 3) / 2;
        shown = std::string(text.substr(0, half)) + "..." + std::string(text.substr(text.size() - half));
    }
    for (char& c : shown) {
        if (c < ' ' || c > '~') {
            c = '?';
        }
    }
    return shown;
}

}  // namespace kavelmir::world
