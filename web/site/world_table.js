// The world table beside the site (the same origin, /v1/): today's seed,
// the player's name and secret, games sent and what became of them, and the
// boards. Everything the table answers is outside input: it is checked
// here, and the pages put it in only as text.
export const WORLD_KEY = 'kavelmir.world';  // the player's name and secret, in the site's storage

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const SEED = /^\d{1,5}(\.\d{1,2})?$/;
const SECRET = /^[0-9a-f]{64}$/;
const RUN = /^[1-9]\d{0,15}$/;

export const isRun = (text) => RUN.test(String(text));
export const isDay = (text) => typeof text === 'string' && DAY.test(text);

// A name as a game's name entry takes it: 1 to 30 characters of codes 32
// to 126, no blank at either end.
export const isName = (text) => /^[\x20-\x7e]{1,30}$/.test(text) && text.trim() === text;

async function jsonOf(response) {
  try {
    return await response.json();
  } catch {
    return null;
  }
}

// Why a request did not give what was hoped for, in one line.
function reasonOf(response, body) {
  const said = typeof body?.error === 'string' ? `: ${body.error.slice(0, 200)}` : '';
  return `the world table answered ${response.status}${said}`;
}

export class WorldError extends Error {}

async function request(path, options = {}) {
  let response;
  try {
    response = await fetch(path, { cache: 'no-store', ...options });
  } catch {
    throw new WorldError('the world table cannot be reached');
  }
  return response;
}

// Today's day and seed of `edition`.
export async function today(edition) {
  const response = await request(`/v1/daily/today?edition=${encodeURIComponent(edition)}`);
  const body = await jsonOf(response);
  if (!response.ok) throw new WorldError(reasonOf(response, body));
  if (!isDay(body?.day) || typeof body?.seed !== 'string' || !SEED.test(body.seed)) {
    throw new WorldError('the world table gave no day and seed');
  }
  return { day: body.day, seed: body.seed };
}

export function keptKey() {
  try {
    const key = JSON.parse(localStorage.getItem(WORLD_KEY));
    if (isName(key?.name) && SECRET.test(key?.secret)) return key;
  } catch {
    // nothing usable kept
  }
  return null;
}

// Claims `name`: the key, kept in the site's storage; a WorldError says why
// not (taken, refused, unreachable).
export async function claim(name) {
  const response = await request('/v1/players', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ name }),
  });
  const body = await jsonOf(response);
  if (response.status !== 201) throw new WorldError(reasonOf(response, body));
  if (typeof body?.secret !== 'string' || !SECRET.test(body.secret)) {
    throw new WorldError('the world table gave no secret for the name');
  }
  const key = { name, secret: body.secret };
  localStorage.setItem(WORLD_KEY, JSON.stringify(key));
  return key;
}

// Sends a recording with the player's secret: the run's number.
export async function submit(bytes, key) {
  const response = await request('/v1/runs', {
    method: 'POST',
    headers: { 'Content-Type': 'text/plain', Authorization: `Bearer ${key.secret}` },
    body: bytes,
  });
  const body = await jsonOf(response);
  if (response.status !== 202 && response.status !== 200) throw new WorldError(reasonOf(response, body));
  if (!isRun(body?.run)) throw new WorldError('the world table took the game but gave no run for it');
  return Number(body.run);
}

// What the table says of a run, looked at until it is verified or rejected
// or `seconds` have passed.
export async function runState(run, seconds = 30) {
  for (let look = 0; ; ++look) {
    const response = await request(`/v1/runs/${run}`);
    const body = await jsonOf(response);
    if (!response.ok || typeof body?.state !== 'string') throw new WorldError(reasonOf(response, body));
    if (body.state !== 'queued' || look >= seconds) return body;
    await new Promise((resolve) => setTimeout(resolve, 1000));
  }
}

// A run's recording as bytes; the player's own also while its day is open.
export async function recordingOf(run, key) {
  const headers = key ? { Authorization: `Bearer ${key.secret}` } : {};
  const response = await request(`/v1/runs/${run}.rec`, { headers });
  if (!response.ok) throw new WorldError(reasonOf(response, await jsonOf(response)));
  return new Uint8Array(await response.arrayBuffer());
}

// A day's board of `edition`: its entries, best first, each checked.
export async function board(edition, day) {
  const response = await request(`/v1/daily/${day}?edition=${encodeURIComponent(edition)}`);
  const body = await jsonOf(response);
  if (!response.ok) throw new WorldError(reasonOf(response, body));
  const entries = Array.isArray(body?.entries) ? body.entries : [];
  return entries.filter((entry) => typeof entry?.player === 'string' && Number.isInteger(entry?.net_worth) &&
    Number.isInteger(entry?.place) && isRun(entry?.run)).map((entry) => ({
    place: entry.place, player: entry.player, netWorth: entry.net_worth, dead: entry.dead === true,
    run: Number(entry.run),
  }));
}

export const money = (amount) => `${amount < 0 ? '-' : ''}$${Math.abs(amount).toLocaleString('en-US')}`;

// One line on a verified or rejected run, for the page.
export function runSummary(state) {
  if (state.state === 'queued') {
    return `The world game is queued for verification${typeof state.reason === 'string' ? ` (${state.reason})` : ''}` +
      '; its place shows on the world board once it is verified.';
  }
  if (state.state === 'rejected') {
    return `The world table rejected the game: ${String(state.reason ?? '').slice(0, 200)}`;
  }
  const worth = Number.isInteger(state.net_worth) ? money(state.net_worth) : '?';
  const dead = state.dead === true ? ', dead' : '';
  if (state.counted === true && Number.isInteger(state.place) && isDay(state.day)) {
    return `Your world game is verified: net worth ${worth}${dead}. Place ${state.place} on the world board of ` +
      `${state.day}.`;
  }
  if (state.end === 'ran-out' || state.end === 'cut') {
    return `Your world game is verified: net worth ${worth}${dead}. The game did not end, so it is not on the board.`;
  }
  return `Your world game is verified: net worth ${worth}${dead}. It is not on the board: a player's first ended ` +
    "game of the day, on the day's seed, counts.";
}
