// The keys of a run on tape: what a recording writes as the console hands
// keys over, and how a replay hands them over instead of the device: its
// pace, the player's SPACE, Esc and Q, and its end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/key_tape.hpp"
#include "console/program_stop.hpp"
#include "console/scripted/controls.hpp"
#include "support/console_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

class KeyTape : public ConsoleTest {
protected:
    void TearDown() override {
        tapeEject();
        fixToday({});
        ConsoleTest::TearDown();
        if (pipe_[0] >= 0) {
            ::close(pipe_[0]);
            ::close(pipe_[1]);
        }
    }

    // A pipe to record into, read back without blocking.
    int recordingPipe() {
        EXPECT_EQ(::pipe2(pipe_, O_NONBLOCK), 0);
        return pipe_[1];
    }
    std::string recorded() {
        std::string text;
        char buffer[256];
        for (ssize_t got = 0; (got = ::read(pipe_[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

    static TapeReplay replayOf(const std::vector<Key>& keys, int speed) {
        TapeReplay replay;
        for (const Key key : keys) {
            replay.steps.push_back(TapeStep{key, 0});
        }
        replay.speed = speed;
        replay.endNote = "the recording ends here";
        return replay;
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

    int pipe_[2] = {-1, -1};
};

TEST_F(KeyTape, ARecordingWritesEachKeyTheGameTakesAsItTakesIt) {
    tapeRecordTo(recordingPipe());
    scripted::pushKey(Key::character('b'));
    scripted::pushKey(keys::enter);
    scripted::pushKey(keys::function(1));
    EXPECT_EQ(waitForKey(), Key::character('b'));
    EXPECT_EQ(recorded(), "b\n");
    EXPECT_EQ(pollKey(), keys::enter);
    EXPECT_EQ(recorded(), "Enter\n");
    EXPECT_EQ(waitForKey(), keys::function(1));
    EXPECT_EQ(recorded(), "F1\n");
    // A poll that finds nothing hands nothing over, and writes nothing.
    scripted::setEndWhenKeysRunOut(false);
    EXPECT_EQ(pollKey(), keys::none);
    EXPECT_EQ(recorded(), "");
}

// A recording that can no longer be written is not lost in silence: the game
// stops and says why, and the stop's own key is not written after it.
TEST_F(KeyTape, ARecordingThatCannotBeWrittenStopsTheGame) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    tapeRecordTo(full);
    scripted::pushKey(Key::character('B'));
    scripted::pushKey(keys::space);
    EXPECT_EQ(statusOf([] { (void)waitForKey(); }), 1);
    EXPECT_EQ(scripted::stopReason(), "cannot write the recording: No space left on device");
    EXPECT_EQ(scripted::keysLeft(), 0U);
    ::close(full);
}

TEST_F(KeyTape, AReplayHandsOverItsKeysAndNotTheDevices) {
    tapePlay(replayOf({Key::character('B'), keys::esc, keys::up}, 0));
    scripted::setEndWhenKeysRunOut(false);
    scripted::pushKey(Key::character('x'));  // typed by the player: it does not count
    EXPECT_EQ(waitForKey(), Key::character('B'));
    EXPECT_EQ(pollKey(), keys::esc);
    EXPECT_EQ(waitForKey(), keys::up);
}

// About 4 keys a second of 18.2 ticks: 4.55 ticks a key, the fraction carried
// on so that 20 keys take 91 ticks; N times faster takes an Nth of it.
TEST_F(KeyTape, AReplayKeepsItsPaceInTicks) {
    const struct {
        int speed;
        std::uint32_t ticksForTwentyKeys;
        std::uint32_t ticksForTheFirstKey;
    } cases[] = {{1, 91, 4}, {2, 45, 2}, {4, 22, 1}, {10, 9, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        scripted::setTicks(0);
        tapePlay(replayOf(std::vector<Key>(20, Key::character('A')), c.speed));
        scripted::setEndWhenKeysRunOut(false);
        (void)waitForKey();
        EXPECT_EQ(scripted::ticks(), c.ticksForTheFirstKey) << "speed " << c.speed;
        for (int i = 1; i < 20; ++i) {
            (void)waitForKey();
        }
        EXPECT_EQ(scripted::ticks(), c.ticksForTwentyKeys) << "speed " << c.speed;
    }
}

TEST_F(KeyTape, OnlyAFullSpeedReplaySkipsTheGamesTickWaits) {
    const struct {
        bool replaying;
        int speed;
        std::uint32_t ticks;
    } cases[] = {{false, 0, 18}, {true, 1, 18}, {true, 3, 18}, {true, 0, 0}};
    for (const auto& c : cases) {
        tapeEject();
        if (c.replaying) {
            tapePlay(replayOf({}, c.speed));
        }
        scripted::setTicks(0);
        waitTicks(18);
        EXPECT_EQ(scripted::ticks(), c.ticks) << c.replaying << " speed " << c.speed;
    }
}

TEST_F(KeyTape, SpacePausesAReplayUntilTheNextSpace) {
    tapePlay(replayOf({Key::character('1'), Key::character('2')}, 1));
    // The player pauses: keys typed in the pause count for nothing, and the
    // second SPACE goes on.
    keys({" ", "B", "\r", " "});
    scripted::setEndWhenKeysRunOut(false);
    EXPECT_EQ(waitForKey(), Key::character('1'));
    EXPECT_EQ(scripted::keysLeft(), 0U);
    EXPECT_EQ(waitForKey(), Key::character('2'));
}

TEST_F(KeyTape, EscOrQEndsAReplayWithTheScreenItReached) {
    for (const std::string ending : {"\x1b", "q", "Q"}) {
        closeConsole();
        scripted::reset();
        openConsole();
        tapePlay(replayOf({Key::character('1'), Key::character('2')}, 1));
        locate(3, 1);
        printText("reached");
        keys({"b", ending});
        EXPECT_EQ(statusOf([] { (void)waitForKey(); }), 0) << ending;
        EXPECT_FALSE(scripted::isOpen());
        EXPECT_EQ(rowText(scripted::lastShownFrame(), 3).substr(0, 7), "reached");
        EXPECT_EQ(scripted::stopReason(), "");
    }
    // Also from a pause.
    tapePlay(replayOf({Key::character('1')}, 1));
    openConsole();
    keys({" ", "x", "q"});
    EXPECT_EQ(statusOf([] { (void)waitForKey(); }), 0);
}

TEST_F(KeyTape, AReplayWhoseKeysRunOutStopsAtTheScreenItReachedAndSaysSo) {
    tapePlay(replayOf({Key::character('1')}, 0));
    scripted::setEndWhenKeysRunOut(false);
    EXPECT_EQ(waitForKey(), Key::character('1'));
    locate(5, 1);
    printText("last screen");
    EXPECT_EQ(statusOf([] { (void)waitForKey(); }), 0);
    EXPECT_EQ(scripted::stopReason(), "the recording ends here");
    EXPECT_FALSE(scripted::isOpen());
    EXPECT_EQ(rowText(scripted::lastShownFrame(), 5).substr(0, 11), "last screen");
}

TEST_F(KeyTape, MarksAreTakenWhereTheyStandAndPassedOverByKeys) {
    TapeReplay replay = replayOf({Key::character('1'), Key{}, Key::character('2'), Key{}, Key::character('3')}, 0);
    tapePlay(replay);
    scripted::setEndWhenKeysRunOut(false);
    EXPECT_FALSE(tapeTakeMark());
    EXPECT_EQ(waitForKey(), Key::character('1'));
    EXPECT_TRUE(tapeTakeMark());
    EXPECT_FALSE(tapeTakeMark());
    EXPECT_EQ(waitForKey(), Key::character('2'));
    EXPECT_EQ(waitForKey(), Key::character('3'));  // the mark before it was not asked for
    tapeEject();
    EXPECT_FALSE(tapeTakeMark());
}

TEST_F(KeyTape, AFixedDateStandsForTheClocksUntilItIsLifted) {
    scripted::setLocalTime({2026, 12, 24, 23, 59, 59, 99});
    fixToday("07-04-1999");
    EXPECT_EQ(today(), "07-04-1999");
    scripted::setLocalTime({2026, 12, 25, 0, 0, 0, 0});
    EXPECT_EQ(today(), "07-04-1999");
    fixToday({});
    EXPECT_EQ(today(), "12-25-2026");
}

}  // namespace

}  // namespace kavelmir
