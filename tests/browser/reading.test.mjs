// The page's modules for screen readers, without a browser: the screen read
// as text, the question, the status, the announcements and the colours of
// high contrast. Screens come from the reference screens of tests/golden,
// made into cells as the game hands them to the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { cp437, sourceDir } from './support.mjs';
import { questionOf, readingGlyphs, screenRows, spoken } from '../../web/site/screen_text.js';
import { statusOnScreen, statusWords } from '../../web/site/status.js';
import { makeAnnouncer } from '../../web/site/announcer.js';
import { contrast, MINIMUM_CONTRAST, screenColours } from '../../web/site/contrast.js';

const glyphs = readingGlyphs(cp437);
const byteOf = new Map(cp437.map((character, byte) => [character, byte]));
const palette = readFileSync(join(sourceDir, 'console/terminal/colour_codes.cpp'), 'utf8')
  .match(/kVga = \{([^}]*)\}/)[1].split(',').map((value) => Number(value.trim()));

// A reference screen as the page's cells: [byte, attribute] for each cell;
// cells the case leaves open are blanks.
function goldenScreen(name) {
  const golden = JSON.parse(readFileSync(join(sourceDir, 'tests/golden', `${name}.json`), 'utf8'));
  const cells = new Uint8Array(2 * 80 * 25);
  golden.expect.rows.forEach((rowText, row) => {
    const characters = [...rowText];
    const colours = golden.expect.colours[row].split(/\s+/).filter(Boolean);
    let open = characters.length;
    while (open > 0 && characters[open - 1] === '?') --open;
    for (let column = 0; column < 80; ++column) {
      const code = colours[column] ?? '07';
      cells[2 * (row * 80 + column)] = column < open ? byteOf.get(characters[column]) : 0x20;
      cells[2 * (row * 80 + column) + 1] = parseInt(code[0], 16) | (parseInt(code[1], 16) << 4) |
        (code.endsWith('*') ? 0x80 : 0);
    }
  });
  const [row, column] = golden.expect.cursor;
  return { cells, cursor: { row, column, visible: golden.expect.cursor_visible }, golden };
}
const goldenNames = readdirSync(join(sourceDir, 'tests/golden')).filter((file) => file.endsWith('.json'))
  .map((file) => file.slice(0, -5));

test('box drawing, shades, blocks and blanks read as nothing; letters, digits and signs as themselves', () => {
  for (const byte of [0x00, 0x20, 0xff, 0xb0, 0xb3, 0xba, 0xbb, 0xc9, 0xcd, 0xdb, 0xdf]) {
    assert.equal(glyphs[byte], ' ', `byte ${byte}`);
  }
  for (const [byte, text] of [[0x41, 'A'], [0x24, '$'], [0x3f, '?'], [0x9c, '\u00a3'], [0xe1, '\u00df'], [0x7e, '~']]) {
    assert.equal(glyphs[byte], text, `byte ${byte}`);
  }
});

test('every reference screen reads without box characters, and its words are the screen\'s words', () => {
  for (const name of goldenNames) {
    const { cells, golden } = goldenScreen(name);
    const rows = screenRows(cells, glyphs);
    assert.equal(rows.length, 25);
    for (const [row, text] of rows.entries()) {
      assert.doesNotMatch(text, /[\u2500-\u259f]/, `${name} row ${row + 1}`);
      const shown = golden.expect.rows[row].replace(/\?+$/, '').replace(/[\u2500-\u259f]/g, ' ');
      const hidden = golden.expect.colours[row].split(/\s+/).some((code) => code[0] === code[1] && code !== '11');
      if (!hidden) assert.ok(spoken(text).startsWith(spoken(shown).replace(/^Your result: /, '')) ||
        spoken(text).includes(spoken(shown)), `${name} row ${row + 1}: ${text} for ${shown}`);
    }
  }
});

test('colour said in words: low health, the table entry just made; hidden text reads as nothing', () => {
  const board = goldenScreen('board_day1_kavelmir');
  assert.doesNotMatch(screenRows(board.cells, glyphs)[9], /low/);
  for (let column = 9; column < 29; ++column) board.cells[2 * (9 * 80 + column) + 1] = 0x74;
  assert.match(screenRows(board.cells, glyphs)[9], /Health +\d+, low$/);

  // A result that finds no place in a full table is shown below it, in the
  // colours of an entry just made.
  const table = goldenScreen('high_scores_full_gravolta');
  const rows = screenRows(table.cells, glyphs);
  assert.deepEqual(rows.flatMap((text, row) => (text.startsWith('Your result: ') ? [row + 1] : [])), [24],
    rows.join('\n'));
  assert.equal(rows.filter((text) => /\$[\d,]+ +12-/.test(text)).length, 20, 'the twenty entries');

  const hidden = goldenScreen('board_day1_kavelmir');
  for (let column = 0; column < 80; ++column) hidden.cells[2 * (2 * 80 + column) + 1] = 0x11;
  assert.equal(screenRows(hidden.cells, glyphs)[2], '');
});

