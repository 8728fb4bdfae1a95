// The player's status as words, from the status box the game draws on its
// screens: the day, the place, cash, debt, bank, guns, health and space.
// The box is found by its labels; the place is the bright white name in its
// header. A screen without the box (the introduction, the high-score table)
// leaves the last status standing.
import { COLUMNS, spoken } from './screen_text.js';

const WHITE_ON_BLUE = 0x1f;

function cellsText(cells, glyphs, row, from, to) {
  let text = '';
  for (let column = from; column <= to; ++column) text += glyphs[cells[2 * ((row - 1) * COLUMNS + column - 1)]];
  return spoken(text);
}

// The status on the screen (rows and columns 1-based, as the game places
// them), or null when the box is not there.
export function statusOnScreen(cells, glyphs) {
  const text = (row, from, to) => cellsText(cells, glyphs, row, from, to);
  if (text(6, 10, 13) !== 'Cash' || text(12, 10, 13) !== 'Bank' || text(8, 10, 13) !== 'Guns') return null;
  const date = text(1, 4, 13);
  const day = /^\d\d-(\d\d)-\d{4}$/.exec(date);
  let place = '';
  for (let column = 1; column <= COLUMNS; ++column) {
    const at = 2 * (2 * COLUMNS + column - 1);
    place += cells[at + 1] === WHITE_ON_BLUE ? glyphs[cells[at]] : ' ';
  }
  const debt = /^Debt (.*)$/.exec(text(14, 10, 29));
  const health = /^Health (-?\d+)$/.exec(text(10, 10, 29));
  const space = /^Space (.*)$/.exec(text(1, 66, 77));
  return {
    day: day ? Number(day[1]) : null,
    date,
    place: spoken(place),
    cash: text(6, 15, 29),
    debt: debt ? debt[1] : null,
    bank: text(12, 15, 29),
    guns: Number(text(8, 27, 29)),
    health: health ? Number(health[1]) : null,
    space: space ? space[1] : '',
  };
}

export function statusWords(status) {
  if (status === null) return 'No status yet: the game has not shown it.';
  return [
    `Day ${status.day ?? '?'} of 31, ${status.date}`,
    status.place ? `in ${status.place}` : null,
    `cash ${status.cash}`,
    status.debt === null ? 'no debt' : `debt ${status.debt}`,
    `bank ${status.bank}`,
    `${status.guns} ${status.guns === 1 ? 'gun' : 'guns'}`,
    `health ${status.health}${status.health !== null && status.health < 50 ? ', low' : ''}`,
    `space ${status.space}`,
  ].filter(Boolean).join('; ') + '.';
}
