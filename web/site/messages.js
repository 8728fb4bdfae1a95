// The page's own lines beside the screen: what it tells the player (one
// status line), the question before a table is replaced, and the notice of
// a new version. Texts only ever go in as text, never as HTML.
const element = (id) => document.getElementById(id);

export function say(text) {
  const message = element('message');
  message.textContent = text;
  message.hidden = text === '';
}

// Asks `question` with the page's two buttons; resolves true for yes.
export function confirm(question) {
  element('confirm-text').textContent = question;
  element('confirm').hidden = false;
  return new Promise((answer) => {
    const done = (yes) => () => {
      element('confirm').hidden = true;
      element('confirm-yes').onclick = null;
      element('confirm-no').onclick = null;
      answer(yes);
    };
    element('confirm-yes').onclick = done(true);
    element('confirm-no').onclick = done(false);
  });
}

// A new version is ready: the notice, and its button's action.
export function offerUpdate(switchNow) {
  element('update').hidden = false;
  element('update-now').onclick = switchNow;
}
