// Makes the page's a11y/cp437.js from the console's own table of code page
// 437 (console/cp437.cpp), so that the screen read as text and the screen
// drawn cannot disagree about a byte:
//   node web/tools/make_cp437.mjs SOURCE_DIR OUTPUT
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [sourceDir, output] = process.argv.slice(2);
const table = /kCp437 = \{([^}]*)\}/.exec(readFileSync(join(sourceDir, 'console/cp437.cpp'), 'utf8'));
const points = table ? [...table[1].matchAll(/0x([0-9A-Fa-f]{4})/g)].map((match) => parseInt(match[1], 16)) : [];
if (points.length !== 256) {
  console.error('make_cp437: the table of console/cp437.cpp is not 256 characters');
  process.exit(1);
}
writeFileSync(output, '// Made by web/tools/make_cp437.mjs from console/cp437.cpp; never edited by hand.\n' +
  `export const CP437 = Object.freeze(${JSON.stringify(points.map((point) => String.fromCodePoint(point)))});\n`);
