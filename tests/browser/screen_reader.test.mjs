// A player who reads the game only as a screen reader does: from Chromium's
// accessibility tree (the screen as text, the live region, the focused
// element's description), never the canvas or the page's script. It plays a
// whole game of each edition choosing its keys from what it reads, and the
// same keys on the scripted device end on the same net worth. On the way:
// the live region never repeats a row that did not change, and whenever the
// page reports that the game waits for a key, the focus is in the game's
// field, the question is its description, and a new question is already the
// last thing the live region said.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { browserKeyFor, openGame, pressKey, startSite, waitForKeyWait } from './support.mjs';
import { readPage } from './screen_reader.mjs';

const referenceGame = process.env.KAVELMIR_REFERENCE_GAME;
let site;
before(async () => { site = await startSite(); });
after(async () => { await site.done(); });

const money = (text) => Number(text.replace(/[$,]/g, ''));
const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The trader who reads: it remembers the prices it has read on the boards,
// buys what is well below the usual price it has seen as far as its money
// and space go, sells where the price is above what it paid (anything on the
// last day), pays the loan shark off once its cash covers the debt, says no
// to every offer and dare, runs from every chase, lets the doctor sew it up,
// and types a name for the table.
function makeTrader() {
  let intent = null;
  let sold = new Set();
  let bought = false;
  let lendersAsked = '';
  let tries = 0;
  const seen = new Map();  // item name -> prices read
  const paid = new Map();

  const board = (screen) => screen.flatMap((line) =>
    [...line.matchAll(/([A-L])> (.+?) \$([\d,]+)/g)].map(([, letter, name, price]) =>
      ({ letter, name, price: money(price) })));
  const panel = (screen) => screen.filter((line) => !line.includes('> '));
  const held = (screen, name) => {
    for (const line of panel(screen)) {
      const found = new RegExp(`(?:^| )${escape(name)} (\\d[\\d,]*)(?: |$)`).exec(line);
      if (found) return money(found[1]);
    }
    return 0;
  };
  const figure = (screen, pattern) => {
    for (const line of screen) {
      const found = pattern.exec(line);
      if (found) return money(found[1]);
    }
    return 0;
  };
  const dateOf = (screen) => screen.map((line) => /^(\d\d-(\d\d)-\d{4}) /.exec(line)).find(Boolean) ?? ['', '', '0'];
  const usual = (name) => {
    const prices = seen.get(name) ?? [];
    return prices.reduce((sum, price) => sum + price, 0) / Math.max(1, prices.length);
  };
  const digits = (count) => [...String(count), '\r'];

  function trade(screen, question) {
    const items = board(screen);
    for (const item of items) seen.set(item.name, [...(seen.get(item.name) ?? []), item.price]);
    const lastDay = Number(dateOf(screen)[2]) === 31;
    const sale = items.find((item) => !sold.has(item.name) && held(screen, item.name) > 0 &&
      (item.price > (paid.get(item.name) ?? 0) || lastDay));
    if (question.includes('S>ell') && sale) {
      intent = { letter: sale.letter, name: sale.name };
      return ['S'];
    }
    const cash = figure(screen, /^Cash \$(-?[\d,]+)/);
    const bargains = items.filter((item) => item.price <= cash && (seen.get(item.name) ?? []).length > 2 &&
      item.price < 0.8 * usual(item.name)).sort((a, b) => a.price / usual(a.name) - b.price / usual(b.name));
    if (question.includes('B>uy') && !bought && !lastDay && bargains.length > 0) {
      intent = { letter: bargains[0].letter, name: bargains[0].name, price: bargains[0].price };
      return ['B'];
    }
    intent = { travel: true };
    return ['J'];
  }

  return {
    // The keys that answer what the player reads; `again` when the game
    // ignored the last answer to the same reading: the next of the answers
    // that fit any question.
    answer({ screen, focused }, again) {
      const question = focused.description;
      tries = again ? tries + 1 : 0;
      if (question === 'Press SPACE to continue') return [' '];
      if (/J>et\?$/.test(question)) return trade(screen, question);
      let found = /You have (\d+)\. How many do you sell\?/.exec(question);
      if (found) {
        sold.add(intent?.name);
        intent = null;
        return digits(Number(found[1]));
      }
      found = /You can afford (\d+)\. How many do you buy\?/.exec(question);
      if (found) {
        bought = true;
        paid.set(intent?.name, intent?.price ?? 0);
        intent = null;
        return digits(Math.max(0, Math.min(Number(found[1]), figure(screen, /Space ([\d,]+)$/))));
      }
      if (intent?.letter && !again) return [intent.letter];
      if (intent?.travel && !again) {
        const places = screen.flatMap((line) => [...line.matchAll(/(\d)\. (.+?)(?= \d\. |$)/g)])
          .map(([, number, name]) => ({ number, name }));
        const header = screen.find((line) => line.startsWith('Stats ')) ?? '';
        const here = places.findIndex((place) => header.includes(place.name));
        intent = null;
        sold = new Set();
        bought = false;
        if (places.length === 6) return [places[(here + 1) % 6].number];
      }
      const debt = figure(screen, /^Debt \$([\d,]+)/);
      const cash = figure(screen, /^Cash \$(-?[\d,]+)/);
      // At home the loan shark asks first, while there is a debt.
      if (/visit|Credit Union/.test(question) && lendersAsked !== dateOf(screen)[1]) {
        lendersAsked = dateOf(screen)[1];
        if (debt > 0) return [cash >= debt ? 'Y' : 'N'];
      }
      if (/How much money do you give him\?$/.test(question)) return digits(debt);
      if (/R>un or F>ight\?$/.test(question)) return ['R'];
      if (/Will you run\?$/.test(question)) return ['Y'];
      if (/doctor sew you up\?$/.test(question)) return ['Y'];
      if (/enter your name:$/.test(question)) return [...'Reader', '\r'];
      if (question === 'Play again?') return ['N'];
      // Any other question: no, or leave, or go on.
      const fallbacks = ['N', '\r', ' ', 'Y', 'J', '1', '2'];
      assert.ok(tries < fallbacks.length, `no key answers "${question}"\n${screen.join('\n')}`);
      return [fallbacks[tries]];
    },
  };
}

