// The keys of a run on tape: what a recording writes as the console hands
// keys over, and how a replay hands them over instead of the device: its
// pace, the player's SPACE, Esc and Q, its marks and its end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/key_tape.hpp"
#include "console/program_stop.hpp"
#include "console/recorded_step.hpp"
#include "console/scripted/controls.hpp"
#include "support/console_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

class KeyTapeTest : public ConsoleTest {
protected:
    void SetUp() override {
        scripted::reset();
        openConsole({}, stopPrompt, &tape);
    }

    // The console again, on the same tape, as the run that holds it opens it.
    void reopen() {
        closeConsole();
        openConsole({}, stopPrompt, &tape);
    }

    // A replay of `steps` (no key for a name mark), first-format style when
    // `withMarks` is false.
    static TapeReplay replayOf(const std::vector<RecordedStep>& steps, int speed, bool withMarks = false) {
        TapeReplay replay;
        for (const RecordedStep& step : steps) {
            replay.text += recordedStepLine(step) + "\n";
        }
        replay.bodyLine = 5;
        replay.withMarks = withMarks;
        replay.fileName = "r.rec";
        replay.speed = speed;
        return replay;
    }
    static TapeReplay replayOf(const std::vector<Key>& keys, int speed) {
        std::vector<RecordedStep> steps;
        for (const Key key : keys) {
            steps.push_back(key ? RecordedStep::ofKey(key) : RecordedStep::ofMark(RecordedStep::Kind::nameEntry));
        }
        return replayOf(steps, speed);
    }

    // The status a replay ends the run with, or -1 when it does not end.
    template <typename Play>
    static int statusOf(Play play) {
        try {
            play();
        } catch (const ProgramStop& stop) {
            return stop.status;
        }
        return -1;
    }

    KeyTape tape;
};

TEST_F(KeyTapeTest, ARecordingWritesEachKeyTheGameTakesAsItTakesIt) {
    tape.record(RecordingOutput::toMemory());
    scripted::pushKey(Key::character('b'));
    scripted::pushKey(keys::enter);
    scripted::pushKey(keys::function(1));
    EXPECT_EQ(waitForKey(), Key::character('b'));
    EXPECT_EQ(tape.output().memory(), "b\n");
    EXPECT_EQ(pollKey(), keys::enter);
    EXPECT_EQ(tape.output().memory(), "b\nEnter\n");
    tape.recordMark(RecordedStep::ofMark(RecordedStep::Kind::check, 0x0123456789abcdefULL));
    EXPECT_EQ(waitForKey(), keys::function(1));
    EXPECT_EQ(tape.output().memory(), "b\nEnter\ncheck 0123456789abcdef\nF1\n");
    // A poll that finds nothing hands nothing over, and writes nothing.
    scripted::setEndWhenKeysRunOut(false);
    EXPECT_EQ(pollKey(), keys::none);
    EXPECT_EQ(tape.keysRecorded(), 3);
}

// A recording that can no longer be written does not stop the game: the
// keys go on reaching it, the recording ends, and what stopped it is kept
// for the program to tell afterwards.
TEST_F(KeyTapeTest, ARecordingThatCannotBeWrittenEndsButTheGameGoesOn) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    tape.record(RecordingOutput::toFile(full, "/dev/full"));  // the tape closes it
    scripted::pushKey(Key::character('B'));
    scripted::pushKey(keys::space);
    EXPECT_EQ(waitForKey(), Key::character('B'));
    EXPECT_EQ(waitForKey(), keys::space);
    EXPECT_FALSE(tape.isRecording());
    EXPECT_EQ(tape.keysRecorded(), 0);
    ASSERT_TRUE(tape.recordingFailure());
    EXPECT_EQ(*tape.recordingFailure(), "the recording stopped at key 1: No space left on device");
    EXPECT_EQ(scripted::stopReason(), "");
}

