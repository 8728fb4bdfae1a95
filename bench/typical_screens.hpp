#pragma once
// A day's worth of typical screens, drawn by the real console and status
// panel on the scripted device: what the terminal is asked to show, in order.

#include <string>
#include <vector>

#include "console/frame.hpp"

namespace kavelmir {

struct NamedFrame {
    std::string name;
    Frame frame;
};

[[nodiscard]] std::vector<NamedFrame> typicalScreens();

}  // namespace kavelmir
