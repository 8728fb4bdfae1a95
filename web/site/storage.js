// The high-score table in the site's storage: kavelmir.sco's 920 bytes in
// IndexedDB, shared by both editions, read and saved by the program as the
// file it is on a disk. Each save is one transaction under the site's Web
// Lock (the program's flock), so that two tabs never overlap; a table an
// earlier version kept in localStorage is carried over; a damaged or foreign
// value is kept aside as kavelmir.sco.bad, .bad.1, ... as the terminal game
// does; and a storage that is full or blocked never stops the game: it plays
// with the table in the tab, which is stored at the first chance.
import { HELD_ELSEWHERE, LOCK_EXCLUSIVE, LOCK_NON_BLOCKING, LOCK_RELEASE, LOCKED, SCORE_FILE, SCORE_FILE_SIZE,
  STORAGE_FAILED } from './constants.js';

const STORE = 'files';
// Where earlier versions kept the table, in base64.
const LEGACY_KEY = SCORE_FILE;
const KEPT_NAME = new RegExp(`^${SCORE_FILE.replace(/\./g, '\\.')}\\.bad(?:\\.(\\d+))?$`);
const keptNumber = (name) => Number(KEPT_NAME.exec(name)?.[1] ?? 0);
const keptName = (number) => `${SCORE_FILE}.bad${number === 0 ? '' : `.${number}`}`;

const isKeptName = (key) => typeof key === 'string' && KEPT_NAME.test(key);

export const isTable = (value) => value instanceof Uint8Array && value.length === SCORE_FILE_SIZE;
// An empty value is no table, as an empty file is (an earlier version
// stored one where the game had only made sure it could save).
const isEmpty = (value) => value === undefined || value === null || (value instanceof Uint8Array && value.length === 0);

// What a stored value is as bytes, to be kept aside.
function bytesOf(value) {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  return new TextEncoder().encode(typeof value === 'string' ? value : JSON.stringify(value) ?? String(value));
}

const requestDone = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});

