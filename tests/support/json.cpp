/*
 * Turns JSON text into a tree of JsonValue by recursive descent, and looks up members in that
 * tree. readJsonFile loads a file's bytes and hands them to parseJson, which lets a Reader walk
 * the text once from front to back. The Reader's methods share one position, at_: each takes up
 * where the last one stopped and moves it past what it consumed. Bad input ends the walk with an
 * exception from fail, so a caller gets a whole tree or none.
 */
#include "support/json.hpp"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kavelmir {

namespace {

// Holds a view, not a copy: the text must stay alive while the Reader is in use. The values it
// returns own their strings.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    JsonValue document() {
        // The local variable hides the method of the same name, hence this->. Only blanks may
        // follow the value: "1 2" stops at offset 2.
        JsonValue value = this->value();
        skipBlanks();
        if (at_ != text_.size()) {
            fail("text after the value");
        }
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at_));
    }

    // Reaching the end is no error here, so document can use it for trailing blanks; peek does the
    // failing.
    void skipBlanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // Looks without consuming. Blanks are skipped first, so it belongs between tokens; inside a
    // string, text_ is read directly to keep its spaces.
    char peek() {
        skipBlanks();
        if (at_ >= text_.size()) {
            fail("unexpected end");
        }
        return text_[at_];
    }

    void expect(char ch) {
        if (peek() != ch) {
            fail(std::string("expected '") + ch + "'");
        }
        ++at_;
    }

    // Moves at_ only on a match, so value can try one word after another from the same place.
    // substr shortens itself near the end, so a cut-off word such as "tru" simply does not match.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) == word) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    JsonValue value() {
        JsonValue out;
        const char ch = peek();
        if (ch == '{') {
            out.kind = JsonValue::Kind::object;
            ++at_;
            // The empty object is settled before the loop, because inside the loop a member must
            // follow, after a comma too.
            if (peek() == '}') {
                ++at_;
                return out;
            }
            for (;;) {
                std::string key = string();
                expect(':');
                // Names and values grow in step to keep their indexes paired. A repeated key is
                // stored again, and find returns the first.
                out.names.push_back(std::move(key));
                out.values.push_back(value());
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect('}');
                return out;
            }
        }
        if (ch == '[') {
            out.kind = JsonValue::Kind::array;
            ++at_;
            if (peek() == ']') {
                ++at_;
                return out;
            }
            for (;;) {
                // After a comma this must find another element, so "[1,]" fails at the bracket.
                out.array.push_back(value());
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect(']');
                return out;
            }
        }
        if (ch == '"') {
            out.kind = JsonValue::Kind::string;
            out.string = string();
            return out;
        }
        if (literal("true")) {
            out.kind = JsonValue::Kind::boolean;
            out.boolean = true;
            return out;
        }
        if (literal("false")) {
            out.kind = JsonValue::Kind::boolean;
            return out;
        }
        if (literal("null")) {
            return out;
        }
        return number();
    }

    // Collects a run of characters that can occur in a number and leaves the grammar to stod,
    // which must use the whole run: of "1-2" it uses one character out of three, so the number is
    // refused.
    JsonValue number() {
        const std::size_t start = at_;
        while (at_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos) {
            ++at_;
        }
        if (at_ == start) {
            fail("unexpected character");
        }
        const std::string digits(text_.substr(start, at_ - start));
        std::size_t used = 0;
        JsonValue out;
        out.kind = JsonValue::Kind::number;
        try {
            out.number = std::stod(digits, &used);
        } catch (const std::exception&) {
            // stod throws when it finds no number, as in "-", or one out of range. The run is not
            // empty here, so zero cannot equal its size and the check below fails.
            used = 0;
        }
        if (used != digits.size()) {
            // Back to the start of the number, so that the message gives that offset.
            at_ = start;
            fail("malformed number");
        }
        return out;
    }

    unsigned hexQuad() {
        if (at_ + 4 > text_.size()) {
            fail("short \\u escape");
        }
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            code <<= 4U;
            if (h >= '0' && h <= '9') {
                code |= static_cast<unsigned>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                code |= static_cast<unsigned>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                code |= static_cast<unsigned>(h - 'A' + 10);
            } else {
                fail("bad hex digit");
            }
        }
        return code;
    }

    // The lead byte tells the length and each further byte carries six bits: 0x2554 takes the
    // three-byte branch and becomes E2 95 94.
    static void appendUtf8(std::string& out, std::uint32_t code) {
        auto byte = [&out](std::uint32_t b) { out += static_cast<char>(static_cast<unsigned char>(b)); };
        if (code < 0x80) {
            byte(code);
        } else if (code < 0x800) {
            byte(0xC0 | (code >> 6));
            byte(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            byte(0xE0 | (code >> 12));
            byte(0x80 | ((code >> 6) & 0x3F));
            byte(0x80 | (code & 0x3F));
        } else {
            byte(0xF0 | (code >> 18));
            byte(0x80 | ((code >> 12) & 0x3F));
            byte(0x80 | ((code >> 6) & 0x3F));
            byte(0x80 | (code & 0x3F));
        }
    }

    std::string string() {
        expect('"');
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) {
                fail("unterminated string");
            }
            const char ch = text_[at_++];
            if (ch == '"') {
                return out;
            }
            // Without the cast, bytes of raw UTF-8 text would be negative where char is signed,
            // and would be refused as control characters.
            if (static_cast<unsigned char>(ch) < 0x20) {
                fail("control character in string");
            }
            if (ch != '\\') {
                out += ch;
                continue;
            }
            if (at_ >= text_.size()) {
                fail("unterminated escape");
            }
            const char escape = text_[at_++];
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t code = hexQuad();
                if (code >= 0xD800 && code <= 0xDBFF) {  // a surrogate pair
                    if (!literal("\\u")) {
                        fail("lone surrogate");
                    }
                    const std::uint32_t low = hexQuad();
                    if (low < 0xDC00 || low > 0xDFFF) {
                        fail("bad low surrogate");
                    }
                    // Each half carries ten bits: d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 =
                    // 0x1f600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default: fail("unknown escape");
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// The pointer leads into this value's own storage, so it must not outlive the value.
const JsonValue* JsonValue::find(std::string_view key) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == key) {
            return &values[i];
        }
    }
    return nullptr;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    const JsonValue* value = kind == Kind::object ? find(key) : nullptr;
    if (value == nullptr) {
        throw std::runtime_error("JSON: no member \"" + std::string(key) + "\"");
    }
    return *value;
}

JsonValue parseJson(std::string_view text) { return Reader(text).document(); }

JsonValue readJsonFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as stored, so offsets in error messages count bytes of the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("JSON: cannot open " + path.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return parseJson(content.str());
}

}  // namespace kavelmir
