// An edition's world page: "Play today's world game" (a name claimed once,
// the day's seed, the game recorded in the page and sent at the end, its
// place shown once verified), or with ?replay=RUN the replay of a verified
// game of the world board.
import { startGame } from './game.js';
import { say } from './messages.js';
import { WorldError, claim, isName, isRun, keptKey, recordingOf, runState, runSummary, submit, today }
  from './world_table.js';

const element = (id) => document.getElementById(id);
const program = document.body.dataset.program;
const UNSENT = `kavelmir.world.unsent.${program}`;  // a game the network did not take, sent at the next visit

// Asks for a name on the page's own line until the table gives it.
function claimName() {
  const form = element('world-claim');
  const input = element('world-name');
  const note = element('world-claim-note');
  form.hidden = false;
  input.focus();
  return new Promise((resolve, reject) => {
    const tryName = async () => {
      const name = input.value;
      if (!isName(name)) {
        note.textContent = 'A name has 1 to 30 letters, digits or signs, and no blank at either end.';
        return;
      }
      try {
        const key = await claim(name);
        form.hidden = true;
        resolve(key);
      } catch (error) {
        if (!(error instanceof WorldError) || error.message === 'the world table cannot be reached') reject(error);
        else note.textContent = `That name cannot be had: ${error.message}.`;
      }
    };
    element('world-claim-button').addEventListener('click', tryName);
    input.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') tryName();
    });
  });
}

function keepUnsent(bytes) {
  try {
    localStorage.setItem(UNSENT, Array.from(bytes, (byte) => String.fromCharCode(byte)).join(''));
  } catch {
    // the storage is full or blocked: the game is lost to the table
  }
}

async function send(bytes, key) {
  say('Sending the world game to the world table...');
  try {
    const run = await submit(bytes, key);
    localStorage.removeItem(UNSENT);
    say(runSummary(await runState(run)));
  } catch (error) {
    keepUnsent(bytes);
    say(`The world game could not be sent (${error.message}); it is kept in this browser and sent the next ` +
      'time this page is opened.');
  }
  element('world-board-link').hidden = false;
}

async function playWorldGame() {
  const { seed } = await today(program);
  const key = keptKey() ?? await claimName();
  const unsent = localStorage.getItem(UNSENT);
  if (unsent !== null) await send(Uint8Array.from(unsent, (c) => c.charCodeAt(0)), key);
  let recording = null;
  startGame({
    program,
    database: 'kavelmir',
    world: { seed, recorded: (bytes) => { recording = bytes; } },
    ended(status, reason) {
      if (recording !== null && recording.length > 0) send(recording, key);
      else say(`The game stopped${reason ? `: ${reason}` : ''}.`);
      element('restart').hidden = false;
    },
  });
}

async function replayRun(run) {
  const speed = Number(new URLSearchParams(location.search).get('speed') ?? 1);
  const bytes = await recordingOf(run, keptKey());
  startGame({
    program,
    database: 'kavelmir',
    replay: { bytes, speed: Number.isInteger(speed) && speed >= 0 && speed <= 1000 ? speed : 1 },
    ended(status, reason) {
      say(status === 0 ? 'The replay is over.' : `The replay stopped${reason ? `: ${reason}` : ''}.`);
      element('world-board-link').hidden = false;
    },
  });
}

element('served-notice').hidden = true;
const replay = new URLSearchParams(location.search).get('replay');
(replay === null ? playWorldGame() : isRun(replay) ? replayRun(Number(replay)) :
  Promise.reject(new WorldError('that is no run of the world table')))
  .catch((error) => {
    say(`The world game cannot start: ${error instanceof WorldError ? error.message : 'the page failed'}.`);
    element('world-board-link').hidden = false;
  });
