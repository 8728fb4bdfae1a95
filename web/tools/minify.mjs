// Writes a script of the site as the folder ships it: the same program,
// without comments and layout and with short local names (terser), so that
// the sources in web/site stay as readable as they are:
//   node web/tools/minify.mjs module|script SOURCE OUTPUT
// A module keeps the names it exports and imports; a classic script (the
// program's glue, its set-up, the worker) keeps its top-level names, which
// the other scripts of the page share.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { minify } = require('terser');

const [kind, source, output] = process.argv.slice(2);
if (!['module', 'script'].includes(kind) || !output) {
  console.error('usage: node web/tools/minify.mjs module|script SOURCE OUTPUT');
  process.exit(1);
}
try {
  const { code } = await minify(readFileSync(source, 'utf8'), {
    module: kind === 'module',
    ecma: 2020,
    compress: { passes: 2 },
    format: { comments: false },
  });
  writeFileSync(output, `${code}\n`);
} catch (error) {
  console.error(`${source}: ${error.message}${error.line ? ` (line ${error.line})` : ''}`);
  process.exit(1);
}
