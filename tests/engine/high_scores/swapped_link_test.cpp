// Somebody in a shared directory swaps kavelmir.sco between a plain file and
// a link of their own to a file only root may write, as fast as they can,
// while root's game saves again and again: whatever the moment, the game
// never writes through the link.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/high_scores/file/score_file.hpp"
#include "support/score_fixture.hpp"

namespace kavelmir {

namespace {

constexpr int kSaves = 400;

class SwappedLink : public ScoreDirTest {};

TEST_F(SwappedLink, ASaveNeverWritesThroughALinkSwappedInWhileItOpens) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to play beside another user's links";
    }
    const std::vector<std::uint8_t> secret{'r', 'o', 'o', 't', '\n'};
    writeFileBytes("secret", secret);
    ASSERT_EQ(::chmod("secret", 0600), 0);
    ASSERT_EQ(::chmod(directory.c_str(), 0777), 0);

    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        constexpr gid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(3);
        }
        for (;;) {
            if (::symlink("secret", "link.new") == 0) {
                (void)::rename("link.new", kHighScoreFileName);
            }
            const int fd = ::open("file.new", O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                (void)::rename("file.new", kHighScoreFileName);
            }
        }
    }

    int saved = 0;
    int refused = 0;
    for (int i = 0; i < kSaves; ++i) {
        try {
            FilePlace place;  // the whole path walked again at each save
            (void)mergeIntoScoreFile(kHighScoreFileName, place, {}, scoreEntry("Root", 1000 + i), LockWait::untilFree);
            ++saved;
        } catch (const ScoreFileError&) {
            ++refused;
        }
    }
    ::kill(swapper, SIGKILL);
    int status = 0;
    ::waitpid(swapper, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the swapper could not become nobody";
    EXPECT_EQ(fileBytes("secret"), secret)
        << "written through the link (" << saved << " saves, " << refused << " refused)";
}

}  // namespace

}  // namespace kavelmir