TEST_F(KeyTapeTest, AReplayHandsOverItsKeysAndNotTheDevices) {
    tape.play(replayOf({Key::character('B'), keys::esc, keys::up}, 0));
    scripted::setEndWhenKeysRunOut(false);
    scripted::pushKey(Key::character('x'));  // typed by the player: it does not count
    EXPECT_EQ(waitForKey(), Key::character('B'));
    EXPECT_EQ(pollKey(), keys::esc);
    EXPECT_EQ(waitForKey(), keys::up);
}

// About 4 keys a second of 18.2 ticks: 4.55 ticks a key, the fraction carried
// on so that 20 keys take 91 ticks; N times faster takes an Nth of it.
TEST_F(KeyTapeTest, AReplayKeepsItsPaceInTicks) {
    const struct {
        int speed;
        std::uint32_t ticksForTwentyKeys;
        std::uint32_t ticksForTheFirstKey;
    } cases[] = {{1, 91, 4}, {2, 45, 2}, {4, 22, 1}, {10, 9, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        scripted::setTicks(0);
        tape.play(replayOf(std::vector<Key>(20, Key::character('A')), c.speed));
        scripted::setEndWhenKeysRunOut(false);
        (void)waitForKey();
        EXPECT_EQ(scripted::ticks(), c.ticksForTheFirstKey) << "speed " << c.speed;
        for (int i = 1; i < 20; ++i) {
            (void)waitForKey();
        }
        EXPECT_EQ(scripted::ticks(), c.ticksForTwentyKeys) << "speed " << c.speed;
    }
}

TEST_F(KeyTapeTest, OnlyAFullSpeedReplaySkipsTheGamesTickWaits) {
    const struct {
        bool replaying;
        int speed;
        std::uint32_t ticks;
    } cases[] = {{false, 0, 18}, {true, 1, 18}, {true, 3, 18}, {true, 0, 0}};
    for (const auto& c : cases) {
        tape = KeyTape{};
        if (c.replaying) {
            tape.play(replayOf(std::vector<Key>{}, c.speed));
        }
        scripted::setTicks(0);
        waitTicks(18);
        EXPECT_EQ(scripted::ticks(), c.ticks) << c.replaying << " speed " << c.speed;
    }
}

TEST_F(KeyTapeTest, SpacePausesAReplayUntilTheNextSpace) {
    tape.play(replayOf({Key::character('1'), Key::character('2')}, 1));
    // The player pauses: keys typed in the pause count for nothing, and the
    // second SPACE goes on.
    keys({" ", "B", "\r", " "});
    scripted::setEndWhenKeysRunOut(false);
    EXPECT_EQ(waitForKey(), Key::character('1'));
    EXPECT_EQ(scripted::keysLeft(), 0U);
    EXPECT_EQ(waitForKey(), Key::character('2'));
}

TEST_F(KeyTapeTest, EscOrQEndsAReplayWithTheScreenItReached) {
    for (const std::string ending : {"\x1b", "q", "Q"}) {
        closeConsole();
        scripted::reset();
        reopen();
        tape.play(replayOf({Key::character('1'), Key::character('2')}, 1));
        locate(3, 1);
        printText("reached");
        keys({"b", ending});
        EXPECT_EQ(statusOf([] { (void)waitForKey(); }), 0) << ending;
        EXPECT_FALSE(scripted::isOpen());
        EXPECT_EQ(rowText(scripted::lastShownFrame(), 3).substr(0, 7), "reached");
        EXPECT_EQ(scripted::stopReason(), "");
    }
    // Also from a pause.
    tape.play(replayOf({Key::character('1')}, 1));
    reopen();
    keys({" ", "x", "q"});
    EXPECT_EQ(statusOf([] { (void)waitForKey(); }), 0);
}

TEST_F(KeyTapeTest, AReplayWhoseKeysRunOutStopsAtTheScreenItReachedAndSaysSo) {
    tape.play(replayOf({Key::character('1')}, 0));
    scripted::setEndWhenKeysRunOut(false);
    EXPECT_EQ(waitForKey(), Key::character('1'));
    locate(5, 1);
    printText("last screen");
    EXPECT_EQ(statusOf([] { (void)waitForKey(); }), 0);
    EXPECT_EQ(scripted::stopReason(), "r.rec:5: the recording ends here, before the game does");
    EXPECT_EQ(tape.endNote(), scripted::stopReason());
    EXPECT_FALSE(scripted::isOpen());
    EXPECT_EQ(rowText(scripted::lastShownFrame(), 5).substr(0, 11), "last screen");
}

// In the first format a name mark where the game asks for a key stands for
// a step of play that did not come in the replay: passed over. In the
// second, any mark there means the game took another path.
TEST_F(KeyTapeTest, AMarkWhereAKeyIsAskedForIsPassedOverOnlyInTheFirstFormat) {
    tape.play(replayOf({Key::character('1'), Key{}, Key::character('2')}, 0));
    scripted::setEndWhenKeysRunOut(false);
    EXPECT_EQ(waitForKey(), Key::character('1'));
    EXPECT_EQ(waitForKey(), Key::character('2'));

    const struct {
        RecordedStep mark;
        std::string_view note;
    } cases[] = {
        {RecordedStep::ofMark(RecordedStep::Kind::nameEntry),
         "r.rec:6: the game has drifted from its recording on day 4 of game 2"},
        {RecordedStep::ofMark(RecordedStep::Kind::check, 7),
         "r.rec:6: the game has drifted from its recording on day 4 of game 2"},
        {RecordedStep::ofMark(RecordedStep::Kind::game, 3),
         "r.rec:6: the game has drifted from its recording on day 4 of game 2"},
    };
    for (const auto& c : cases) {
        reopen();
        tape.play(replayOf({RecordedStep::ofKey(Key::character('1')), c.mark}, 0, true));
        tape.setPlace(2, 4);
        EXPECT_EQ(waitForKey(), Key::character('1'));
        EXPECT_EQ(statusOf([] { (void)waitForKey(); }), 1);
        EXPECT_EQ(scripted::stopReason(), c.note);
        EXPECT_FALSE(scripted::isOpen());
    }
}

// A file cut inside its last line plays its whole lines, then says so.
TEST_F(KeyTapeTest, AReplayCutInsideALineSaysSoWhereItEnds) {
    TapeReplay replay = replayOf({Key::character('1')}, 0);
    replay.cut = true;
    tape.play(std::move(replay));
    EXPECT_EQ(waitForKey(), Key::character('1'));
    EXPECT_EQ(statusOf([] { (void)waitForKey(); }), 0);
    EXPECT_EQ(scripted::stopReason(), "r.rec:6: the file ends inside this line, which is not played");
}

// Nobody watches a verification: the console opens no device, shows no
// frame, waits no tick, and a fatal stop ends it at once with its reason.
TEST_F(KeyTapeTest, AVerificationLeavesTheDeviceAlone) {
    closeConsole();
    scripted::reset();
    TapeReplay replay = replayOf({Key::character('1'), Key::character('2')}, 1);
    replay.watched = false;
    tape.play(std::move(replay));
    openConsole({}, stopPrompt, &tape);
    printText("not shown");
    EXPECT_EQ(waitForKey(), Key::character('1'));
    waitTicks(18);
    EXPECT_EQ(statusOf([] { stopWithError("Illegal function call"); }), 1);
    EXPECT_EQ(tape.endNote(), "Illegal function call");
    EXPECT_FALSE(scripted::isOpen());
    EXPECT_EQ(scripted::framesShown(), 0);
    EXPECT_EQ(scripted::ticks(), 0U);
    EXPECT_EQ(scripted::stopReason(), "");
}

}  // namespace

}  // namespace kavelmir
