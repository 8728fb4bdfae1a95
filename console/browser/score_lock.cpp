// The lock a program takes on kavelmir.sco while it reads or saves, held
// across the site's tabs: the page takes the site's lock of that name (the
// browser's Web Locks), so that one tab's read-merge-write of the table
// never overlaps another's, as flock does for the file on a disk. The C
// library's flock only pretends; this one stands in for it.

#include <emscripten/emscripten.h>

#include <cerrno>

namespace {

// What the page answers: the lock is held, another tab holds it (and the
// caller would not wait), or the site's storage cannot be read.
constexpr int kLocked = 0;
constexpr int kHeldElsewhere = 1;

}  // namespace

// clang-format off
EM_ASYNC_JS(int, kavelmir_page_lock_file, (int fd, int operation), {
    return await Module.kavelmirPage.lockFile(fd, operation);
});
// clang-format on

extern "C" int flock(int fd, int operation) {
    const int answer = kavelmir_page_lock_file(fd, operation);
    if (answer == kLocked) {
        return 0;
    }
    errno = answer == kHeldElsewhere ? EWOULDBLOCK : EACCES;
    return -1;
}
