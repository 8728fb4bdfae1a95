#pragma once
// A place on the 80 x 25 screen, row and column counted from 1.

namespace kavelmir {

struct ScreenPosition {
    int row;
    int column;
};

}  // namespace kavelmir
