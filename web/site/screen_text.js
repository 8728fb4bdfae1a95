// The screen as text for a screen reader: each cell's code-page-437 glyph as
// Unicode, the glyphs that only draw (lines, boxes, shades, blocks) and the
// blank fillers read as nothing, text drawn in its own background colour
// (hidden, as the travel banner is between its flashes) read as nothing, and
// colour said in words where the game's colours mean something the text
// does not say:
//   - a low health (red on light grey in the status box): ", low" after it;
//   - the entry just made in the high-score table, or the player's own
//     result below it (bright white on blue on the table's screen, whose
//     title is yellow on blue): "Your result: " before it.
// The debt line is red too, but its own word says it is a debt; questions
// are magenta, and are told as the question instead (questionOf).

export const COLUMNS = 80;
export const ROWS = 25;

const BLUE = 1;
const RED = 4;
const MAGENTA = 5;
const LIGHT_GREY = 7;
const YELLOW = 14;
const WHITE = 15;

const foregroundOf = (attribute) => attribute & 0x0f;
const backgroundOf = (attribute) => (attribute >> 4) & 0x07;

// The blank, the NUL and 255 fill; 176 to 223 are shades, lines, box corners
// and blocks.
export function isSilentGlyph(byte) {
  return byte === 0x00 || byte === 0x20 || byte === 0xff || (byte >= 0xb0 && byte <= 0xdf);
}

// Each of the 256 glyphs as it is read: `cp437` gives each byte's Unicode
// character.
export function readingGlyphs(cp437) {
  return cp437.map((character, byte) => (isSilentGlyph(byte) ? ' ' : character));
}

// Whether a cell shows its glyph: a foreground on a background of the same
// colour hides it.
export const cellShows = (attribute) => foregroundOf(attribute) !== backgroundOf(attribute) % 16;

function cellAt(cells, row, column) {
  const at = 2 * (row * COLUMNS + column);
  return [cells[at], cells[at + 1]];
}

// Row `row` (0-based) as it is read, without the blanks at its end; the
// cells where `colours` holds, when it is given, only.
function rowCharacters(cells, row, glyphs, keep = () => true) {
  let text = '';
  for (let column = 0; column < COLUMNS; ++column) {
    const [byte, attribute] = cellAt(cells, row, column);
    text += cellShows(attribute) && keep(attribute) ? glyphs[byte] : ' ';
  }
  return text.trimEnd();
}

const LOW_HEALTH_ROW = 9;  // row 10 of the screen

function hasColours(cells, row, foreground, background) {
  for (let column = 0; column < COLUMNS; ++column) {
    const [byte, attribute] = cellAt(cells, row, column);
    if (byte !== 0x20 && foregroundOf(attribute) === foreground && backgroundOf(attribute) === background) return true;
  }
  return false;
}

// The 25 rows as they are read, colour words included.
export function screenRows(cells, glyphs) {
  const rows = [];
  const table = hasColours(cells, 0, YELLOW, BLUE);
  for (let row = 0; row < ROWS; ++row) {
    let text = rowCharacters(cells, row, glyphs);
    if (row === LOW_HEALTH_ROW && hasColours(cells, row, RED, LIGHT_GREY) && /Health/.test(text)) {
      text = `${text}, low`;
    }
    if (table && row > 0 && hasColours(cells, row, WHITE, BLUE) && text.trim() !== '') {
      text = `Your result: ${text.trim()}`;
    }
    rows.push(text);
  }
  return rows;
}

// What a row says, for hearing: its words with one blank between them.
export const spoken = (text) => text.replace(/\s+/g, ' ').trim();

const SPACE_PROMPT = 'Press SPACE to continue';
const SPACE_PROMPT_ROW = 24;
const SPACE_PROMPT_COLUMN = 28;

const isQuestionColour = (attribute) =>
  foregroundOf(attribute) === MAGENTA && backgroundOf(attribute) === LIGHT_GREY;

// The question the game waits at: "Press SPACE to continue" while that
// pause is shown, else the text in the question colours on the cursor's row
// while the cursor is shown (or that whole row when it has none); null when
// the game asks nothing. `row` is 0-based.
export function questionOf(cells, cursor, glyphs) {
  let prompt = '';
  for (let column = 0; column < SPACE_PROMPT.length; ++column) {
    const [byte, attribute] = cellAt(cells, SPACE_PROMPT_ROW, SPACE_PROMPT_COLUMN + column);
    prompt += isQuestionColour(attribute) ? glyphs[byte] : ' ';
  }
  if (prompt === SPACE_PROMPT) return { row: SPACE_PROMPT_ROW, text: SPACE_PROMPT };
  if (!cursor.visible) return null;
  const row = cursor.row - 1;
  const asked = spoken(rowCharacters(cells, row, glyphs, isQuestionColour));
  return { row, text: asked || spoken(rowCharacters(cells, row, glyphs)) };
}

// What a row says besides the question on it (the answer typed so far).
export function besidesQuestion(rowText, question) {
  const text = spoken(rowText);
  if (!question) return text;
  const at = text.indexOf(question.text);
  return at < 0 ? text : spoken(text.slice(0, at) + text.slice(at + question.text.length));
}

