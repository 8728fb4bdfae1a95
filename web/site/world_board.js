// The world board: today's board of an edition and the days before it, best
// first, each game linked to its replay in the browser edition. Names are
// put in as text only.
import { WorldError, board, isDay, money, today } from './world_table.js';

const element = (id) => document.getElementById(id);
const EDITIONS = ['kavelmir', 'gravolta'];
const DAYS_SHOWN = 7;

function earlierDay(day, back) {
  const date = new Date(`${day}T00:00:00Z`);
  date.setUTCDate(date.getUTCDate() - back);
  return date.toISOString().slice(0, 10);
}

function cell(row, text) {
  const td = document.createElement('td');
  td.textContent = text;
  row.append(td);
  return td;
}

async function show(edition, day) {
  element('board-title').textContent = `${edition[0].toUpperCase()}${edition.slice(1)}, ${day}`;
  const body = element('board-entries');
  body.replaceChildren();
  element('board-note').textContent = 'Loading...';
  let entries;
  try {
    entries = await board(edition, day);
  } catch (error) {
    element('board-note').textContent = error instanceof WorldError ? `The board cannot be shown: ${error.message}.` :
      'The board cannot be shown.';
    return;
  }
  element('board-note').textContent = entries.length === 0 ? 'No verified game counts on this day yet.' : '';
  for (const entry of entries) {
    const row = document.createElement('tr');
    cell(row, String(entry.place));
    cell(row, entry.player).className = 'player';
    cell(row, money(entry.netWorth));
    cell(row, entry.dead ? '(R.I.P.)' : '');
    const link = document.createElement('a');
    link.href = `world-${edition}.html?replay=${entry.run}`;
    link.textContent = 'Replay';
    cell(row, '').append(link);
    body.append(row);
  }
}

async function start() {
  const query = new URLSearchParams(location.search);
  const edition = EDITIONS.includes(query.get('edition')) ? query.get('edition') : 'kavelmir';
  for (const name of EDITIONS) {
    const link = element(`edition-${name}`);
    link.href = `world.html?edition=${name}`;
    link.classList.toggle('chosen', name === edition);
  }
  element('play-today').href = `world-${edition}.html`;
  let current;
  try {
    current = (await today(edition)).day;
  } catch (error) {
    element('board-note').textContent = `The world table cannot be reached: ${error.message}.`;
    return;
  }
  const days = element('board-days');
  for (let back = 0; back < DAYS_SHOWN; ++back) {
    const day = earlierDay(current, back);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = back === 0 ? `Today (${day})` : day;
    button.addEventListener('click', () => show(edition, day));
    days.append(button);
  }
  const asked = query.get('day');
  await show(edition, isDay(asked) ? asked : current);
}

start();
