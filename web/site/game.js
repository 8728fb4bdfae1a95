// An edition's page: puts the screen, the keys, the touch row, the storage
// of the high-score table and the page's messages together around the one
// program, and starts it. Every text the game shows is drawn as glyphs;
// nothing the game or a player writes is ever put into the page as HTML.
import { SCORE_FILE, SCORE_FILE_SIZE } from './constants.js';
import { makeScreen } from './screen.js';
import { listenToKeyboard, makeKeys } from './keys.js';
import { makeTouchRow } from './touch.js';
import { keepTableInStorage, loadTable, makeTableStore } from './storage.js';
import { confirm, say } from './messages.js';
import { makeDeviceCalls, startProgram } from './bridge.js';
import { keepForOffline, switchToWaitingBuild } from './offline.js';
import { makeAccess } from './reader.js';

const element = (id) => document.getElementById(id);

function download(bytes, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// The buttons that carry the table in and out of the browser.
function offerTableFiles(store) {
  element('export').addEventListener('click', async () => {
    let bytes;
    try {
      bytes = await store.read();
    } catch {
      say('The high-score table cannot be read: this browser blocks the storage of this site.');
      return;
    }
    if (!(bytes instanceof Uint8Array) || bytes.length !== SCORE_FILE_SIZE) {
      say('There is no high-score table to export yet.');
      return;
    }
    download(bytes, SCORE_FILE);
    say(`The high-score table was saved as ${SCORE_FILE}.`);
  });
  element('export-damaged').addEventListener('click', async () => {
    const kept = await store.newestKept().catch(() => null);
    if (kept === null) {
      say('There is no damaged high-score table kept in this browser.');
      return;
    }
    download(kept[1], kept[0]);
    say(`The damaged high-score table was saved as ${kept[0]}.`);
  });
  element('import').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    // The size first: a file of another size is not read at all.
    if (file.size !== SCORE_FILE_SIZE) {
      say(`That file is not a high-score table: a table is exactly ${SCORE_FILE_SIZE} bytes long, ` +
        `and it has ${file.size}. Nothing was changed.`);
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      say('That file could not be read. Nothing was changed.');
      return;
    }
    say('');
    if (!await confirm('Replace the high-score table in this browser with the one in that file?')) {
      say('The high-score table was kept.');
      return;
    }
    try {
      await navigator.locks.request(store.lockName, { mode: 'exclusive' }, () => store.write(bytes));
      say('The high-score table was replaced; a game saved from now on merges into it.');
    } catch {
      say('The high-score table could not be stored: the storage of this site is blocked or full.');
    }
  });
}

// The screen as large as the room below the page's own lines allows, in a
// window or in full screen (the touch row stays with the screen).
function fitToRoom(screen) {
  const area = element('screen-area');
  const fit = () => screen.fit(area);
  new ResizeObserver(fit).observe(area);
  fit();
  element('full-screen').addEventListener('click', () => {
    element('game').requestFullscreen?.().catch(() => {});
  });
}

// Starts an edition: `program` its name, `database` the name of the site's
// store of the table; a test page adds a random state and a date.
// A world game or a replay of one (world_game.js) adds `world` or `replay`
// (see bridge.js) and `ended`, called with the exit status instead of the
// page's own last words.
export function startGame({ program, database, randomState = -1, today = null, world = null, replay = null,
  ended = null }) {
  element('served-notice').hidden = true;
  const screen = makeScreen(element('screen'));
  const access = makeAccess({ screen });
  const keys = makeKeys();
  listenToKeyboard(keys, element('typing'));
  makeTouchRow(element('touch-keys'), keys, element('typing'));
  fitToRoom(screen);
  const store = makeTableStore(database, window.Module?.tableStore ?? null);
  offerTableFiles(store);

  let running = null;
  let stopReason = '';
  let framesShown = 0;
  // The font goes to the screen with the game's first frame: an empty screen
  // is not drawn.
  let font = null;
  const started = { firstFrameAt: null, firstWaitAt: null };
  let table = null;
  const cannotStart = (why) => {
    running = false;
    keys.close();
    say(`The game cannot start: ${why}`);
    element('game').hidden = true;
  };
  element('restart').addEventListener('click', () => location.reload());

  const events = {
    frame(at) {
      access.frame(screen.cells);
      if (++framesShown > 1) return;
      started.firstFrameAt = at;
      if (font !== null) screen.setFont(font);
      // Set up for offline play once the game is on the screen, not before.
      setTimeout(() => {
        keepForOffline();
        navigator.storage?.persist?.().catch(() => {});
      }, 0);
    },
    wait() {
      if (started.firstWaitAt === null) started.firstWaitAt = performance.now();
      access.waiting(screen.cells, screen.cursor);
    },
    stopReason(reason) {
      stopReason = reason;
    },
  };
  const flock = (fd, operation) => table.flock(fd, operation);
  const calls = makeDeviceCalls({ edition: program, screen, keys, flock, randomState, today, events, world, replay });

  // For a look from the tests and the benchmarks: what the screen holds,
  // the keys the game was given, and whether it waits for one.
  window.kavelmirPage = {
    cells: screen.cells,
    cursor: screen.cursor,
    blinkCounts: screen.counts,
    keyLog: keys.log,
    show: (...frame) => screen.show(...frame),
    deliverKey: (code) => keys.deliver(code),
    get waitingForKey() { return keys.waiting; },
    get running() { return running; },
    get framesShown() { return framesShown; },
    get firstFrameAt() { return started.firstFrameAt; },
    get firstWaitAt() { return started.firstWaitAt; },
    get tableKeptInTab() { return table?.unstored ?? null; },
  };

  if (typeof WebAssembly !== 'object') {
    cannotStart('this browser does not run WebAssembly, which the game is made of.');
    return;
  }
  running = true;
  fetch('pc8x16.font').then((response) => {
    if (!response.ok) throw new Error(response.statusText);
    return response.arrayBuffer();
  }).then((buffer) => {
    font = new Uint8Array(buffer);
    if (framesShown > 0) screen.setFont(font);
  }).catch(() => cannotStart('its font could not be loaded.'));
  const loading = loadTable(store);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') table?.storeNow();
  });

  switchToWaitingBuild();
  startProgram(calls, {
    preRun: (Module) => loading.then((loaded) => {
      table = keepTableInStorage(Module.FS, store, loaded, say);
      if (loaded.damaged !== null) {
        say(`The high-score table stored in this browser was damaged: it is kept aside as ${loaded.damaged} ` +
          '("Export the damaged table" saves it), and the game starts with an empty table.');
      }
      element('export-damaged').hidden = loaded.kept.length === 0;
    }),
    onExit(status) {
      running = false;
      keys.close();
      if (ended) {
        ended(status, stopReason);
        return;
      }
      say(status === 0 ? 'The game is over. Thank you for playing.' :
        `The game stopped${stopReason ? `: ${stopReason}` : ''}.`);
      element('restart').hidden = false;
    },
    onAbort: () => cannotStart('it stopped on an error of its own.'),
    failed: () => cannotStart('its program could not be loaded.'),
  });
}
