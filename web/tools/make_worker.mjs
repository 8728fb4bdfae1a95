// Makes the site's worker, sw.js, for the folder as built: every file of the
// folder (the worker itself and the test page's files left out) with its
// sha256, and the build's name, made from all of them, so that any change
// makes a new worker and a new cache:
//   node web/tools/make_worker.mjs WORKER_SOURCE FOLDER
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [source, folder] = process.argv.slice(2);
const LEFT_OUT = new Set(['sw.js', 'test.html', 'test_page.js']);
const files = readdirSync(folder).filter((name) => !LEFT_OUT.has(name) && statSync(join(folder, name)).isFile()).sort()
  .map((name) => [name, createHash('sha256').update(readFileSync(join(folder, name))).digest('base64')]);
const build = createHash('sha256').update(JSON.stringify(files)).digest('hex').slice(0, 16);
writeFileSync(join(folder, 'sw.js'), `// Made by web/tools/make_worker.mjs for this build.\nconst BUILD = '${build}';\n` +
  `const FILES = ${JSON.stringify(files)};\n\n${readFileSync(source, 'utf8')}`);
