// The keyboard as the game reads it: each key press becomes the key the
// terminal gives for the same key (a character, or a PC scan code), or none
// where the key is the browser's; the keys wait in a queue as many as the
// terminal keeps typed ahead, and a waiting game is handed the next at once.
import { NO_KEY, SCAN_CODES, SCAN_KEY_BASE, SHIFT_TAB_SCAN, UNUSED_SCAN } from './constants.js';

export const UNUSED_KEY = SCAN_KEY_BASE + UNUSED_SCAN;
const KEY_QUEUE_LIMIT = 256;
const CHARACTER_KEYS = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };
// Keys the browser would act on itself (going back a page, scrolling,
// moving the focus) that the game uses or that mean nothing on the page.
const KEPT_FROM_BROWSER = new Set(['Enter', 'Backspace', 'Escape', 'Tab', ' ', 'ArrowUp', 'ArrowDown',
  'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown']);

const printable = (code) => code >= 0x20 && code <= 0x7e;

// The game's key for a keyboard event, or null for keys that are the
// browser's (Ctrl and Meta combinations, lone modifiers).
export function gameKeyFor(event) {
  if (event.ctrlKey || event.metaKey) return null;
  const { key } = event;
  if (key === 'Tab' && event.shiftKey) return SCAN_KEY_BASE + SHIFT_TAB_SCAN;
  if (key in SCAN_CODES) return event.altKey ? UNUSED_KEY : SCAN_KEY_BASE + SCAN_CODES[key];
  if (key in CHARACTER_KEYS) return event.altKey ? UNUSED_KEY : CHARACTER_KEYS[key];
  if ([...key].length !== 1) return null;
  const code = key.codePointAt(0);
  return event.altKey || !printable(code) ? UNUSED_KEY : code;
}

// The game's key for a character typed into a text field.
export const gameKeyForCharacter = (character) => {
  const code = character.codePointAt(0);
  return printable(code) ? code : UNUSED_KEY;
};

export function makeKeys() {
  const queue = [];
  let waiter = null;
  // The last keys the game was given, for a look from the tests.
  const log = [];
  let open = true;

  function deliver(code) {
    if (!open) return;
    log.push(code);
    if (log.length > 32) log.shift();
    if (waiter !== null) {
      const waiting = waiter;
      waiter = null;
      waiting(code);
    } else if (queue.length < KEY_QUEUE_LIMIT) {
      queue.push(code);
    }
  }

  return {
    log,
    deliver,
    // No more keys: the game has ended.
    close() {
      open = false;
      waiter = null;
    },
    take: () => (queue.length > 0 ? queue.shift() : NO_KEY),
    wait() {
      if (queue.length > 0) return Promise.resolve(queue.shift());
      return new Promise((resolve) => { waiter = resolve; });
    },
    // A key, or NO_KEY after `ms` without one.
    poll(ms) {
      return new Promise((resolve) => {
        const timer = setTimeout(() => { waiter = null; resolve(NO_KEY); }, ms);
        waiter = (code) => { clearTimeout(timer); resolve(code); };
      });
    },
    discard() {
      queue.length = 0;
    },
    get waiting() { return waiter !== null && queue.length === 0; },
  };
}

// Takes the document's key presses, and the characters typed into the text
// field `typing` (a phone's keyboard sends no usable key codes).
export function listenToKeyboard(keys, typing) {
  document.addEventListener('keydown', (event) => {
    const code = gameKeyFor(event);
    if (code === null) return;
    if (event.target === typing && printable(code)) return;  // it comes as input
    // Alt combinations stay the browser's (Alt+Left goes back a page), as
    // the game takes none of them.
    if (!event.altKey && (KEPT_FROM_BROWSER.has(event.key) || printable(code))) event.preventDefault();
    keys.deliver(code);
  });
  typing.addEventListener('input', (event) => {
    if (event.inputType === 'deleteContentBackward') keys.deliver(CHARACTER_KEYS.Backspace);
    else if (event.inputType === 'insertLineBreak') keys.deliver(CHARACTER_KEYS.Enter);
    else for (const character of typing.value) keys.deliver(gameKeyForCharacter(character));
    typing.value = '';
  });
}
