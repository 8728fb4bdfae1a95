// Offline play: the site's worker (sw.js) keeps the files of the build the
// page came from. A new build waits beside it until the page agrees: the
// page tells the player it is ready, and switches at the next start (before
// the game begins) or when the player clicks, never by itself in a game.
import { offerUpdate } from './messages.js';

// At the start of a page: a build fetched at an earlier visit and waiting
// takes over now, before the game begins (the page starts again with it).
export async function switchToWaitingBuild() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const known = await navigator.serviceWorker.getRegistration().catch(() => undefined);
  if (known?.waiting && navigator.serviceWorker.controller) switchNow(known.waiting);
}

function switchNow(waiting) {
  navigator.serviceWorker.addEventListener('controllerchange', () => location.reload(), { once: true });
  waiting.postMessage('switch');
}

// Registers the worker (or has it look for a new build); a new build found
// while a page is open is offered, not taken.
export function keepForOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const { serviceWorker } = navigator;
  const offerWhenInstalled = (worker) => {
    worker?.addEventListener('statechange', () => {
      if (worker.state === 'installed' && serviceWorker.controller) offerUpdate(() => switchNow(worker));
    });
  };
  serviceWorker.register('sw.js').then((registration) => {
    offerWhenInstalled(registration.installing);
    registration.addEventListener('updatefound', () => offerWhenInstalled(registration.installing));
  }).catch(() => {});  // no offline play; the game plays all the same
}
