// Offline play: the site's worker (sw.js) keeps the files of the build the
// page came from. A new build waits beside it until the page agrees: the
// page tells the player it is ready, and switches at the next start (before
// the game begins) or when the player clicks, never by itself in a game.
import { offerUpdate } from './messages.js';

// Resolves once the page may go on with its start: at once, or after the
// switch to a waiting build (the page then starts again with it).
export async function keepForOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const { serviceWorker } = navigator;
  const switchNow = (waiting) => {
    serviceWorker.addEventListener('controllerchange', () => location.reload(), { once: true });
    waiting.postMessage('switch');
  };
  const offerWhenInstalled = (worker) => {
    worker?.addEventListener('statechange', () => {
      if (worker.state === 'installed' && serviceWorker.controller) offerUpdate(() => switchNow(worker));
    });
  };
  // A build fetched at an earlier visit: this start is the next one.
  const known = await serviceWorker.getRegistration().catch(() => undefined);
  if (known?.waiting && serviceWorker.controller) {
    switchNow(known.waiting);
    await new Promise((resolve) => setTimeout(resolve, 3000));  // the reload comes first
  }
  // Registered (or checked for a new build) beside the start, not before it.
  serviceWorker.register('sw.js').then((registration) => {
    offerWhenInstalled(registration.installing);
    registration.addEventListener('updatefound', () => offerWhenInstalled(registration.installing));
  }).catch(() => {});  // no offline play; the game plays all the same
}
