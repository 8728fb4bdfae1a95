#pragma once
// How a failing test shows a key: "'a'" for a character key, "scan 72" for
// a key without one, "no key".

#include <ostream>

#include "console/key.hpp"

namespace kavelmir {

inline void PrintTo(Key key, std::ostream* out) {
    if (key.isCharacter()) {
        const auto code = static_cast<unsigned char>(key.asCharacter());
        if (code >= 32 && code < 127) {
            *out << '\'' << key.asCharacter() << '\'';
        } else {
            *out << "character " << static_cast<int>(code);
        }
    } else if (key.isScan()) {
        *out << "scan " << static_cast<int>(key.scanCode());
    } else {
        *out << "no key";
    }
}

}  // namespace kavelmir
