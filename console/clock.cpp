// The date and the time of day, as the clock of the device gives them.

#include <cstdio>

#include "console/console.hpp"
#include "console/device.hpp"

namespace kavelmir {

std::string today() {
    const device::LocalTime now = device::localTime();
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100, now.day % 100, now.year % 10000);
    return text;
}

float timeOfDay() {
    const device::LocalTime now = device::localTime();
    const int hundredths = ((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths;
    // Below 2^24, so exact as a float; one float division rounds once.
    return static_cast<float>(hundredths) / 100.0F;
}

}  // namespace kavelmir
