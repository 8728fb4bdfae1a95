#pragma once
// What the program and the page's script say to each other, in numbers: the
// keys as the page hands them over and the answers to a lock. The page's
// script reads these same values from the module the build makes of this
// header (web/tools/make_constants.mjs), so the two sides cannot drift.

namespace kavelmir::page {

// A key is one number, so that no text crosses the seam: a character key is
// its byte; a key without a character, its scan code plus kScanKeyBase;
// nothing, kNoKey.
inline constexpr int kNoKey = -1;
inline constexpr int kScanKeyBase = 256;

// flock's operations as the program passes them on to the page.
inline constexpr int kLockShared = 1;
inline constexpr int kLockExclusive = 2;
inline constexpr int kLockNonBlocking = 4;
inline constexpr int kLockRelease = 8;

// What the page answers a lock: it is held, another tab holds it (and the
// caller would not wait), or the site's storage cannot be read.
inline constexpr int kLocked = 0;
inline constexpr int kHeldElsewhere = 1;
inline constexpr int kStorageFailed = 2;

}  // namespace kavelmir::page
