// The touch row: every key the game's questions take, as buttons for a
// touch screen, and "abc" to open the phone's keyboard for a name.
const TOUCH_KEYS = [
  ['Space', 32], ['Enter', 13], ['Esc', 27], ['\u2190', 8], ['Y', 89], ['N', 78], ['B', 66], ['S', 83], ['J', 74],
  ['D', 68], ['W', 87], ['R', 82], ['F', 70],
  ...'1234567890'.split('').map((digit) => [digit, digit.charCodeAt(0)]),
  ...'ACEGHIKL'.split('').map((letter) => [letter, letter.charCodeAt(0)]),
];

export function makeTouchRow(row, keys, typing) {
  const button = (label, action) => {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = label;
    made.addEventListener('click', action);
    row.append(made);
  };
  for (const [label, code] of TOUCH_KEYS) button(label, () => keys.deliver(code));
  button('abc', () => typing.focus());
}
