// Makes web/site/pc8x16.font, the page's 8x16 glyphs of code page 437: 256
// glyphs of 16 rows, one byte a row, the leftmost pixel in the top bit.
//
//   node web/tools/make_font.mjs /usr/share/consolefonts/Uni2-VGA16.psf.gz web/site/pc8x16.font
//
// The glyphs come from the VGA-style console font of Debian's
// console-setup-linux (Dmitry Bolkhovityanov's u_vga16, MIT licence; see
// web/site/COPYING.font), found by the Unicode character each byte of code
// page 437 stands for (console/cp437.cpp). The few that font lacks (the
// faces, card suits and arrows below 32, the house, the dark shade and the
// half blocks) are drawn here, and so are the box-drawing characters: that
// font draws the double lines as single ones, and the game's boxes are
// double.
import { readFileSync, writeFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

// Our own drawings, 16 rows each.
const drawn = {
  0x01: [0x00, 0x00, 0x7e, 0x81, 0xa5, 0x81, 0x81, 0xbd, 0x99, 0x81, 0x81, 0x7e, 0x00, 0x00, 0x00, 0x00],
  0x02: [0x00, 0x00, 0x7e, 0xff, 0xdb, 0xff, 0xff, 0xc3, 0xe7, 0xff, 0xff, 0x7e, 0x00, 0x00, 0x00, 0x00],
  0x03: [0x00, 0x00, 0x00, 0x00, 0x6c, 0xfe, 0xfe, 0xfe, 0xfe, 0x7c, 0x38, 0x10, 0x00, 0x00, 0x00, 0x00],
  0x05: [0x00, 0x00, 0x00, 0x18, 0x3c, 0x3c, 0xe7, 0xe7, 0xe7, 0x18, 0x18, 0x3c, 0x00, 0x00, 0x00, 0x00],
  0x06: [0x00, 0x00, 0x00, 0x18, 0x3c, 0x7e, 0xff, 0xff, 0x7e, 0x18, 0x18, 0x3c, 0x00, 0x00, 0x00, 0x00],
  0x08: [0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xe7, 0xc3, 0xc3, 0xe7, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff],
  0x09: [0x00, 0x00, 0x00, 0x00, 0x00, 0x3c, 0x66, 0x42, 0x42, 0x66, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x00],
  0x0a: [0xff, 0xff, 0xff, 0xff, 0xff, 0xc3, 0x99, 0xbd, 0xbd, 0x99, 0xc3, 0xff, 0xff, 0xff, 0xff, 0xff],
  0x0b: [0x00, 0x00, 0x1e, 0x0e, 0x1a, 0x32, 0x78, 0xcc, 0xcc, 0xcc, 0xcc, 0x78, 0x00, 0x00, 0x00, 0x00],
  0x0c: [0x00, 0x00, 0x3c, 0x66, 0x66, 0x66, 0x66, 0x3c, 0x18, 0x7e, 0x18, 0x18, 0x00, 0x00, 0x00, 0x00],
  0x0d: [0x00, 0x00, 0x3f, 0x33, 0x3f, 0x30, 0x30, 0x30, 0x30, 0x70, 0xf0, 0xe0, 0x00, 0x00, 0x00, 0x00],
  0x0e: [0x00, 0x00, 0x7f, 0x63, 0x7f, 0x63, 0x63, 0x63, 0x63, 0x67, 0xe7, 0xe6, 0xc0, 0x00, 0x00, 0x00],
  0x0f: [0x00, 0x00, 0x00, 0x18, 0x18, 0xdb, 0x3c, 0xe7, 0x3c, 0xdb, 0x18, 0x18, 0x00, 0x00, 0x00, 0x00],
  0x10: [0x00, 0x80, 0xc0, 0xe0, 0xf0, 0xf8, 0xfe, 0xf8, 0xf0, 0xe0, 0xc0, 0x80, 0x00, 0x00, 0x00, 0x00],
  0x11: [0x00, 0x02, 0x06, 0x0e, 0x1e, 0x3e, 0xfe, 0x3e, 0x1e, 0x0e, 0x06, 0x02, 0x00, 0x00, 0x00, 0x00],
  0x12: [0x00, 0x00, 0x18, 0x3c, 0x7e, 0x18, 0x18, 0x18, 0x7e, 0x3c, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00],
  0x16: [0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfe, 0xfe, 0xfe, 0xfe, 0x00, 0x00, 0x00, 0x00],
  0x17: [0x00, 0x00, 0x18, 0x3c, 0x7e, 0x18, 0x18, 0x18, 0x7e, 0x3c, 0x18, 0x7e, 0x00, 0x00, 0x00, 0x00],
  0x1c: [0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0xc0, 0xc0, 0xc0, 0xfe, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00],
  0x1d: [0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x6c, 0xfe, 0x6c, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00],
  0x7f: [0x00, 0x00, 0x00, 0x00, 0x10, 0x38, 0x6c, 0xc6, 0xc6, 0xc6, 0xfe, 0x00, 0x00, 0x00, 0x00, 0x00],
  0xb2: Array.from({ length: 16 }, (_, row) => (row % 2 === 0 ? 0xdd : 0x77)),
  0xdc: Array.from({ length: 16 }, (_, row) => (row >= 8 ? 0xff : 0x00)),
  0xdd: Array(16).fill(0xf0),
  0xde: Array(16).fill(0x0f),
  0xdf: Array.from({ length: 16 }, (_, row) => (row < 8 ? 0xff : 0x00)),
};

// The box-drawing characters 179..218 by the style of their arms, up, down,
// left and right: 0 none, 1 single, 2 double.
const boxArms = {
  179: [1, 1, 0, 0], 180: [1, 1, 1, 0], 181: [1, 1, 2, 0], 182: [2, 2, 1, 0], 183: [0, 2, 1, 0],
  184: [0, 1, 2, 0], 185: [2, 2, 2, 0], 186: [2, 2, 0, 0], 187: [0, 2, 2, 0], 188: [2, 0, 2, 0],
  189: [2, 0, 1, 0], 190: [1, 0, 2, 0], 191: [0, 1, 1, 0], 192: [1, 0, 0, 1], 193: [1, 0, 1, 1],
  194: [0, 1, 1, 1], 195: [1, 1, 0, 1], 196: [0, 0, 1, 1], 197: [1, 1, 1, 1], 198: [1, 1, 0, 2],
  199: [2, 2, 0, 1], 200: [2, 0, 0, 2], 201: [0, 2, 0, 2], 202: [2, 0, 2, 2], 203: [0, 2, 2, 2],
  204: [2, 2, 0, 2], 205: [0, 0, 2, 2], 206: [2, 2, 2, 2], 207: [1, 0, 2, 2], 208: [2, 0, 1, 1],
  209: [0, 1, 2, 2], 210: [0, 2, 1, 1], 211: [2, 0, 0, 1], 212: [1, 0, 0, 2], 213: [0, 1, 0, 2],
  214: [0, 2, 0, 1], 215: [2, 2, 1, 1], 216: [1, 1, 2, 2], 217: [1, 0, 1, 0], 218: [0, 1, 0, 1],
};

// The lines of a style across one axis: [first, last] pixel of each, and the
// side each faces (a double line's outer and inner halves face away from
// each other; a single line faces both ways).
const verticalLines = { 1: [{ span: [3, 4], faces: ['left', 'right'] }],
  2: [{ span: [2, 3], faces: ['left'] }, { span: [5, 6], faces: ['right'] }] };
const horizontalLines = { 1: [{ span: [7, 7], faces: ['up', 'down'] }],
  2: [{ span: [5, 5], faces: ['up'] }, { span: [7, 7], faces: ['down'] }] };

// One box character on the 8x16 cell. Each line of an arm runs from the
// cell's edge towards the middle; where it ends depends on what meets it: a
// line with arms of the other axis on every side it faces stops at the
// nearest crossing line (so that double lines leave their inside open), one
// with the opposite arm runs straight through, any other reaches the
// farthest crossing line (so that corners close).
function boxGlyph([up, down, left, right]) {
  const pixels = Array.from({ length: 16 }, () => Array(8).fill(false));
  const arms = { up, down, left, right };
  const axis = (armA, armB, lines, crossStyle, crossLines, size, plot) => {
    // armA runs from 0 up, armB from size-1 down.
    const styleOf = Math.max(arms[armA], arms[armB]);
    if (styleOf === 0) return;
    const cross = crossStyle ? crossLines[crossStyle] : null;
    for (const line of lines[styleOf]) {
      const facesBlocked = line.faces.every((side) => arms[side] !== 0);
      const through = arms[armA] !== 0 && arms[armB] !== 0 && !(facesBlocked && cross && styleOf === 2);
      const reach = (fromStart) => {
        if (!cross) return fromStart ? [0, Math.floor((size - 1) / 2)] : [Math.floor((size - 1) / 2), size - 1];
        const spans = cross.map((c) => c.span);
        const nearest = fromStart ? spans[0] : spans[spans.length - 1];
        const farthest = fromStart ? spans[spans.length - 1] : spans[0];
        const stop = facesBlocked ? nearest : farthest;
        return fromStart ? [0, stop[1]] : [stop[0], size - 1];
      };
      const ranges = through ? [[0, size - 1]] : [];
      if (!through) {
        if (arms[armA] !== 0) ranges.push(reach(true));
        if (arms[armB] !== 0) ranges.push(reach(false));
      }
      for (const [from, to] of ranges) {
        for (let at = from; at <= to; ++at) {
          for (let across = line.span[0]; across <= line.span[1]; ++across) plot(at, across);
        }
      }
    }
  };
  const horizontalStyle = Math.max(left, right);
  const verticalStyle = Math.max(up, down);
  axis('up', 'down', verticalLines, horizontalStyle, horizontalLines, 16, (row, column) => { pixels[row][column] = true; });
  axis('left', 'right', horizontalLines, verticalStyle, verticalLines, 8, (column, row) => { pixels[row][column] = true; });
  return pixels.map((row) => row.reduce((byte, on, column) => byte | (on ? 0x80 >> column : 0), 0));
}

function cp437Table() {
  const source = readFileSync(join(here, '../../console/cp437.cpp'), 'utf8');
  const table = [...source.matchAll(/0x([0-9A-F]{4})/g)].map((match) => parseInt(match[1], 16));
  if (table.length !== 256) throw new Error(`code page table has ${table.length} entries`);
  return table;
}

// A PSF1 font with its Unicode table: the glyph for each code point.
function psfGlyphs(path) {
  const data = gunzipSync(readFileSync(path));
  if (data[0] !== 0x36 || data[1] !== 0x04) throw new Error(`${path}: not a PSF1 font`);
  const mode = data[2];
  const height = data[3];
  if (height !== 16 || (mode & 2) === 0) throw new Error(`${path}: not 8x16 with a Unicode table`);
  const count = mode & 1 ? 512 : 256;
  const glyphs = new Map();
  let at = 4 + count * height;
  for (let glyph = 0; glyph < count; ++glyph) {
    let inSequence = false;
    for (;;) {
      const unit = data.readUInt16LE(at);
      at += 2;
      if (unit === 0xffff) break;
      if (unit === 0xfffe) inSequence = true;
      else if (!inSequence && !glyphs.has(unit)) glyphs.set(unit, data.subarray(4 + glyph * height, 4 + (glyph + 1) * height));
    }
  }
  return glyphs;
}

const [source, target] = process.argv.slice(2);
const glyphs = psfGlyphs(source);
const font = Buffer.alloc(256 * 16);
cp437Table().forEach((codePoint, byte) => {
  const rows = byte in boxArms ? boxGlyph(boxArms[byte]) : byte in drawn ? drawn[byte] : glyphs.get(codePoint);
  if (rows === undefined) throw new Error(`no glyph for byte ${byte} (U+${codePoint.toString(16)})`);
  Buffer.from(rows).copy(font, byte * 16);
});
writeFileSync(target, font);