// The store of a database `name`: the real pages use one, the test page its
// own. `early` is the store as the page opened and read it before its
// modules came (program_setup.js), taken only when it is this very store.
export function makeTableStore(name, early = null) {
  const ours = early !== null && early.name === name && early.store === STORE && early.file === SCORE_FILE;
  let opening = ours ? early.database : null;
  let firstRead = ours ? early.read : null;
  opening?.catch(() => { opening = null; });
  function database() {
    if (opening === null) {
      opening = new Promise((resolve, reject) => {
        const request = indexedDB.open(name, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(STORE);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      opening.catch(() => { opening = null; });  // tried again at the next use
    }
    return opening;
  }
  // One transaction: `work` makes its requests on the store; resolves with
  // its result once the transaction has committed (a read as soon as its
  // requests have answered: it has nothing to commit).
  async function transact(mode, work) {
    const transaction = (await database()).transaction(STORE, mode);
    const committed = new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onabort = () => reject(transaction.error ?? new DOMException('aborted', 'AbortError'));
    });
    const result = work(transaction.objectStore(STORE));
    if (mode === 'readonly') {
      committed.catch(() => {});
      return result;
    }
    const [value] = await Promise.all([result, committed]);
    return value;
  }
  const keptNames = (store) => requestDone(store.getAllKeys()).then((keys) => keys.filter(isKeptName));

  return {
    lockName: `${name}/${SCORE_FILE}`,
    // What the page read at its start, { value, keys }, once; null when it
    // read nothing.
    takeFirstRead() {
      const read = firstRead;
      firstRead = null;
      return read;
    },
    read: () => transact('readonly', (store) => requestDone(store.get(SCORE_FILE))),
    write: (bytes) => transact('readwrite', (store) => requestDone(store.put(new Uint8Array(bytes), SCORE_FILE))),
    readNamed: (file) => transact('readonly', (store) => requestDone(store.get(file))),
    writeNamed: (file, bytes) => transact('readwrite', (store) => requestDone(store.put(new Uint8Array(bytes), file))),
    clear: () => transact('readwrite', (store) => requestDone(store.clear())),
    // Keeps `bytes` under the first free kept name, the table itself taken
    // away in the same transaction when `instead` is set; resolves with the name.
    keepAside: (bytes, instead) => transact('readwrite', (store) => keptNames(store).then((names) => {
      const taken = new Set(names);
      let number = 0;
      while (taken.has(keptName(number))) ++number;
      store.put(new Uint8Array(bytes), keptName(number));
      if (instead) store.delete(SCORE_FILE);
      return keptName(number);
    })),
    keptNames: () => transact('readonly', keptNames),
    // The newest kept copy as [name, bytes], or null.
    newestKept: () => transact('readonly', (store) => keptNames(store).then((names) => {
      if (names.length === 0) return null;
      const newest = names.sort((a, b) => keptNumber(b) - keptNumber(a))[0];
      return requestDone(store.get(newest)).then((value) => [newest, bytesOf(value)]);
    })),
  };
}

// The old localStorage table, as bytes or as its damaged text; null when
// there is none or it cannot be read.
function legacyValue() {
  try {
    const text = localStorage.getItem(LEGACY_KEY);
    if (text === null) return null;
    try {
      return Uint8Array.from(atob(text), (character) => character.charCodeAt(0));
    } catch {
      return text;
    }
  } catch {
    return null;
  }
}

// Reads the table at the start: carries over an earlier version's, keeps a
// damaged value aside. Resolves with { table, kept: [names], damaged: name },
// where table is null for none; never rejects (a storage that cannot be read
// gives no table, and the game plays without it).
export async function loadTable(store) {
  const result = { table: null, kept: [], damaged: null, stored: true };
  try {
    const first = await store.takeFirstRead()?.catch(() => null) ?? null;
    let value = first === null ? await store.read() : first.value;
    let keys = first?.keys ?? null;
    if (isEmpty(value)) {
      value = undefined;
      const legacy = legacyValue();
      if (legacy !== null) {
        if (isTable(legacy)) await store.write(legacy);
        else if (!isEmpty(legacy)) result.damaged = await store.keepAside(bytesOf(legacy), false);
        keys = null;
        value = isTable(legacy) ? legacy : undefined;
        // Only once the new store has it.
        try { localStorage.removeItem(LEGACY_KEY); } catch { /* blocked: tried again at the next start */ }
      }
    } else if (!isTable(value)) {
      result.damaged = await store.keepAside(bytesOf(value), true);
      value = undefined;
      keys = null;
    }
    result.table = value ?? null;
    result.kept = keys === null ? await store.keptNames() : keys.filter(isKeptName);
  } catch {
    result.stored = false;
  }
  return result;
}

function storageErrorText(error) {
  return error && error.name === 'QuotaExceededError' ? 'No space left on device' : 'Permission denied';
}

// Keeps the program's kavelmir.sco (and the copies it keeps aside) in the
// store: the file is in the program's own file system, brought in afresh
// from the store once its lock is had and put back when a changed file is
// closed, the lock let go only once that is committed. `loaded` is what
// loadTable gave. Returns the program's flock and a `storeNow` for a table
// kept only in the tab.
export function keepTableInStorage(FS, store, loaded, say) {
  const path = `/${SCORE_FILE}`;
  const isScoreFile = (name) => typeof name === 'string' && name.split('/').pop() === SCORE_FILE;
  const isKept = (name) => typeof name === 'string' && KEPT_NAME.test(name.split('/').pop());
  const open = FS.open;
  const close = FS.close;
  // The table as each open descriptor last had it from the store.
  const seen = new Map();
  const keptStreams = new Set();
  const heldLocks = new Map();
  // A table this tab saved that the store would not take (full, or blocked):
  // the game goes on with it, and it is stored at the first chance.
  let unstored = null;
  // The file system's own reads and writes below go round the wrappers.
  let inside = false;
  const untracked = (work) => {
    inside = true;
    try {
      return work();
    } finally {
      inside = false;
    }
  };
  const fileBytes = () => untracked(() => (FS.analyzePath(path).exists ? FS.readFile(path) : null));
  const putFile = (bytes) => untracked(() => {
    if (bytes !== null) FS.writeFile(path, bytes);
    else if (FS.analyzePath(path).exists) FS.truncate(path, 0);
  });

  if (loaded.table !== null) FS.writeFile(path, loaded.table);
  // The names already kept are taken, so the program keeps a new copy under a new name.
  for (const name of loaded.kept) FS.writeFile(`/${name}`, new Uint8Array(0));

  async function storeUnstored() {
    if (unstored === null) return;
    const table = unstored;
    await store.write(table);
    if (unstored === table) unstored = null;
  }

  FS.open = function (name, ...rest) {
    const stream = open.call(this, name, ...rest);
    if (!inside && isScoreFile(name)) seen.set(stream, fileBytes());
    else if (!inside && isKept(name)) keptStreams.add(stream);
    return stream;
  };

  FS.close = function (stream) {
    const { fd } = stream;
    const result = close.call(this, stream);
    let saving = Promise.resolve();
    if (seen.has(stream)) {
      const before = seen.get(stream);
      seen.delete(stream);
      const now = fileBytes();
      // No table and an empty file are the same: an open that created the
      // file stores nothing.
      const was = before ?? new Uint8Array(0);
      const same = now !== null && was.length === now.length && was.every((byte, at) => byte === now[at]);
      if (now !== null && (!same || unstored !== null)) {
        saving = store.write(now).then(() => { unstored = null; }, (error) => {
          // Told as the file error it would be on a disk, beside the game,
          // which goes on: the table it shows stays in this tab.
          unstored = now;
          say(`${SCORE_FILE}: ${storageErrorText(error)}. The high-score table could not be stored ` +
            'in this browser (its storage is blocked or full); it is kept while this page stays open.');
        });
      }
    } else if (keptStreams.has(stream)) {
      keptStreams.delete(stream);
      const name = stream.path.split('/').pop();
      const bytes = untracked(() => FS.readFile(stream.path));
      saving = store.writeNamed(name, bytes).catch(() => {});
    }
    // The lock is let go only once the table is stored.
    const release = heldLocks.get(fd);
    heldLocks.delete(fd);
    if (release) saving.then(release);
    return result;
  };

  // flock across the site's tabs with the browser's Web Locks. Once the
  // lock is had, a table kept only in the tab is stored, and then the file
  // is brought in again, as another tab may have saved since the open.
  function flock(fd, operation) {
    const release = heldLocks.get(fd);
    heldLocks.delete(fd);
    if (release) release();
    if (operation & LOCK_RELEASE) return Promise.resolve(LOCKED);
    const options = { mode: operation & LOCK_EXCLUSIVE ? 'exclusive' : 'shared',
      ifAvailable: (operation & LOCK_NON_BLOCKING) !== 0 };
    return new Promise((answer) => {
      navigator.locks.request(store.lockName, options, async (lock) => {
        if (lock === null) {
          answer(HELD_ELSEWHERE);
          return;
        }
        const held = new Promise((resolve) => heldLocks.set(fd, resolve));
        try {
          await storeUnstored().catch(() => {});
          const stream = FS.getStream(fd);
          if (stream && seen.has(stream) && unstored === null) {
            const value = await store.read().then((stored) => stored ?? null, () => undefined);
            // Blocked, or nothing sound stored: the table this tab holds stands.
            if (value === null || isTable(value)) {
              putFile(value);
              seen.set(stream, value);
            }
          }
          answer(LOCKED);
        } catch {
          heldLocks.get(fd)?.();
          heldLocks.delete(fd);
          answer(STORAGE_FAILED);
        }
        await held;
      });
    });
  }

  // A table kept only in the tab, stored now if the store takes it (when the
  // page is hidden, say).
  function storeNow() {
    if (unstored === null) return Promise.resolve();
    return navigator.locks.request(store.lockName, { mode: 'exclusive' }, () => storeUnstored()).catch(() => {});
  }

  return { flock, storeNow, get unstored() { return unstored; } };
}
