// Makes the page's constants.js from the C++ headers that fix the same
// numbers, so that the program and the page cannot drift apart:
//   node web/tools/make_constants.mjs SOURCE_DIR OUTPUT
// the screen's size, the PC palette, the high-score file's name and size,
// the scan codes of the keys without a character, and how keys and locks are
// passed between the program and the page. A name it cannot find stops the
// build.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

function found(text, pattern, what) {
  const match = pattern.exec(text);
  if (!match) throw new Error(`make_constants: ${what} not found`);
  return match;
}

// The shared numbers by name, read from the headers under `sourceDir`.
export function sharedConstants(sourceDir) {
  const read = (path) => readFileSync(join(sourceDir, path), 'utf8');
  const integer = (text, name, file) =>
    Number(found(text, new RegExp(`constexpr int ${name} = (-?\\d+);`), `${name} in ${file}`)[1]);

  const frame = read('console/frame.hpp');
  const entry = read('engine/state/high_score_entry.hpp');
  const protocol = read('console/browser/page_protocol.hpp');
  const colours = read('console/terminal/colour_codes.cpp');
  const keyHeader = read('console/key.hpp');

  const palette = found(colours, /kVga = \{([^}]*)\}/, 'the VGA palette in colour_codes.cpp')[1]
    .split(',').map((value) => Number(value.trim()));
  if (palette.length !== 16 || palette.some(Number.isNaN)) {
    throw new Error('make_constants: the VGA palette is not 16 colours');
  }

  // The named keys without a character, and the function keys by their rule.
  const scan = (name) => Number(found(keyHeader, new RegExp(`Key ${name} = Key::scan\\((\\w+)\\);`),
    `keys::${name} in key.hpp`)[1]);
  const functionRule = found(keyHeader, /number <= 10 \? (\d+) \+ number : (\d+) \+ number/,
    'the function keys\' rule in key.hpp');
  const functionKey = (number) => Number(functionRule[number <= 10 ? 1 : 2]) + number;

  const scanCodes = {
    ArrowUp: scan('up'), ArrowDown: scan('down'), ArrowLeft: scan('left'), ArrowRight: scan('right'),
    Home: scan('home'), End: scan('end'), PageUp: scan('pageUp'), PageDown: scan('pageDown'),
    Insert: scan('insert'), Delete: scan('del'),
  };
  for (let number = 1; number <= 12; ++number) scanCodes[`F${number}`] = functionKey(number);

  return {
    COLUMNS: integer(frame, 'kScreenColumns', 'frame.hpp'),
    ROWS: integer(frame, 'kScreenRows', 'frame.hpp'),
    PALETTE: palette,
    SCORE_FILE: found(entry, /kHighScoreFileName = "([^"]+)";/, 'kHighScoreFileName')[1],
    SCORE_FILE_SIZE: integer(entry, 'kHighScoreEntries', 'high_score_entry.hpp') *
      integer(entry, 'kHighScoreRecordSize', 'high_score_entry.hpp'),
    SCAN_CODES: scanCodes,
    SHIFT_TAB_SCAN: scan('shiftTab'),
    UNUSED_SCAN: scan('unused'),
    NO_KEY: integer(protocol, 'kNoKey', 'page_protocol.hpp'),
    SCAN_KEY_BASE: integer(protocol, 'kScanKeyBase', 'page_protocol.hpp'),
    LOCK_SHARED: integer(protocol, 'kLockShared', 'page_protocol.hpp'),
    LOCK_EXCLUSIVE: integer(protocol, 'kLockExclusive', 'page_protocol.hpp'),
    LOCK_NON_BLOCKING: integer(protocol, 'kLockNonBlocking', 'page_protocol.hpp'),
    LOCK_RELEASE: integer(protocol, 'kLockRelease', 'page_protocol.hpp'),
    LOCKED: integer(protocol, 'kLocked', 'page_protocol.hpp'),
    HELD_ELSEWHERE: integer(protocol, 'kHeldElsewhere', 'page_protocol.hpp'),
    STORAGE_FAILED: integer(protocol, 'kStorageFailed', 'page_protocol.hpp'),
  };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [sourceDir, output] = process.argv.slice(2);
  const lines = ['// Made by web/tools/make_constants.mjs from the C++ headers; never edited by hand.'];
  for (const [name, value] of Object.entries(sharedConstants(sourceDir))) {
    lines.push(`export const ${name} = Object.freeze(${JSON.stringify(value)});`);
  }
  writeFileSync(output, `${lines.join('\n')}\n`);
}
