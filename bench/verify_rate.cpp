// How fast recordings verify: games a second verified in one process over
// the kept recordings (as a server would, one after another), and beside it
// one process of --verify for each recording; then the peak memory of
// verifying a 16 MiB recording, against the file's size.
//
// Usage: verify_rate [ROUNDS]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "verify/verify.hpp"

namespace {

using kavelmir::Verification;
using kavelmir::verifyRecording;

struct Kept {
    std::string path;
    std::string program;
    std::string text;
};

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs PROGRAM --verify=PATH with its output thrown away; its status, and
// its peak resident memory in KiB.
int runVerifier(const std::string& program, const std::string& path, long& peakKiB) {
    (void)std::fflush(stdout);  // or the child prints it again
    const pid_t child = ::fork();
    if (child == 0) {
        std::FILE* null = std::freopen("/dev/null", "w", stdout);
        (void)null;
        const std::string option = "--verify=" + path;
        ::execl(program.c_str(), program.c_str(), option.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    (void)::wait4(child, &status, 0, &usage);
    peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::filesystem::path folder = KAVELMIR_RECORDINGS_DIR;
    std::vector<Kept> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".rec") {
            const std::string name = entry.path().filename().string();
            kept.push_back({entry.path().string(), name.substr(0, name.find('_')), fileText(entry.path())});
        }
    }
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.path < b.path; });

    // In one process, each round over every kept recording.
    std::vector<double> inProcess;
    std::size_t games = 0;
    for (int round = 0; round < rounds; ++round) {
        std::size_t roundGames = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const Kept& recording : kept) {
            const Verification verified = verifyRecording(recording.text, recording.path);
            if (!verified.ok) {
                std::fprintf(stderr, "%s\n", verified.error.c_str());
                return 1;
            }
            roundGames += verified.games.size();
        }
        inProcess.push_back(static_cast<double>(roundGames) / secondsSince(start));
        games = roundGames;
    }
    std::printf("in one process: %.0f games a second, median of %d rounds over %zu recordings (%zu games)\n",
                median(inProcess), rounds, kept.size(), games);

    // One process for each.
    std::vector<double> perProcess;
    long peak = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const Kept& recording : kept) {
            const std::string program = recording.program == "gravolta" ? GRAVOLTA_PROGRAM : KAVELMIR_PROGRAM;
            if (runVerifier(program, recording.path, peak) != 0) {
                std::fprintf(stderr, "%s --verify failed\n", recording.path.c_str());
                return 1;
            }
        }
        perProcess.push_back(static_cast<double>(games) / secondsSince(start));
    }
    std::printf("one process a recording: %.0f games a second, median of %d rounds (peak %ld KiB a process)\n",
                median(perProcess), rounds, peak);

    // 16 MiB: a kept game of the first format, then another game whose
    // trading question is answered by keys it takes and passes over.
    const Kept* first = nullptr;
    for (const Kept& recording : kept) {
        if (recording.program == "kavelmir" && recording.text.starts_with("recording format 1\n")) {
            first = &recording;
        }
    }
    if (first == nullptr) {
        return 0;
    }
    std::string big = first->text.substr(0, first->text.size() - 2) + "Y\n";  // not N: play again
    constexpr std::size_t kSixteenMiB = std::size_t{16} << 20;
    while (big.size() + 2 <= kSixteenMiB) {
        big += "x\n";
    }
    const std::filesystem::path bigPath = std::filesystem::temp_directory_path() / "verify_rate_16mib.rec";
    std::ofstream(bigPath, std::ios::binary) << big;
    const auto start = std::chrono::steady_clock::now();
    const int status = runVerifier(KAVELMIR_PROGRAM, bigPath.string(), peak);
    const double took = secondsSince(start);
    std::filesystem::remove(bigPath);
    std::printf("a recording of %zu bytes (%.1f MiB): peak %ld KiB (%.2f times the file), %.1f s, status %d\n",
                big.size(), static_cast<double>(big.size()) / (1 << 20), peak,
                static_cast<double>(peak) * 1024 / static_cast<double>(big.size()), took, status);
    return 0;
}
