// The test page, built only for the tests (KAVELMIR_WEB_TEST_PAGE): an
// edition from its address (?program=kavelmir or gravolta), started from a
// known random state (?random=N) on a known date (?today=mm-dd-yyyy), with a
// table of its own that never touches the player's.
import { startGame } from './game.js';

const params = new URLSearchParams(location.search);
const program = params.get('program') === 'gravolta' ? 'gravolta' : 'kavelmir';
const random = params.has('random') ? Number(params.get('random')) : NaN;
const date = /^(\d\d)-(\d\d)-(\d\d\d\d)$/.exec(params.get('today') ?? '');
document.body.dataset.program = program;
document.title = `${program} (test page)`;
startGame({
  program,
  database: 'kavelmir-test',
  randomState: Number.isInteger(random) && random >= 0 && random <= 0xffffff ? random : -1,
  today: date ? [Number(date[3]), Number(date[1]), Number(date[2])] : null,
});
