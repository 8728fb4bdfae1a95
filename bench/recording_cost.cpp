// What recording costs a player: a whole game of each program, played by
// the screen-reading trader on the scripted device, once without and once
// with a recording to a file. Reports the keys the game took, the bytes of
// their lines, the write calls made (from /proc/self/io, which counts every
// write of the process; nothing else writes during a scripted game) and the
// time of the whole game both ways.
//
// Usage: recording_cost [ROUNDS]   (default 20 games of each kind)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console/key_tape.hpp"
#include "console/scripted/controls.hpp"
#include "engine/main_loop.hpp"
#include "engine/state/run_context.hpp"
#include "support/scratch_directory.hpp"
#include "support/whole_game.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

long writeCalls() {
    std::ifstream io("/proc/self/io");
    std::string name;
    long value = 0;
    while (io >> name >> value) {
        if (name == "syscw:") {
            return value;
        }
    }
    return -1;
}

struct Played {
    double seconds = 0;
    long writes = 0;
    long bytes = 0;
};

Played play(const Theme& theme, std::uint32_t state, const std::vector<std::string>& keys, bool recording) {
    const int fd = recording ? ::open("game.rec", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1;
    scripted::reset();
    scripted::pushKeys(keys);
    RunContext run(theme);
    if (fd >= 0) {
        run.tape.record(RecordingOutput::toFile(::dup(fd), "game.rec"));
    }
    const long before = writeCalls();
    const auto start = std::chrono::steady_clock::now();
    const int status = runProgram(run, {}, state);
    const auto end = std::chrono::steady_clock::now();
    const long after = writeCalls();
    Played played;
    played.seconds = std::chrono::duration<double>(end - start).count();
    played.writes = after - before;
    if (fd >= 0) {
        struct stat file {};
        (void)::fstat(fd, &file);
        played.bytes = static_cast<long>(file.st_size);
        ::close(fd);
    }
    if (status != 0) {
        std::fprintf(stderr, "recording_cost: the game ended with status %d\n", status);
        std::exit(1);
    }
    return played;
}

void measure(const char* name, const Theme& theme, std::uint32_t state, int rounds) {
    const ScratchDirectory directory;
    const WholeGameRun trader = playWholeGame(theme, state);
    const auto keys = static_cast<long>(trader.keys.size());
    double plain = 0;
    double recorded = 0;
    Played last;
    for (int round = 0; round < rounds; ++round) {
        plain += play(theme, state, trader.keys, false).seconds;
        last = play(theme, state, trader.keys, true);
        recorded += last.seconds;
    }
    std::printf("%-9s %5ld keys  %6ld bytes  %.2f bytes a key  %5ld writes  %.2f writes a key\n", name, keys,
                last.bytes, static_cast<double>(last.bytes) / static_cast<double>(keys), last.writes,
                static_cast<double>(last.writes) / static_cast<double>(keys));
    std::printf("%-9s a whole game %.2f ms without recording, %.2f ms with: %.2f us more a key\n", "",
                plain / rounds * 1000, recorded / rounds * 1000,
                (recorded - plain) / rounds / static_cast<double>(keys) * 1e6);
}

}  // namespace

}  // namespace kavelmir

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: recording_cost [ROUNDS]\n");
        return 2;
    }
    // The random states of the frame benchmark's games.
    kavelmir::measure("kavelmir", kavelmir::kKavelmirTheme, 0xA195A3, rounds);
    kavelmir::measure("gravolta", kavelmir::kGravoltaTheme, 0xD53368, rounds);
    return 0;
}
