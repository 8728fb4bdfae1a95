// The lock a program takes on kavelmir.sco while it reads or saves, held
// across the site's tabs: the page takes the site's lock of that name (the
// browser's Web Locks), so that one tab's read-merge-write of the table
// never overlaps another's, as flock does for the file on a disk. The C
// library's flock only pretends; this one stands in for it.

#include <emscripten/emscripten.h>

#include <sys/file.h>

#include <cerrno>

#include "console/browser/page_protocol.hpp"

// The page reads flock's operations by the numbers it was given.
static_assert(kavelmir::page::kLockShared == LOCK_SH && kavelmir::page::kLockExclusive == LOCK_EX &&
              kavelmir::page::kLockNonBlocking == LOCK_NB && kavelmir::page::kLockRelease == LOCK_UN);

// clang-format off
EM_ASYNC_JS(int, kavelmir_page_lock_file, (int fd, int operation), {
    return await Module.kavelmirPage.lockFile(fd, operation);
});
// clang-format on

extern "C" int flock(int fd, int operation) {
    const int answer = kavelmir_page_lock_file(fd, operation);
    if (answer == kavelmir::page::kLocked) {
        return 0;
    }
    errno = answer == kavelmir::page::kHeldElsewhere ? EWOULDBLOCK : EACCES;
    return -1;
}
