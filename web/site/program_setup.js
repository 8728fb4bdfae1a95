// The page's first script, run as soon as it is in (it waits neither for
// the page's style nor for its modules): it starts what the game's first
// frame waits for, so that it is done by the time the page's modules have
// come and run: the program's compile (from the fetch the page's preload
// began), the table's store opened and read (handed to storage.js, which
// takes it only for the very store it keeps), and the program itself
// (program.js), its start held until the page hands it the device
// (bridge.js). A program that cannot be loaded is noted for the page.
'use strict';

// Nothing of it is left in the page's global scope.
(() => {
  // A promise nobody may be waiting for yet: its failure is dealt with where
  // it is used.
  const quietly = (promise) => {
    promise.catch(() => {});
    return promise;
  };

  // The program compiled while it comes in (from a server that does not say
  // application/wasm, once all its bytes are in).
  function compileProgram() {
    if (typeof WebAssembly !== 'object') return null;
    const fetchProgram = () => fetch('program.wasm', { credentials: 'same-origin' });
    const streamed = typeof WebAssembly.compileStreaming === 'function' ?
      WebAssembly.compileStreaming(fetchProgram()) : Promise.reject(new Error('no streaming'));
    return quietly(streamed.catch(() => fetchProgram().then((response) => {
      if (!response.ok) throw new Error(`program.wasm: ${response.status}`);
      return response.arrayBuffer();
    }).then((bytes) => WebAssembly.compile(bytes))));
  }

  // The table's store (its database named by the page) opened, and the table
  // and the names the store holds read in one transaction: { name, store,
  // file, database, read }, or null where the storage cannot be opened
  // (storage.js then tries again itself).
  function readTableStore(name) {
    const STORE = 'files';
    const FILE = 'kavelmir.sco';
    if (!name) return null;
    try {
      const request = indexedDB.open(name, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      const database = quietly(new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      }));
      // Done once both have answered (a read has nothing to commit).
      const read = quietly(database.then((opened) => new Promise((resolve, reject) => {
        const store = opened.transaction(STORE, 'readonly').objectStore(STORE);
        const value = store.get(FILE);
        const keys = store.getAllKeys();
        value.onerror = () => reject(value.error);
        keys.onerror = () => reject(keys.error);
        keys.onsuccess = () => resolve({ value: value.result, keys: keys.result });
      })));
      return { name, store: STORE, file: FILE, database, read };
    } catch {
      return null;
    }
  }

  const compiling = compileProgram();
  // The site's other storage (the settings, an earlier version's table) is
  // brought in at its first use, the page waiting for it: done now, while
  // the page's files are still coming.
  try {
    localStorage.getItem('');
  } catch { /* blocked: the page does without it */ }
  // The page's modules may have come first and left their part here.
  const Module = window.Module ??= {};
  const failed = () => {
    Module.loadFailed = true;
    Module.loadFailedNow?.();
  };
  Object.assign(Module, {
    print: () => {},
    printErr: (text) => console.warn(text),
    tableStore: readTableStore(document.currentScript?.dataset.database),
    preRun: [() => {
      Module.addRunDependency('page');
      Module.waitingForPage = true;
      Module.pageArrived?.();
    }],
  });
  if (compiling !== null) {
    Module.instantiateWasm = (imports, receive) => {
      compiling.then((module) => WebAssembly.instantiate(module, imports).then((instance) => [instance, module]))
        .then(([instance, module]) => receive(instance, module), failed);
      return {};
    };
  }
  const program = document.createElement('script');
  program.src = 'program.js';
  program.addEventListener('error', failed);
  document.head.append(program);
})();
