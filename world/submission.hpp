#pragma once
// What the service reads of a submitted recording before it queues it: the
// program and rules it names, its seed, and a digest of the keys of its
// first game. The replay itself is the workers' job.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavelmir::world {

inline constexpr std::size_t kLongestSubmission = std::size_t{64} << 10;
// The name a submission's lines are given in reasons.
inline constexpr std::string_view kSubmissionFileName = "run.rec";

struct Submission {
    std::string edition;  // the program it names: "kavelmir" or "gravolta"
    int rules = 1;        // the version of the game's rules it was played by
    std::string seed;     // as the header writes it
    // SHA-256 over the seed and the key lines of the first game, leaving
    // out the name typed for the table: two recordings of the same game give
    // the same digest however their headers or names differ.
    std::string keysDigest;
};

struct InspectedSubmission {
    std::optional<Submission> submission;
    std::string error;  // "run.rec:LINE: reason" when refused
};

[[nodiscard]] InspectedSubmission inspectSubmission(std::string_view text);

}  // namespace kavelmir::world
