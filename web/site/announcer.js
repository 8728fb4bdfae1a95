// What a polite live region says while the game is played: once the game
// waits for a key, the rows that changed since it last said anything, at
// most `limit` of them (above that, that the screen changed and how to hear
// it whole), then the question when it is new. Rows shown only for a moment
// between two waits (a shot, the travel banner's flashes) are said once,
// when something in them is new. A key the game ignores changes nothing and
// so says nothing; nothing is said twice for one change.
import { besidesQuestion, spoken } from './screen_text.js';

const words = (text) => new Set(spoken(text).split(' ').filter(Boolean));

// Whether `text` says anything that neither `before` nor `after` says.
function saysSomethingNew(text, before, after) {
  const known = new Set([...words(before), ...words(after)]);
  return [...words(text)].some((word) => !known.has(word));
}

export function makeAnnouncer({ limit = 20, wholeScreenHint }) {
  let said = null;       // the rows at the last announcement
  let saidQuestion = null;
  let lastFrame = null;
  let passing = [];      // rows shown between two waits: { row, text }

  return {
    // Every frame the game shows, as its rows are read.
    frame(rows) {
      if (lastFrame !== null) {
        for (let row = 0; row < rows.length; ++row) {
          const text = spoken(rows[row]);
          if (text !== '' && text !== spoken(lastFrame[row]) &&
            !passing.some((seen) => seen.row === row && seen.text === text)) {
            passing.push({ row, text });
          }
        }
      }
      lastFrame = rows.slice();
    },

    // The game waits for a key at `rows` and `question` (questionOf, or
    // null): the lines to say, in order (none when nothing changed).
    waiting(rows, question) {
      const before = said ?? rows.map(() => '');
      const lines = [];
      const add = (line) => {
        if (line !== '' && !lines.includes(line)) lines.push(line);
      };
      for (const { row, text } of passing) {
        const now = spoken(rows[row]);
        if (text !== now && !now.startsWith(text) && saysSomethingNew(text, before[row], rows[row])) add(text);
      }
      for (let row = 0; row < rows.length; ++row) {
        if (spoken(rows[row]) === spoken(before[row])) continue;
        const onQuestionRow = question !== null && question.row === row;
        add(onQuestionRow ? besidesQuestion(rows[row], question) : spoken(rows[row]));
      }
      const questionIsNew = question !== null &&
        (saidQuestion === null || question.text !== saidQuestion.text || question.row !== saidQuestion.row);
      let out = lines.length > limit ? [wholeScreenHint(lines.length)] : lines;
      if (questionIsNew) out = [...out.filter((line) => line !== question.text), question.text];
      said = rows.slice();
      saidQuestion = question;
      passing = [];
      lastFrame = rows.slice();
      return out;
    },
  };
}