test('the question is the SPACE prompt, or the question-coloured text on the cursor\'s row', () => {
  const expected = {
    board_day1_kavelmir: /^Will you B>uy, or J>et\?$/,
    buy_question_gravolta: /How many do you buy\?$/,
    intro_kavelmir: /^Press SPACE to continue$/,
    travel_list_kavelmir: /.+/,
    lenders_kavelmir: /.+\?$/,
    high_scores_place20_kavelmir: /^Play again\?$/,
  };
  for (const name of goldenNames) {
    const { cells, cursor, golden } = goldenScreen(name);
    const question = questionOf(cells, cursor, glyphs);
    const waitsFor = golden.expect.waiting_for?.[0];
    if (waitsFor === 'space') assert.equal(question?.text, 'Press SPACE to continue', name);
    else if (cursor.visible) assert.ok(question && question.row === cursor.row - 1 && question.text !== '', name);
    if (name in expected) assert.match(question?.text ?? '', expected[name], name);
  }
  // With the cursor hidden and no pause shown, nothing is asked.
  const { cells } = goldenScreen('board_day1_kavelmir');
  assert.equal(questionOf(cells, { row: 25, column: 30, visible: false }, glyphs), null);
});

test('the status is read from the box: day, place, cash, debt, bank, guns, health, space', () => {
  const money = (text) => Number(text.replace(/[$,\s]/g, ''));
  let checked = 0;
  for (const name of goldenNames) {
    const { cells, golden } = goldenScreen(name);
    const status = statusOnScreen(cells, glyphs);
    if (golden.expect.rows[5].includes('Cash') !== (status !== null)) assert.fail(`${name}: the box is not found`);
    if (status === null) continue;
    const state = golden.expect.state;
    assert.equal(money(status.cash), state.cash, `${name} cash`);
    assert.equal(money(status.bank), state.bank, `${name} bank`);
    assert.equal(status.debt === null ? 0 : money(status.debt), Math.max(state.debt, 0), `${name} debt`);
    assert.equal(status.health, state.health, `${name} health`);
    // The friend's gift takes its room after the screen is drawn.
    if (name !== 'friend_kavelmir') assert.equal(money(status.space), state.freeSpace, `${name} space`);
    assert.equal(status.guns, state.guns.length, `${name} guns`);
    assert.equal(status.date, state.dateText, `${name} date`);
    assert.equal(status.day, Number(state.dateText.slice(3, 5)), `${name} day`);
    assert.notEqual(status.place, '', `${name} place`);
    const words = statusWords(status);
    for (const part of ['Day ', 'cash ', 'bank ', 'health ', 'space ', ` in ${status.place}`]) {
      assert.ok(words.includes(part), `${name}: ${words}`);
    }
    assert.match(words, status.debt === null ? /no debt/ : /debt \$/);
    ++checked;
  }
  assert.ok(checked >= 10, 'enough screens with the box');
  assert.match(statusWords({ day: 3, date: '12-03-1990', place: 'X', cash: '$1', debt: null, bank: '$0', guns: 1,
    health: 49, space: '100' }), /health 49, low/);
});

const rowsOf = (texts) => Array.from({ length: 25 }, (_, row) => texts[row] ?? '');
const hint = (count) => `The screen changed (${count} lines): F2 reads it whole.`;

