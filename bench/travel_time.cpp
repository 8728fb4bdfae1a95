// The travel banner on the real terminal device: kavelmir on a
// pseudo-terminal is led to the first day's trade question, answers J and 2,
// and its output is timed from the travel key to the next day's first frame
// (the date on row 1 moves on). Each step of the banner that the eye can see
// (hidden, shown, hidden, ...) is timed too: a step lasts three tick changes,
// so the time from the second step (the third tick change) to the next day's
// frame, in ticks, gives the number of tick changes the animation waited for.
//
// Usage: travel_time [journeys]   (one program start each; default 5)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pty_game.hpp"

namespace kavelmir {

namespace {

constexpr double kTickSeconds = 65536.0 / 1193182.0;

struct Journey {
    double seconds = -1;        // travel key to the next day's first frame
    std::vector<double> steps;  // when each visible step of the banner came, from the key
    long tickChanges = -1;
};

// What the banner's cells look like: glyphs and colours of row 3, columns 34 to 45.
std::string bannerLook(const VtScreen& screen) {
    std::string look;
    for (int column = 34; column <= 45; ++column) {
        const VtCell& cell = screen.at(3, column);
        look += std::to_string(static_cast<unsigned>(cell.glyph)) + "/" + std::to_string(cell.foreground) + "/" +
                std::to_string(cell.background) + " ";
    }
    return look;
}

// `offset` (0 to 1) shifts the travel key within a tick, so that the journeys
// sample every point of the tick at which a key can come.
bool timeOneJourney(Journey& journey, double offset) {
    PtySession session;
    if (!startInPty(session, kProgram, 25, 80) || !reachTradeQuestion(session)) {
        return false;
    }
    sendBytes(session, "J");
    if (!pumpUntil(session, [&] { return session.screen.text(20).find(" 4.  ") != std::string::npos; })) {
        return false;
    }
    keepReading(session, 0.2 + offset * kTickSeconds);
    const std::string today = session.screen.text(1);
    std::string look = bannerLook(session.screen);

    sendBytes(session, "2");
    const auto key = std::chrono::steady_clock::now();
    const bool arrived = pumpUntil(session, [&] {
        const std::string now = bannerLook(session.screen);
        if (now != look) {
            journey.steps.push_back(secondsSince(key));
            look = now;
        }
        return session.screen.text(1) != today;
    });
    journey.seconds = secondsSince(key);
    endProgram(session);
    if (!arrived || journey.steps.size() < 2) {
        return false;
    }
    journey.tickChanges = 3 + std::lround((journey.seconds - journey.steps[1]) / kTickSeconds);
    return true;
}

}  // namespace

}  // namespace kavelmir

int main(int argc, char** argv) {
    using namespace kavelmir;
    const int journeys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const ScratchDirectory directory;
    if (!directory.ready()) {
        std::fprintf(stderr, "travel_time: cannot make a directory to run in\n");
        return 1;
    }
    std::printf("kavelmir on a pseudo-terminal, J and 2 at the first day's trade question (tick %.2f ms):\n",
                kTickSeconds * 1e3);
    double shortest = 1e9;
    double longest = 0;
    long fewestTicks = 1000;
    long mostTicks = 0;
    for (int i = 0; i < journeys; ++i) {
        Journey journey;
        if (!timeOneJourney(journey, static_cast<double>(i) / journeys)) {
            std::fprintf(stderr, "travel_time: journey %d did not reach the next day\n", i + 1);
            return 1;
        }
        std::printf(
            "  journey %d: %.3f s to the next day (%.3f s from the banner's first step), %ld tick changes;"
            " the banner's cells changed at",
            i + 1, journey.seconds, journey.seconds - journey.steps.front(), journey.tickChanges);
        for (double step : journey.steps) {
            std::printf(" %.0f", step * 1e3);
        }
        std::printf(" ms (the last: the next day's panel)\n");
        shortest = std::min(shortest, journey.seconds);
        longest = std::max(longest, journey.seconds);
        fewestTicks = std::min(fewestTicks, journey.tickChanges);
        mostTicks = std::max(mostTicks, journey.tickChanges);
    }
    std::printf("  %d journeys: %.3f to %.3f s, %ld to %ld tick changes\n", journeys, shortest, longest, fewestTicks,
                mostTicks);
    return 0;
}
