// Makes the site's icons from the game's own font and palette: the "$" of
// the page's 8x16 font in bright yellow on the PC's blue, in whole pixels,
// as PNG files of 32, 192 and 512 pixels (the favicon and the installed
// game's icons):
//   node web/tools/make_icons.mjs SOURCE_DIR FONT OUTPUT_DIR
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { sharedConstants } from './make_constants.mjs';

const GLYPH = 0x24;  // "$"
const BACKGROUND = 1;  // blue
const FOREGROUND = 14;  // yellow
const ICON_SIZES = [32, 192, 512];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// An RGB PNG of `size` x `size` whose pixel (x, y) is `colour(x, y)`.
function png(size, colour) {
  const rows = Buffer.alloc(size * (1 + 3 * size));
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const rgb = colour(x, y);
      rows.writeUIntBE(rgb, y * (1 + 3 * size) + 1 + 3 * x, 3);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const [sourceDir, fontPath, outputDir] = process.argv.slice(2);
const { PALETTE } = sharedConstants(sourceDir);
const font = readFileSync(fontPath);
for (const size of ICON_SIZES) {
  // The glyph's 8 x 16 pixels as large as whole pixels allow in three
  // quarters of the icon, centred.
  const scale = Math.max(1, Math.floor((size * 3) / 4 / 16));
  const left = Math.floor((size - 8 * scale) / 2);
  const top = Math.floor((size - 16 * scale) / 2);
  const lit = (x, y) => {
    const [column, row] = [Math.floor((x - left) / scale), Math.floor((y - top) / scale)];
    return column >= 0 && column < 8 && row >= 0 && row < 16 && (font[GLYPH * 16 + row] & (0x80 >> column)) !== 0;
  };
  writeFileSync(join(outputDir, `icon-${size}.png`), png(size, (x, y) => PALETTE[lit(x, y) ? FOREGROUND : BACKGROUND]));
}
