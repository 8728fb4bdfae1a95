/*
 * Turns the verifier's result into an Outcome: a failed verification passes on its error, and
 * otherwise the first game's figures are copied, any later games being ignored.
 */
#include "world/replay.hpp"

#include "engine/recording/rules.hpp"
#include "verify/verify.hpp"
#include "world/submission.hpp"

namespace kavelmir::world {

int replayRules() { return kRulesVersion; }

Outcome replayOutcome(const std::string& recording) {
    const Verification verification = verifyRecording(recording, kSubmissionFileName);
    Outcome outcome;
    outcome.verified = verification.ok;
    outcome.reason = verification.ok ? std::string() : verification.error;
    if (!verification.ok) {
        return outcome;
    }
    // A recording can verify and still hold no game; this must be ruled out before front(), which
    // is undefined on an empty list.
    if (verification.games.empty()) {
        outcome.verified = false;
        outcome.reason = std::string(kSubmissionFileName) + ": the recording holds no game";
        return outcome;
    }
    const VerifiedGame& game = verification.games.front();
    outcome.firstGame = game.game == 1;
    outcome.netWorth = game.netWorth;
    outcome.dead = game.dead;
    outcome.end = game.end;
    outcome.name = game.name;
    return outcome;
}

}  // namespace kavelmir::world
