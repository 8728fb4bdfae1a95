/*
 * Turns whole numbers into text for the screen and does the small text work around it. A picture
 * is first measured for its one number field; then the value's sign, dollar sign and digits are
 * built as one body and set right-aligned into that field, with the picture's other text kept on
 * both sides. The plain number texts share the same digit routine, which returns no sign, so each
 * caller puts its own in front.
 */
#include "console/format.hpp"

#include <cmath>
#include <cstdlib>

#include "console/console.hpp"

namespace kavelmir {

namespace {

struct Field {
    std::size_t start = 0;  // first character of the field in the picture
    std::size_t end = 0;    // one past its last character
    std::size_t width = 0;
    bool grouping = false;
    bool dollar = false;
};

// A field starts at the first "#" or "$$" and runs over the "#", "," and "$"
// that follow; "$$" counts two positions, one of them for the dollar sign.
Field findField(std::string_view picture) {
    Field field;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (picture[i] == '#' || picture.substr(i, 2) == "$$") {
            start = i;
            break;
        }
    }
    if (start == std::string_view::npos) {
        stopWithError("Illegal function call");
    }
    field.start = start;
    std::size_t i = start;
    if (picture.substr(i, 2) == "$$") {
        field.dollar = true;
        i += 2;
    }
    // A "$" after the opening pair ends the field. "$$##,###" gives width 8: two for "$$", five
    // for the "#" and one for the comma.
    while (i < picture.size() && (picture[i] == '#' || picture[i] == ',')) {
        field.grouping = field.grouping || picture[i] == ',';
        ++i;
    }
    field.end = i;
    field.width = i - start;
    if (field.width >= 25) {
        stopWithError("Illegal function call");
    }
    return field;
}

std::string magnitudeDigits(std::int32_t value) {
    // Widened first: the magnitude of -2147483648 does not fit 32 bits.
    const auto magnitude = static_cast<std::uint64_t>(std::llabs(static_cast<long long>(value)));
    return std::to_string(magnitude);
}

std::string grouped(const std::string& digits) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Counts the digits still to come, so groups form from the right: in "1234" three are left
        // at i = 1, giving "1,234". The test on i keeps "123" from starting with a comma.
        if (i > 0 && (n - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string formatted(std::string_view picture, std::int32_t value) {
    const Field field = findField(picture);
    std::string body;
    // The minus sign stands before the dollar sign and takes up a position of the field: -123 in
    // "###" is four characters and comes out as "%-123".
    if (value < 0) {
        body += '-';
    }
    if (field.dollar) {
        body += '$';
    }
    const std::string digits = magnitudeDigits(value);
    body += field.grouping ? grouped(digits) : digits;

    std::string out(picture.substr(0, field.start));
    if (body.size() <= field.width) {
        out.append(field.width - body.size(), ' ');
    } else {
        out += '%';  // too wide for its field: shown whole, flagged
    }
    out += body;
    out += picture.substr(field.end);
    return out;
}

void formatUsing(std::string_view picture, std::int32_t value) { writeCharacters(formatted(picture, value)); }

std::string numberText(std::int32_t value) {
    // The first character is a sign or a blank, never a digit; plainDigits cuts it off by
    // position, so -1500 becomes "1500" there.
    std::string text(1, value < 0 ? '-' : ' ');
    text += magnitudeDigits(value);
    return text;
}

std::string plainDigits(std::int32_t value) { return numberText(value).substr(1); }

std::string numberItem(std::int32_t value) { return numberText(value) + ' '; }

double parseNumber(std::string_view digits) {
    double value = 0.0;
    // Skips whatever is not a digit, so "1,234" gives 1234 and an empty text gives 0.
    for (char ch : digits) {
        if (ch >= '0' && ch <= '9') {
            value = value * 10.0 + static_cast<double>(ch - '0');
        }
    }
    return value;
}

std::string upperCased(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    return out;
}

std::string lowerCased(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return out;
}

std::string trimmedLeft(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string{} : std::string(text.substr(first));
}

std::string trimmedRight(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string{} : std::string(text.substr(0, last + 1));
}

std::string trimmed(std::string_view text) { return trimmedLeft(trimmedRight(text)); }

std::string fixedField(std::string_view text, std::size_t width) {
    // substr stops at the end of a shorter text, so this cuts long texts and resize then pads
    // short ones.
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::size_t occursIn(std::string_view needle, std::string_view haystack) {
    // Without this test an empty needle would be found in an empty haystack and give 1, not 0.
    if (haystack.empty()) {
        return 0;
    }
    const std::size_t at = haystack.find(needle);
    return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace kavelmir
