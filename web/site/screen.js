// The PC screen on a canvas: the 80 x 25 cells the game hands over drawn in
// the PC's 16 colours with the 8x16 code-page-437 font, the underline cursor
// and blinking text drawn by a timer at the PC's rates (only when their
// phase changes, and only while anything blinks), and the canvas scaled to
// the room it is given by one rule, in a window as in full screen. Blinking
// can be stopped (the cursor then stays on) and the colours can be those of
// high contrast.
import { COLUMNS, PALETTE, ROWS } from './constants.js';
import { screenColours } from './contrast.js';

export const GLYPH_WIDTH = 8;
export const GLYPH_HEIGHT = 16;
export const WIDTH = COLUMNS * GLYPH_WIDTH;
export const HEIGHT = ROWS * GLYPH_HEIGHT;
// The PC's underline cursor: scan lines 13 and 14 of the 16.
const CURSOR_TOP = 13;
const CURSOR_HEIGHT = 2;
// The VGA's 70 frames a second: the cursor changes every 8 frames, blinking
// text every 16.
export const CURSOR_PHASE_MS = 8000 / 70;
export const TEXT_PHASE_MS = 16000 / 70;

const toRgba = (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0;
const toCss = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;

// The scale of the 640 x 400 screen in a room of `width` x `height` CSS
// pixels: the largest whole scale of 2 or more that fits, else the largest
// that fits, whole or not (nearest-neighbour scaling keeps every pixel in
// a palette colour). Pixels stay square.
export function screenScale(width, height) {
  const fit = Math.max(0, Math.min(width / WIDTH, height / HEIGHT));
  return fit >= 2 ? Math.floor(fit) : fit;
}

export function makeScreen(canvas) {
  // Desynchronized: a blink's drawing goes to the screen by itself, without
  // a frame of the whole page (style, paint, commit) each time.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const cells = new Uint8Array(2 * COLUMNS * ROWS);
  const cursor = { row: 1, column: 1, visible: false };
  // Both phases of the text: `on` with every glyph, `off` with blinking
  // glyphs left out; the rows where anything blinks.
  const on = new ImageData(WIDTH, HEIGHT);
  const off = new ImageData(WIDTH, HEIGHT);
  const onPixels = new Uint32Array(on.data.buffer);
  const offPixels = new Uint32Array(off.data.buffer);
  let blinkTop = -1;
  let blinkBottom = -1;
  let font = null;
  const origin = performance.now();
  let timer = null;
  let shownText = true;
  let shownCursor = false;
  // How often each phase changed on the canvas, and how often it was drawn
  // for them, for a look from the tests.
  const counts = { textPhases: 0, cursorPhases: 0, draws: 0 };
  // Each attribute's foreground (by its low seven bits) and each background
  // as drawn, and whether anything blinks at all.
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
  let steady = false;

  const textPhaseOn = (now) => steady || Math.floor((now - origin) / TEXT_PHASE_MS) % 2 === 0;
  const cursorPhaseOn = (now) => steady || Math.floor((now - origin) / CURSOR_PHASE_MS) % 2 === 0;

  function renderCells() {
    blinkTop = -1;
    for (let row = 0; row < ROWS; ++row) {
      for (let column = 0; column < COLUMNS; ++column) {
        const at = 2 * (row * COLUMNS + column);
        const glyph = cells[at];
        const attribute = cells[at + 1];
        const foreground = foregrounds[attribute & 0x7f];
        const background = backgrounds[(attribute >> 4) & 0x07];
        const blinks = (attribute & 0x80) !== 0;
        if (blinks) {
          if (blinkTop < 0) blinkTop = row;
          blinkBottom = row;
        }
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
  }

  // The cursor's cell as the text shows it, with the underline when it is on.
  function drawCursorCell(cursorOn) {
    const x = (cursor.column - 1) * GLYPH_WIDTH;
    const y = (cursor.row - 1) * GLYPH_HEIGHT;
    context.putImageData(shownText ? on : off, 0, 0, x, y, GLYPH_WIDTH, GLYPH_HEIGHT);
    if (cursorOn) {
      context.fillStyle = cursorColours[cells[2 * ((cursor.row - 1) * COLUMNS + cursor.column - 1) + 1] & 0x7f];
      context.fillRect(x, y + CURSOR_TOP, GLYPH_WIDTH, CURSOR_HEIGHT);
    }
    shownCursor = cursorOn;
  }

  // Draws what changed of the blinking since the last phase, then waits for
  // the next change of a phase, only while anything blinks.
  function drawPhases() {
    timer = null;
    if (font === null) return;
    const now = performance.now();
    const textOn = blinkTop < 0 || textPhaseOn(now);
    const cursorOn = cursor.visible && cursorPhaseOn(now);
    if (textOn !== shownText || cursorOn !== shownCursor) ++counts.draws;
    if (textOn !== shownText) {
      shownText = textOn;
      ++counts.textPhases;
      const top = blinkTop * GLYPH_HEIGHT;
      context.putImageData(textOn ? on : off, 0, 0, 0, top, WIDTH, (blinkBottom + 1) * GLYPH_HEIGHT - top);
      if (cursor.visible && cursor.row - 1 >= blinkTop && cursor.row - 1 <= blinkBottom) drawCursorCell(shownCursor);
    }
    if (cursorOn !== shownCursor) {
      ++counts.cursorPhases;
      drawCursorCell(cursorOn);
    }
    if (steady || (!cursor.visible && blinkTop < 0)) return;
    const phase = cursor.visible ? CURSOR_PHASE_MS : TEXT_PHASE_MS;
    const elapsed = now - origin;
    // A millisecond past the boundary, so that the phase has surely changed.
    timer = setTimeout(drawPhases, (Math.floor(elapsed / phase) + 1) * phase - elapsed + 1);
  }

  function render() {
    if (font === null) return;
    renderCells();
    const now = performance.now();
    shownText = blinkTop < 0 || textPhaseOn(now);
    context.putImageData(shownText ? on : off, 0, 0);
    shownCursor = false;
    if (cursor.visible) drawCursorCell(cursorPhaseOn(now));
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (cursor.visible || blinkTop >= 0) drawPhases();
  }

  return {
    cells,
    cursor,
    counts,
    setFont(bytes) {
      font = bytes;
      render();
    },
    // Blinking text shown and the cursor on for good, or blinking again.
    setSteady(on) {
      steady = on;
      render();
    },
    setHighContrast(on) {
      useColours(on);
      render();
    },
    // A frame from the game: its cells as [byte, attribute] pairs and its cursor.
    show(frameCells, row, column, visible) {
      cells.set(frameCells);
      cursor.row = row;
      cursor.column = column;
      cursor.visible = visible;
      render();
    },
    // Scales the canvas to the room `area` gives and centres it there, in
    // whole device pixels.
    fit(area) {
      const room = area.getBoundingClientRect();
      const scale = screenScale(room.width, room.height);
      const ratio = window.devicePixelRatio || 1;
      const whole = (length) => Math.floor(length * ratio) / ratio;
      const [width, height] = [whole(WIDTH * scale), whole(HEIGHT * scale)];
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
      canvas.style.left = `${whole((room.width - width) / 2)}px`;
      canvas.style.top = `${whole((room.height - height) / 2)}px`;
      return scale;
    },
  };
}