const snapshot = (reading) => JSON.stringify([reading.screen, reading.said, reading.focused]);

for (const [program, randomState] of [['kavelmir', 0xA195A3], ['gravolta', 0xD53368]]) {
  test(`a screen-reading player wins a whole game of ${program} from the accessibility tree`, async (t) => {
    const page = await openGame(site, { program, random: randomState, today: '12-05-1996', table: null });
    await page.send('Accessibility.enable');
    const trader = makeTrader();
    const keys = [];
    let reading = null;
    let previous = null;
    let again = false;
    let questionsHeard = 0;
    while (await page.evaluate('kavelmirPage.running') !== false) {
      assert.ok(keys.length < 4000, 'the game ends');
      await waitForKeyWait(page).catch(() => {});
      if (await page.evaluate('kavelmirPage.running') === false) break;
      reading = await readPage(page);
      assert.equal(reading.focused?.role, 'textbox', 'the focus stays in the game');
      assert.equal(reading.focused.name, 'The game: type your answer');
      assert.notEqual(reading.focused.description, '', 'a question is always there to hear');
      if (previous !== null && JSON.stringify(reading.said) !== JSON.stringify(previous.said)) {
        // What is said anew: never a row that stood unchanged on the screen.
        for (const line of reading.said) {
          if (line === reading.focused.description) continue;
          const count = (lines) => lines.filter((shown) => shown === line).length;
          assert.ok(!(count(previous.screen) > 0 && count(previous.screen) === count(reading.screen)),
          `"${line}" said again though it did not change`);
        }
      }
      if (previous !== null && reading.focused.description !== previous.focused.description) {
        assert.equal(reading.said.at(-1), reading.focused.description,
          'a new question is the last thing said by the time the game waits');
        ++questionsHeard;
      }
      again = previous !== null && snapshot(previous) === snapshot(reading);
      const answer = trader.answer(reading, again);
      for (const [index, key] of answer.entries()) {
        if (index > 0) await waitForKeyWait(page);
        keys.push(key);
        await pressKey(page, browserKeyFor(key));
      }
      previous = reading;
    }
    const end = await readPage(page);
    const result = end.screen.find((line) => line.startsWith('Your result: '));
    assert.ok(result, `the table says the player's result\n${end.screen.join('\n')}`);
    const amount = /^Your result: (-?)\$(-?[\d,]+)/.exec(result);
    const netWorth = (amount[1] ? -1 : 1) * money(amount[2]);
    assert.ok(questionsHeard > 100, 'a whole game of questions');
    t.diagnostic(`net worth ${netWorth} after ${keys.length} keys`);

    const folder = mkdtempSync(join(tmpdir(), 'kavelmir-keys-'));
    try {
      writeFileSync(join(folder, 'keys.json'), JSON.stringify(keys));
      const scripted = execFileSync(referenceGame, ['--keys', program, String(randomState), join(folder, 'keys.json')],
        { encoding: 'utf8' });
      assert.equal(netWorth, Number(scripted.trim()), 'the same net worth as the same keys on the scripted device');
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    await page.close();
  });
}