test('announcements: changed rows only, the question last and only when new, at most twenty lines', () => {
  const announcer = makeAnnouncer({ limit: 20, wholeScreenHint: hint });
  const question = { row: 24, text: 'Will you J>et?' };
  const first = rowsOf({ 0: '12-01-1990   Space 100', 5: 'Cash $2,000', 24: 'Will you J>et?' });
  announcer.frame(first);
  assert.deepEqual(announcer.waiting(first, question), ['12-01-1990 Space 100', 'Cash $2,000', 'Will you J>et?']);
  // A key the game ignores: the same screen, nothing said.
  announcer.frame(first);
  assert.deepEqual(announcer.waiting(first, question), []);
  // One row changes, the question stays.
  const paid = rowsOf({ ...Object.fromEntries(first.entries()), 5: 'Cash $1,000' });
  announcer.frame(paid);
  assert.deepEqual(announcer.waiting(paid, question), ['Cash $1,000']);
  // An amount typed after its question: the digits, not the question again.
  const amount = { row: 24, text: 'How many do you buy?' };
  const asked = rowsOf({ ...Object.fromEntries(paid.entries()), 24: ' How many do you buy?' });
  announcer.frame(asked);
  assert.deepEqual(announcer.waiting(asked, amount), ['How many do you buy?']);
  const typed = rowsOf({ ...Object.fromEntries(paid.entries()), 24: ' How many do you buy? 12' });
  announcer.frame(typed);
  assert.deepEqual(announcer.waiting(typed, amount), ['12']);
  // A whole new screen of more than twenty lines: the hint, then the question.
  const full = rowsOf(Object.fromEntries(Array.from({ length: 24 }, (_, row) => [row, `line ${row}`])));
  full[24] = 'Play again?';
  announcer.frame(full);
  assert.deepEqual(announcer.waiting(full, { row: 24, text: 'Play again?' }), [hint(24), 'Play again?']);
  // Twenty changed lines are still read.
  const twenty = full.map((text, row) => (row < 20 ? `other ${row}` : text));
  announcer.frame(twenty);
  assert.equal(announcer.waiting(twenty, { row: 24, text: 'Play again?' }).length, 20);
});

test('a banner that flashes between two waits is said once; a shot overwritten by its outcome is said', () => {
  const announcer = makeAnnouncer({ limit: 20, wholeScreenHint: hint });
  const board = rowsOf({ 2: 'Stats Bronx Coat', 24: 'Where to?' });
  announcer.frame(board);
  announcer.waiting(board, { row: 24, text: 'Where to?' });
  for (let flash = 0; flash < 7; ++flash) {
    announcer.frame(rowsOf({ 2: flash % 2 ? 'Stats Coat' : 'Stats Off we go! Coat', 24: 'Where to?' }));
  }
  const shot = rowsOf({ 2: 'Stats Ghetto Coat', 19: ' Bang!' });
  announcer.frame(shot);
  const after = rowsOf({ 2: 'Stats Ghetto Coat', 19: ' You missed.', 24: 'Press SPACE to continue' });
  announcer.frame(after);
  const said = announcer.waiting(after, { row: 24, text: 'Press SPACE to continue' });
  assert.deepEqual(said, ['Stats Off we go! Coat', 'Bang!', 'Stats Ghetto Coat', 'You missed.',
    'Press SPACE to continue']);
  assert.equal(new Set(said).size, said.length, 'nothing twice');

  const extended = makeAnnouncer({ limit: 20, wholeScreenHint: hint });
  extended.frame(rowsOf({ 19: 'You shoot' }));
  const outcome = rowsOf({ 19: 'You shoot and hit one', 24: 'Press SPACE to continue' });
  extended.frame(outcome);
  assert.deepEqual(extended.waiting(outcome, { row: 24, text: 'Press SPACE to continue' }),
    ['You shoot and hit one', 'Press SPACE to continue']);
});

test('high contrast: every pair of two colours at 4.5:1 or more, a colour on itself hidden, the PC palette the default', () => {
  // The PC's question colours, magenta on light grey, are what made this needed.
  assert.ok(Math.abs(contrast(palette[5], palette[7]) - 2.75) < 0.01);
  assert.equal(contrast(0x000000, 0xffffff), 21);
  const faithful = screenColours(palette, false);
  const high = screenColours(palette, true);
  for (let attribute = 0; attribute < 128; ++attribute) {
    const [foreground, background] = [attribute & 0x0f, (attribute >> 4) & 0x07];
    assert.equal(faithful.foregrounds[attribute], palette[foreground]);
    if (foreground === background) {
      assert.equal(high.foregrounds[attribute], high.backgrounds[background], `attribute ${attribute} stays hidden`);
    } else {
      const ratio = contrast(high.foregrounds[attribute], high.backgrounds[background]);
      assert.ok(ratio >= MINIMUM_CONTRAST, `attribute ${attribute}: ${ratio.toFixed(2)}:1`);
    }
  }
  assert.deepEqual(high.backgrounds, palette.slice(0, 8));
  // Pairs that already stand out keep their colours.
  assert.equal(high.foregrounds[0x70], palette[0]);
  assert.equal(high.foregrounds[0x17], palette[7]);
});
