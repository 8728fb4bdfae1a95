// Set up before the program (program.js) runs, so that the program loads
// and compiles while the page's modules are still coming: the runtime's
// settings, and a hold on its start until the page hands it the device
// (bridge.js). A program that cannot be loaded is noted for the page.
'use strict';

window.Module = {
  print: () => {},
  printErr: (text) => console.warn(text),
  preRun: [() => {
    window.Module.addRunDependency('page');
    window.Module.waitingForPage = true;
    window.Module.pageArrived?.();
  }],
};
window.addEventListener('error', (event) => {
  if (event.target instanceof HTMLScriptElement && event.target.src.endsWith('/program.js')) {
    window.Module.loadFailed = true;
    window.Module.loadFailedNow?.();
  }
}, true);
