// The soak as a benchmark: many soaks of random keys, the two programs in
// turn, each soak many whole games long, with the soak test's checks between
// every two keys. Reports games and keys a second; on a failure, everything
// needed to play it again (program, random state, key seed and count) and the
// first failures with the screen.
//
// Usage: soak [--seconds S | --soaks N] [--keys K] [--seed S]
//        soak --replay gravolta|kavelmir RANDOM_STATE KEY_SEED KEYS
//   --seconds  run soaks for about S seconds (default 20)
//   --soaks    run exactly N soaks instead
//   --keys     keys in each soak (default 100000)
//   --seed     key seed of the first soak (default 1); soak i uses seed + i

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_directory.hpp"
#include "support/soak_checks.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// The programs a soak can play, by name; soaks take them in turn.
constexpr std::string_view kPrograms[] = {"gravolta", "kavelmir"};

struct SoakRecipe {
    std::string_view program = kPrograms[0];  // whose words the games show
    std::uint32_t randomState = 0;
    std::uint32_t keySeed = 0;
    std::size_t keys = 0;
};

const Theme& themeOf(std::string_view program) { return program == "gravolta" ? kGravoltaTheme : kKavelmirTheme; }

bool isProgram(std::string_view name) { return name == kPrograms[0] || name == kPrograms[1]; }

// A 24-bit random state that follows from the key seed, so one number names a soak.
std::uint32_t stateFor(std::uint32_t keySeed) { return (keySeed * 2654435761U >> 7) & 0xFFFFFFU; }

void printReplay(const SoakRecipe& recipe) {
    std::printf("  replay: soak --replay %.*s 0x%06X %u %zu\n", static_cast<int>(recipe.program.size()),
                recipe.program.data(), recipe.randomState, recipe.keySeed, recipe.keys);
}

// Plays one soak; prints its failures and returns whether it passed.
bool playSoak(const SoakRecipe& recipe, SoakSeen& total) {
    const std::vector<std::string> keys = soakKeys(recipe.keys, recipe.keySeed);
    const SoakResult result = runSoak(themeOf(recipe.program), recipe.randomState, keys);
    const SoakSeen& seen = result.seen;
    total.runs += seen.runs;
    total.games += seen.games;
    total.chaseRounds += seen.chaseRounds;
    total.wounds += seen.wounds;
    total.doctors += seen.doctors;
    total.spaceBought += seen.spaceBought;
    total.weaponsBought += seen.weaponsBought;
    total.polls += seen.polls;
    total.keysUsed += seen.keysUsed;
    if (result.failureCount == 0) {
        return true;
    }
    std::printf("FAILED: %.*s, random state 0x%06X, key seed %u, %zu keys: %d failed checks\n",
                static_cast<int>(recipe.program.size()), recipe.program.data(), recipe.randomState, recipe.keySeed,
                recipe.keys, result.failureCount);
    printReplay(recipe);
    for (const SoakFailure& failure : result.failures) {
        std::printf("  %s (before key %zu)\n%s", failure.what.c_str(), failure.keyIndex, failure.screen.c_str());
    }
    return false;
}

int usage() {
    std::fprintf(stderr,
                 "usage: soak [--seconds S | --soaks N] [--keys K] [--seed S]\n"
                 "       soak --replay gravolta|kavelmir RANDOM_STATE KEY_SEED KEYS\n");
    return 2;
}

}  // namespace

}  // namespace kavelmir

int main(int argc, char** argv) {
    using namespace kavelmir;
    double seconds = 20.0;
    long soaks = -1;
    std::size_t keysPerSoak = 100000;
    std::uint32_t firstSeed = 1;
    bool replay = false;
    SoakRecipe replayed;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (option == "--soaks" && hasValue) {
            soaks = std::atol(argv[++i]);
        } else if (option == "--keys" && hasValue) {
            keysPerSoak = std::strtoul(argv[++i], nullptr, 10);
        } else if (option == "--seed" && hasValue) {
            firstSeed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (option == "--replay" && i + 4 < argc && isProgram(argv[i + 1])) {
            replay = true;
            replayed.program = argv[i + 1] == kPrograms[0] ? kPrograms[0] : kPrograms[1];
            replayed.randomState = static_cast<std::uint32_t>(std::strtoul(argv[i + 2], nullptr, 0)) & 0xFFFFFFU;
            replayed.keySeed = static_cast<std::uint32_t>(std::strtoul(argv[i + 3], nullptr, 0));
            replayed.keys = std::strtoul(argv[i + 4], nullptr, 10);
            i += 4;
        } else {
            return usage();
        }
    }

    const ScratchDirectory directory;  // the high-score file grows here over the soaks
    if (!directory.ready()) {
        std::fprintf(stderr, "soak: cannot make a directory to play in\n");
        return 1;
    }
    if (replay) {
        SoakSeen seen;
        const bool passed = playSoak(replayed, seen);
        std::printf("%s: %d games, %zu keys\n", passed ? "passed" : "failed", seen.games, seen.keysUsed);
        return passed ? 0 : 1;
    }

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    SoakSeen total;
    long played = 0;
    int failed = 0;
    while (soaks >= 0 ? played < soaks : elapsed() < seconds) {
        SoakRecipe recipe;
        recipe.program = kPrograms[static_cast<std::size_t>(played % 2)];
        recipe.keySeed = firstSeed + static_cast<std::uint32_t>(played);
        recipe.randomState = stateFor(recipe.keySeed);
        recipe.keys = keysPerSoak;
        failed += playSoak(recipe, total) ? 0 : 1;
        ++played;
    }
    const double time = elapsed();
    std::printf("%ld soaks of %zu keys (both programs, key seeds %u to %u): %d failed\n", played, keysPerSoak,
                firstSeed, firstSeed + static_cast<std::uint32_t>(played) - 1, failed);
    std::printf("  %d games in %d program runs, %zu keys, %d polls in %.2f s\n", total.games, total.runs,
                total.keysUsed, total.polls, time);
    std::printf("  %.1f games a second, %.0f keys a second\n", total.games / time,
                static_cast<double>(total.keysUsed) / time);
    std::printf("  reached: %d chase rounds, %d wounds, %d doctors, %d space bought, %d weapons bought\n",
                total.chaseRounds, total.wounds, total.doctors, total.spaceBought, total.weaponsBought);
    return failed == 0 ? 0 : 1;
}
