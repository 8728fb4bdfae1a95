// The page's half of the browser device: draws the frames the game hands
// over on a canvas in the PC's 16 colours with an 8x16 code-page-437 font,
// turns the keyboard (or the touch keys) into the game's keys, keeps the
// tick counter, and keeps the high-score file kavelmir.sco in the site's
// storage, shared by both editions. Every text the game shows is drawn as
// glyphs; nothing the game or a player writes is ever put into the page as
// HTML.
import { makeAccess } from './a11y/page.js';
import { screenColours } from './a11y/contrast.js';

(() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const GLYPH_WIDTH = 8;
  const GLYPH_HEIGHT = 16;
  const WIDTH = COLUMNS * GLYPH_WIDTH;
  const HEIGHT = ROWS * GLYPH_HEIGHT;
  // The PC's own palette, brown included.
  const PALETTE = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  // The PC's underline cursor: scan lines 13 and 14 of the 16.
  const CURSOR_TOP = 13;
  // The clock's 1193182 / 65536 ticks a second.
  const TICKS_PER_MS = 1193182 / 65536 / 1000;
  // As many keys as the terminal keeps typed ahead.
  const KEY_QUEUE_LIMIT = 256;
  const NO_KEY = -1;
  const SCAN_KEY_BASE = 256;
  const UNUSED_KEY = SCAN_KEY_BASE + 0xff;
  const SCORE_FILE = 'kavelmir.sco';
  const SCORE_FILE_SIZE = 920;
  const STORAGE_KEY = 'kavelmir.sco';
  // Emscripten's (WASI) numbers for the errors a storage failure is told as.
  const ERRNO_ACCES = 2;
  const ERRNO_NOSPC = 51;
  // flock's operations, and what the page tells the program's flock.
  const LOCK_EX = 2;
  const LOCK_NB = 4;
  const LOCK_UN = 8;
  const LOCKED = 0;
  const HELD_ELSEWHERE = 1;
  const STORAGE_FAILED = 2;

  const program = document.body.dataset.program;
  const params = new URLSearchParams(location.search);
  const element = (id) => document.getElementById(id);

  // ---- Keys -------------------------------------------------------------

  // Keys without a character, by their PC scan codes.
  const SCAN_CODES = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79, PageUp: 73, PageDown: 81,
    Insert: 82, Delete: 83, F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
    F11: 133, F12: 134,
  };
  const CHARACTER_KEYS = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };
  // Keys the browser would act on itself (going back a page, scrolling,
  // moving the focus) that the game uses or that mean nothing on the page.
  const KEPT_FROM_BROWSER = new Set(['Enter', 'Backspace', 'Escape', 'Tab', ' ', 'ArrowUp', 'ArrowDown',
    'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown']);

  // The game's key for a keyboard event (as the terminal gives it), or
  // nothing for keys that are the browser's (Ctrl and Meta combinations,
  // lone modifiers).
  function gameKeyFor(event) {
    if (event.ctrlKey || event.metaKey) return null;
    const key = event.key;
    if (key === 'Tab' && event.shiftKey) return SCAN_KEY_BASE + 15;
    if (key in SCAN_CODES) return event.altKey ? UNUSED_KEY : SCAN_KEY_BASE + SCAN_CODES[key];
    if (key in CHARACTER_KEYS) return event.altKey ? UNUSED_KEY : CHARACTER_KEYS[key];
    if ([...key].length !== 1) return null;
    const code = key.codePointAt(0);
    if (event.altKey || code < 0x20 || code > 0x7e) return UNUSED_KEY;
    return code;
  }

  const keyQueue = [];
  let keyWaiter = null;
  // The last keys the game was given, for a look from the tests.
  const keyLog = [];

  function deliverKey(code) {
    keyLog.push(code);
    if (keyLog.length > 32) keyLog.shift();
    if (keyWaiter !== null) {
      const waiter = keyWaiter;
      keyWaiter = null;
      waiter(code);
    } else if (keyQueue.length < KEY_QUEUE_LIMIT) {
      keyQueue.push(code);
    }
  }

  document.addEventListener('keydown', (event) => {
    if (running === false) return;
    const typing = event.target === element('typing');
    const code = gameKeyFor(event);
    if (code === null) return;
    // In the text field a character comes as input (a phone's keyboard
    // sends no usable key code); the other keys come from here.
    if (typing && code >= 0x20 && code <= 0x7e) return;
    // Alt combinations stay the browser's (Alt+Left goes back a page), as
    // the game takes none of them.
    if (!event.altKey && (KEPT_FROM_BROWSER.has(event.key) || (code >= 0x20 && code <= 0x7e))) event.preventDefault();
    deliverKey(code);
  });

  element('typing').addEventListener('input', (event) => {
    const field = event.target;
    if (event.inputType === 'deleteContentBackward') deliverKey(8);
    else if (event.inputType === 'insertLineBreak') deliverKey(13);
    else {
      for (const character of field.value) {
        const code = character.codePointAt(0);
        deliverKey(code >= 0x20 && code <= 0x7e ? code : UNUSED_KEY);
      }
    }
    field.value = '';
  });

  // Every key the game's questions take, for a touch screen; "abc" opens the
  // phone's keyboard for a name.
  const TOUCH_KEYS = [
    ['Space', 32], ['Enter', 13], ['Esc', 27], ['\u2190', 8], ['Y', 89], ['N', 78], ['B', 66], ['S', 83], ['J', 74],
    ['D', 68], ['W', 87], ['R', 82], ['F', 70],
    ...'1234567890'.split('').map((digit) => [digit, digit.charCodeAt(0)]),
    ...'ACEGHIKL'.split('').map((letter) => [letter, letter.charCodeAt(0)]),
  ];
  // Names for the keys whose label a screen reader would not read as the key.
  const TOUCH_KEY_NAMES = { '\u2190': 'Backspace', Esc: 'Escape' };
  for (const [label, code] of TOUCH_KEYS) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    if (label in TOUCH_KEY_NAMES) button.setAttribute('aria-label', TOUCH_KEY_NAMES[label]);
    button.addEventListener('click', () => deliverKey(code));
    element('touch-keys').append(button);
  }
  const keyboardButton = document.createElement('button');
  keyboardButton.type = 'button';
  keyboardButton.textContent = 'abc';
  keyboardButton.setAttribute('aria-label', 'Open the keyboard to type a name');
  keyboardButton.addEventListener('click', () => element('typing').focus());
  element('touch-keys').append(keyboardButton);

  // ---- The screen -------------------------------------------------------

  const screenElement = element('screen');
  const canvasOn = element('canvas-on');
  const canvasOff = element('canvas-off');
  const cursorElement = element('cursor');
  const cells = new Uint8Array(2 * COLUMNS * ROWS);
  const cursor = { row: 1, column: 1, visible: false };
  let font = null;
  let framesShown = 0;

  const toRgba = (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0;
  const toCss = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;
  // Each attribute's foreground and each background as drawn: the PC's
  // own, or high contrast.
  let foregrounds = [];
  let backgrounds = [];
  let cursorColours = [];
  function useColours(highContrast) {
    const colours = screenColours(PALETTE, highContrast);
    foregrounds = colours.foregrounds.map(toRgba);
    backgrounds = colours.backgrounds.map(toRgba);
    cursorColours = colours.foregrounds.map(toCss);
  }
  useColours(false);

  // Both phases of the screen: `on` with every glyph, `off` with blinking
  // glyphs left out. The style shows `off` half the time while anything
  // blinks, so that no script runs for the blinking.
  function render() {
    if (font === null) return;
    const on = new ImageData(WIDTH, HEIGHT);
    const off = new ImageData(WIDTH, HEIGHT);
    const onPixels = new Uint32Array(on.data.buffer);
    const offPixels = new Uint32Array(off.data.buffer);
    let blinking = false;
    for (let row = 0; row < ROWS; ++row) {
      for (let column = 0; column < COLUMNS; ++column) {
        const at = 2 * (row * COLUMNS + column);
        const glyph = cells[at];
        const attribute = cells[at + 1];
        const foreground = foregrounds[attribute & 0x7f];
        const background = backgrounds[(attribute >> 4) & 0x07];
        const blinks = (attribute & 0x80) !== 0;
        blinking ||= blinks;
        for (let y = 0; y < GLYPH_HEIGHT; ++y) {
          const bits = font[glyph * GLYPH_HEIGHT + y];
          let pixel = (row * GLYPH_HEIGHT + y) * WIDTH + column * GLYPH_WIDTH;
          for (let x = 0; x < GLYPH_WIDTH; ++x, ++pixel) {
            const lit = (bits & (0x80 >> x)) !== 0;
            onPixels[pixel] = lit ? foreground : background;
            offPixels[pixel] = lit && !blinks ? foreground : background;
          }
        }
      }
    }
    canvasOn.getContext('2d').putImageData(on, 0, 0);
    if (blinking) canvasOff.getContext('2d').putImageData(off, 0, 0);
    screenElement.classList.toggle('blinking', blinking);
    if (cursor.visible) {
      const at = 2 * ((cursor.row - 1) * COLUMNS + (cursor.column - 1));
      cursorElement.style.left = `${(cursor.column - 1) * GLYPH_WIDTH}px`;
      cursorElement.style.top = `${(cursor.row - 1) * GLYPH_HEIGHT + CURSOR_TOP}px`;
      cursorElement.style.background = cursorColours[cells[at + 1] & 0x7f];
    }
    cursorElement.classList.toggle('shown', cursor.visible);
  }

  // The screen as large as whole pixels allow; smaller than 640 x 400 only
  // where the window is (a phone), and then as large as it fits.
  function fitScreen() {
    const box = element('screen-box');
    const reserved = document.body.scrollHeight - box.offsetHeight;
    const roomWidth = document.documentElement.clientWidth;
    const roomHeight = Math.max(HEIGHT / 4, window.innerHeight - reserved);
    const fit = Math.min(roomWidth / WIDTH, roomHeight / HEIGHT);
    const scale = fit >= 1 ? Math.floor(fit) : fit;
    screenElement.style.transform = `scale(${scale})`;
    box.style.width = `${WIDTH * scale}px`;
    box.style.height = `${HEIGHT * scale}px`;
  }
  window.addEventListener('resize', fitScreen);
  document.addEventListener('fullscreenchange', fitScreen);
  element('full-screen').addEventListener('click', () => {
    element('screen-box').requestFullscreen?.().catch(() => {});
  });

  // ---- Messages and the end of a run -------------------------------------

  function say(text) {
    const message = element('message');
    message.textContent = text;
    message.hidden = text === '';
  }

  let running = null;
  let stopReason = '';

  function ended(status) {
    running = false;
    keyWaiter = null;
    say(status === 0 ? 'The game is over. Thank you for playing.' :
      `The game stopped${stopReason ? `: ${stopReason}` : ''}.`);
    element('restart').hidden = false;
  }
  element('restart').addEventListener('click', () => location.reload());

  function cannotStart(why) {
    running = false;
    say(`The game cannot start: ${why}`);
    element('screen-box').hidden = true;
  }

  // ---- The high-score table in the site's storage --------------------------

  function bytesToText(bytes) {
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text);
  }
  function textToBytes(text) {
    return Uint8Array.from(atob(text), (character) => character.charCodeAt(0));
  }
  function storedTable() {
    const text = localStorage.getItem(STORAGE_KEY);
    return text === null ? null : textToBytes(text);
  }
  function storeTable(bytes) {
    localStorage.setItem(STORAGE_KEY, bytesToText(bytes));
  }
  function storageError(error) {
    return error && error.name === 'QuotaExceededError' ? ERRNO_NOSPC : ERRNO_ACCES;
  }
  function storageErrorText(error) {
    return error && error.name === 'QuotaExceededError' ? 'No space left on device' : 'Permission denied';
  }

  // A table this tab saved that the storage would not take (full, or blocked
  // while the game ran). The game goes on with it: the tab's later reads and
  // saves start from it, so the entry just shown is not lost, and every save
  // tries the storage again.
  let unstoredTable = null;
  function tableForOpen() {
    return unstoredTable !== null ? unstoredTable : storedTable();
  }

  // The game reads and writes kavelmir.sco in its own file system as it does
  // on a disk; the file is brought in from the storage as every open begins
  // and put back as it is closed, so a save merges into what the other tabs
  // saved (the whole read-merge-write runs without a pause). A file closed
  // unchanged is not put back, so that a read never writes over another
  // tab's save.
  // Set once the file system is there: bring the file in afresh for an open
  // descriptor, and let go of a descriptor's lock.
  let reloadScoreFile = () => {};
  const heldLocks = new Map();
  function releaseLock(fd) {
    const release = heldLocks.get(fd);
    heldLocks.delete(fd);
    if (release) release();
  }

  // flock across the site's tabs, with the browser's Web Locks: the lock is
  // the site's, so one tab's read-merge-write of the table never overlaps
  // another's. Once it is had the file is brought in again, as another tab
  // may have saved between the open and the lock.
  function lockFile(fd, operation) {
    if (operation & LOCK_UN) {
      releaseLock(fd);
      return Promise.resolve(LOCKED);
    }
    releaseLock(fd);
    // A browser without Web Locks (none that runs this page lacks them)
    // keeps only the one tab's saves apart.
    if (!navigator.locks) return Promise.resolve(LOCKED);
    const options = { mode: operation & LOCK_EX ? 'exclusive' : 'shared', ifAvailable: (operation & LOCK_NB) !== 0 };
    return new Promise((answer) => {
      navigator.locks.request(STORAGE_KEY, options, (lock) => {
        if (lock === null) {
          answer(HELD_ELSEWHERE);
          return undefined;
        }
        return new Promise((release) => {
          heldLocks.set(fd, release);
          try {
            reloadScoreFile(fd);
            answer(LOCKED);
          } catch (error) {
            releaseLock(fd);
            answer(STORAGE_FAILED);
          }
        });
      });
    });
  }

  function keepScoreFileInStorage(FS) {
    const isScoreFile = (path) => path.split('/').pop() === SCORE_FILE;
    const open = FS.open;
    const close = FS.close;
    const loaded = new Map();
    // The file system's own reads and writes of the file below go round
    // these wrappers.
    let inside = false;
    const untracked = (work) => {
      inside = true;
      try {
        return work();
      } finally {
        inside = false;
      }
    };
    FS.open = function (path, ...rest) {
      if (inside || typeof path !== 'string' || !isScoreFile(path)) return open.call(this, path, ...rest);
      const name = `/${SCORE_FILE}`;
      let bytes;
      try {
        bytes = tableForOpen();
        untracked(() => {
          if (bytes !== null) FS.writeFile(name, bytes);
          else if (FS.analyzePath(name).exists) FS.unlink(name);
        });
      } catch (error) {
        // Storage blocked while the game runs: it goes on with the table this
        // tab already holds, and a save says at its end that it could not be
        // stored. Without such a table there is nothing to go on with.
        if (!FS.analyzePath(name).exists) throw new FS.ErrnoError(storageError(error));
        bytes = untracked(() => FS.readFile(name));
      }
      const stream = open.call(this, path, ...rest);
      loaded.set(stream, bytes);
      return stream;
    };
    reloadScoreFile = (fd) => {
      const stream = FS.getStream(fd);
      if (!stream || !loaded.has(stream)) return;
      let bytes;
      try {
        bytes = tableForOpen();
      } catch (error) {
        return;  // blocked: the table this tab holds stands, as at the open
      }
      const name = `/${SCORE_FILE}`;
      untracked(() => {
        if (bytes !== null) FS.writeFile(name, bytes);
        else FS.truncate(name, 0);
      });
      loaded.set(stream, bytes);
    };
    // The lock is let go only once the table is stored.
    FS.close = function (stream) {
      const fd = stream.fd;
      try {
        const result = close.call(this, stream);
        if (!loaded.has(stream)) return result;
        const before = loaded.get(stream);
        loaded.delete(stream);
        const now = untracked(() => FS.readFile(`/${SCORE_FILE}`));
        const same = before !== null && before.length === now.length && before.every((byte, at) => byte === now[at]);
        if (!same || unstoredTable !== null) {
          try {
            storeTable(now);
            unstoredTable = null;
          } catch (error) {
            // Told as the file error it would be on a disk, beside the game,
            // which goes on: the table it shows stays in this tab.
            unstoredTable = now;
            say(`${SCORE_FILE}: ${storageErrorText(error)}. The high-score table could not be stored ` +
              'in this browser (its storage is blocked or full); it is kept while this page stays open.');
          }
        }
        return result;
      } finally {
        releaseLock(fd);
      }
    };
  }

  element('export').addEventListener('click', () => {
    let bytes = null;
    try {
      bytes = storedTable();
    } catch (error) {
      say('The high-score table cannot be read: this browser blocks the storage of this site.');
      return;
    }
    if (bytes === null || bytes.length !== SCORE_FILE_SIZE) {
      say('There is no high-score table to export yet.');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = SCORE_FILE;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    say(`The high-score table was saved as ${SCORE_FILE}.`);
  });

  let pendingImport = null;
  element('import').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length !== SCORE_FILE_SIZE) {
      say(`That file is not a high-score table: a table is exactly ${SCORE_FILE_SIZE} bytes long, ` +
        `and it has ${bytes.length}. Nothing was changed.`);
      return;
    }
    pendingImport = bytes;
    say('');
    element('confirm-text').textContent = 'Replace the high-score table in this browser with the one in that file?';
    element('confirm').hidden = false;
  });
  element('confirm-yes').addEventListener('click', () => {
    element('confirm').hidden = true;
    try {
      storeTable(pendingImport);
      say('The high-score table was replaced; a game saved from now on merges into it.');
    } catch (error) {
      say('The high-score table could not be stored: the storage of this site is blocked or full.');
    }
    pendingImport = null;
  });
  element('confirm-no').addEventListener('click', () => {
    element('confirm').hidden = true;
    pendingImport = null;
    say('The high-score table was kept.');
  });

  // ---- The device's calls --------------------------------------------------

  const tickOrigin = performance.now();
  const ticks = () => Math.floor((performance.now() - tickOrigin) * TICKS_PER_MS) >>> 0;
  const testDate = /^(\d\d)-(\d\d)-(\d\d\d\d)$/.exec(params.get('today') ?? '');
  const testRandom = params.has('random') ? Number(params.get('random')) : NaN;

  const page = {
    show(frameCells, row, column, visible) {
      cells.set(frameCells);
      cursor.row = row;
      cursor.column = column;
      cursor.visible = visible;
      if (++framesShown === 1) page.firstFrameAt = performance.now();
      render();
      access.frame(cells);
    },
    takeKey() {
      return keyQueue.length > 0 ? keyQueue.shift() : NO_KEY;
    },
    waitKey() {
      access.waiting(cells, cursor);
      if (keyQueue.length > 0) return Promise.resolve(keyQueue.shift());
      if (page.firstWaitAt === null) page.firstWaitAt = performance.now();
      return new Promise((resolve) => { keyWaiter = resolve; });
    },
    // At most a tick for a key, so that polling loops still let the page live.
    pollKey() {
      return new Promise((resolve) => {
        const timer = setTimeout(() => { keyWaiter = null; resolve(NO_KEY); }, 1 / TICKS_PER_MS);
        keyWaiter = (code) => { clearTimeout(timer); resolve(code); };
      });
    },
    discardKeys() {
      keyQueue.length = 0;
    },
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
      const date = testDate ? [Number(testDate[3]), Number(testDate[1]), Number(testDate[2])] :
        [now.getFullYear(), now.getMonth() + 1, now.getDate()];
      return [...date, now.getHours(), now.getMinutes(), now.getSeconds(), Math.floor(now.getMilliseconds() / 10)];
    },
    noteStop(reason) {
      stopReason = reason;
    },
    // A test page's random state (?random=N), or -1 for the clock's seeding.
    lockFile,
    randomState() {
      return Number.isInteger(testRandom) && testRandom >= 0 && testRandom <= 0xffffff ? testRandom : -1;
    },
    // For the tests: what the screen holds and whether the game waits for a
    // key with none left to take.
    cells,
    cursor,
    keyLog,
    get waitingForKey() { return keyWaiter !== null && keyQueue.length === 0; },
    get running() { return running; },
    get framesShown() { return framesShown; },
    firstFrameAt: null,
    firstWaitAt: null,
    deliverKey,
  };
  window.kavelmirPage = page;

  const access = makeAccess({
    screen: {
      setSteady: (steady) => screenElement.classList.toggle('steady', steady),
      setHighContrast(highContrast) {
        useColours(highContrast);
        render();
      },
    },
  });

  // ---- Start ---------------------------------------------------------------

  function start() {
    fitScreen();
    if (typeof WebAssembly !== 'object') {
      cannotStart('this browser does not run WebAssembly, which the game is made of.');
      return;
    }
    try {
      const probe = `${STORAGE_KEY}.probe`;
      localStorage.setItem(probe, '');
      localStorage.removeItem(probe);
    } catch (error) {
      cannotStart('this browser does not let the site keep its high-score table ' +
        '(its storage is blocked or full), and the game needs it.');
      return;
    }
    running = true;
    fetch('pc8x16.font').then((response) => {
      if (!response.ok) throw new Error(response.statusText);
      return response.arrayBuffer();
    }).then((buffer) => {
      font = new Uint8Array(buffer);
      render();
    }).catch(() => cannotStart('its font could not be loaded.'));
    window.Module = {
      kavelmirPage: page,
      print: () => {},
      printErr: (text) => console.warn(text),
      preRun: [() => keepScoreFileInStorage(window.Module.FS)],
      onExit: ended,
      onAbort: () => cannotStart('it stopped on an error of its own.'),
    };
    const script = document.createElement('script');
    script.src = `${program}.js`;
    script.addEventListener('error', () => cannotStart('its program could not be loaded.'));
    document.body.append(script);
  }

  start();
})();
