// The engine's bridge: the calls the program's browser device makes
// (console/browser/device.cpp and score_lock.cpp, through
// Module.kavelmirPage), answered by the page's screen, keys, clock and
// storage; and the loading of the one program both editions share.
// The clock's 1193182 / 65536 ticks a second.
const TICKS_PER_MS = 1193182 / 65536 / 1000;

// `edition` the program's name; `screen`, `keys`, `flock` the page's parts;
// `randomState` a test page's state (-1 for the clock's seeding) and
// `today` its date as [year, month, day] (null for the clock's). A world
// game gives `world`: the day's `seed`, and `recorded`, called with the
// recording's bytes when the run is over; a replay gives `replay`: the
// recording's bytes and the `speed`.
export function makeDeviceCalls({ edition, screen, keys, flock, randomState = -1, today = null, events, world = null,
  replay = null }) {
  const tickOrigin = performance.now();
  const ticks = () => Math.floor((performance.now() - tickOrigin) * TICKS_PER_MS) >>> 0;
  return {
    edition: () => edition,
    show(cells, row, column, visible) {
      // When the program handed the frame over, before the page draws it.
      const at = performance.now();
      screen.show(cells, row, column, visible);
      events.frame(at);
    },
    takeKey: () => keys.take(),
    waitKey() {
      events.wait();
      return keys.wait();
    },
    // At most a tick for a key, so that polling loops still let the page live.
    pollKey: () => keys.poll(1 / TICKS_PER_MS),
    discardKeys: () => keys.discard(),
    ticks,
    waitTickChange(seen) {
      return new Promise((resolve) => {
        const check = () => {
          const now = performance.now() - tickOrigin;
          if (ticks() !== seen) resolve();
          else setTimeout(check, Math.max(1, (Math.floor(now * TICKS_PER_MS) + 1) / TICKS_PER_MS - now));
        };
        check();
      });
    },
    localTime() {
      const now = new Date();
      const date = today ?? [now.getFullYear(), now.getMonth() + 1, now.getDate()];
      return [...date, now.getHours(), now.getMinutes(), now.getSeconds(), Math.floor(now.getMilliseconds() / 10)];
    },
    noteStop: (reason) => events.stopReason(reason),
    lockFile: (fd, operation) => flock(fd, operation),
    randomState: () => randomState,
    worldSeed: () => world?.seed ?? '',
    worldRecorded: (bytes) => world?.recorded(bytes),
    replay: () => replay?.bytes ?? null,
    replaySpeed: () => replay?.speed ?? 1,
  };
}

// Hands the program (started by program_setup.js; the page runs that script
// and its modules as soon as each is in, in either order) `calls` as its
// device; `hooks` are the runtime's: preRun (which may return a promise the
// start waits for), onExit, onAbort, and `failed` for a program that could
// not be loaded.
export function startProgram(calls, { preRun, onExit, onAbort, failed }) {
  const Module = window.Module ??= {};
  Module.kavelmirPage = calls;
  Module.onExit = onExit;
  Module.onAbort = onAbort;
  Module.loadFailedNow = failed;
  if (Module.loadFailed) failed();
  const start = () => Promise.resolve(preRun(Module)).then(() => Module.removeRunDependency('page'));
  if (Module.waitingForPage) start();
  else Module.pageArrived = start;
}
