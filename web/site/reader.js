// The page for a screen reader and the keyboard alone: the screen as text
// beside the canvas (from the same frames), what changed said in a polite
// live region once the game waits for a key, the question as the
// description of the element that takes the game's keys, the whole screen,
// the status and the last announcement again on demand (buttons and the
// keys F2, F4 and F8, which no question takes and no browser keeps), the
// focus kept in the game's field, and the settings: the text shown,
// blinking stopped, high contrast.
import { CP437 } from './constants.js';
import { makeAnnouncer } from './announcer.js';
import { questionOf, readingGlyphs, ROWS, screenRows, spoken } from './screen_text.js';
import { statusOnScreen, statusWords } from './status.js';

export const HOTKEYS = Object.freeze({ F2: 'read-screen', F4: 'read-status', F8: 'read-last' });

const glyphs = readingGlyphs(CP437);
const element = (id) => document.getElementById(id);

// Lines of text as the children of `region`, one a line.
function putLines(region, lines) {
  region.replaceChildren(...lines.map((line) => {
    const made = document.createElement('p');
    made.textContent = line;
    return made;
  }));
}

// Said again on demand: a second region, so that the live region itself
// never repeats what did not change; cleared first, so that the same words
// asked for twice are said twice.
function sayOnDemand(lines) {
  const region = element('reading');
  region.replaceChildren();
  setTimeout(() => putLines(region, lines), 50);
}

const SETTINGS_KEY = 'kavelmir.settings';
function storedSettings() {
  try {
    return JSON.parse(localStorage.getItem(SETTINGS_KEY) ?? '{}') ?? {};
  } catch {
    return {};
  }
}
function storeSettings(settings) {
  try {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch { /* a blocked storage forgets the settings, nothing more */ }
}

// `screen` is the canvas's drawing (screen.js): setSteady stops its
// blinking, setHighContrast changes its colours.
export function makeAccess({ screen }) {
  // The element that takes the game's keys: a text box to a screen reader
  // (so that it stays in focus mode and lets B, S and J through), with no
  // caret of its own to blink while the game waits. A phone's keyboard
  // types into the real text field instead (touch.js).
  const typing = element('game-keys');
  const mirrorRows = Array.from({ length: ROWS }, () => document.createElement('div'));
  element('screen-text').replaceChildren(...mirrorRows);
  const announcer = makeAnnouncer({
    limit: 20,
    wholeScreenHint: (count) => `The screen changed: ${count} lines. F2 reads it whole.`,
  });
  let rows = mirrorRows.map(() => '');
  let status = null;
  let lastSaid = [];

  const actions = {
    'read-screen': () => sayOnDemand(rows.map(spoken).filter(Boolean)),
    'read-status': () => sayOnDemand([statusWords(status)]),
    'read-last': () => sayOnDemand(lastSaid.length ? lastSaid : ['Nothing has been said yet.']),
  };
  for (const id of Object.values(HOTKEYS)) element(id).addEventListener('click', actions[id]);

  // Keys for the page, looked at before the game's own listener: the
  // read-again keys read, and a focused control keeps its keys (Enter and
  // Space press a button). Tab and Shift+Tab are the browser's (keys.js).
  window.addEventListener('keydown', (event) => {
    const plain = !event.ctrlKey && !event.metaKey && !event.altKey;
    if (plain && !event.shiftKey && event.key in HOTKEYS) {
      event.preventDefault();
      event.stopImmediatePropagation();
      actions[HOTKEYS[event.key]]();
      return;
    }
    const target = event.target;
    if (target instanceof Element && target.id !== 'typing' && target.closest('button, a, input, label, select')) {
      event.stopImmediatePropagation();
    }
  }, true);
  // A click on the screen, or on a button with the mouse, gives the game its
  // keys back; a button pressed from the keyboard keeps the focus.
  element('screen').addEventListener('click', () => typing.focus());
  for (const control of document.querySelectorAll('#controls button, #settings input')) {
    control.addEventListener('click', (event) => {
      if (event.detail > 0) typing.focus();
    });
  }

  const settings = {
    steady: window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false,
    highContrast: false,
    showText: false,
    ...storedSettings(),
  };
  const apply = () => {
    element('steady').checked = settings.steady;
    element('high-contrast').checked = settings.highContrast;
    element('show-text').setAttribute('aria-pressed', String(settings.showText));
    element('screen-text').classList.toggle('shown', settings.showText);
    screen.setSteady(settings.steady);
    screen.setHighContrast(settings.highContrast);
  };
  const change = (name, value) => {
    settings[name] = value;
    storeSettings(settings);
    apply();
  };
  element('steady').addEventListener('change', (event) => change('steady', event.target.checked));
  element('high-contrast').addEventListener('change', (event) => change('highContrast', event.target.checked));
  element('show-text').addEventListener('click', () => change('showText', !settings.showText));
  apply();
  // Not on a touch screen, which has no keyboard to type into it (the
  // ring round the screen would only be in the way there).
  if (!window.matchMedia?.('(pointer: coarse)').matches) typing.focus();

  return {
    // Every frame the canvas paints.
    frame(cells) {
      const now = screenRows(cells, glyphs);
      now.forEach((text, row) => {
        if (text !== rows[row]) mirrorRows[row].textContent = text;
      });
      rows = now;
      announcer.frame(rows);
    },
    // The game waits for a key at the screen it painted last.
    waiting(cells, cursor) {
      const question = questionOf(cells, cursor, glyphs);
      element('question').textContent = question?.text ?? '';
      status = statusOnScreen(cells, glyphs) ?? status;
      const lines = announcer.waiting(rows, question);
      if (lines.length > 0) {
        putLines(element('announce'), lines);
        lastSaid = lines;
      }
    },
  };
}
