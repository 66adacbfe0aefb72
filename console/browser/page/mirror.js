// The screen as text, for screen readers: the 25 rows in Unicode, kept up to date in the
// page, and a polite announcement of only what changed. The field at the cursor, its label
// and what it holds, when either changes; the highlighted item where the cursor is hidden
// (a menu); a whole new screen's words (the first picture, the closing screen).

const kColumns = 80;
const kRows = 25;
const kCells = kColumns * kRows;
const kNewScreenRows = 12; // a change of this many rows is a new screen
const kCharacterShift = 8;
const kBackgroundMask = 0x70;
const kCursorShows = 1 << 16;
// The form's placeholders for empty places, and the drawing characters (lines, blocks).
const kPlaceholders = /[\u00B7\u2219]/g;
const kDrawing = /[\u2500-\u259F\u25A0]/g;
const kGap = '  ';

// A row's words: drawing characters dropped, runs of blanks made one.
function wordsOf(text) {
  return text.replace(kDrawing, ' ').replace(/\s+/g, ' ').trim();
}

const readable = (text) => /[0-9A-Za-z]{2}/.test(text);

// The stretch of a row around a column, up to a gap of two blanks on either side.
function stretchAt(text, column) {
  let from = Math.min(column, text.length - 1);
  while (from > 0 && text.slice(from - 2, from) !== kGap) --from;
  let to = Math.max(from, column);
  while (to < text.length && text.slice(to, to + 2) !== kGap) ++to;
  return { from, text: text.slice(from, to).trim() };
}

// "Label [what it holds]" as "Label: what it holds"; a field whose label is on the row
// above takes it from there.
function fieldAt(rows, row, column) {
  const { from, text } = stretchAt(rows[row], column);
  const open = text.indexOf('[');
  let label = open >= 0 ? wordsOf(text.slice(0, open)) : '';
  const inside = open >= 0 ? text.slice(open + 1).replace(/\].*$/, '') : text;
  if (!label && row > 0) label = wordsOf(stretchAt(rows[row - 1], from).text);
  const holds = inside.replace(kPlaceholders, '').trim() || 'empty';
  return label ? `${label}: ${holds}` : holds;
}

export class ScreenMirror {
  constructor(mirror, spoken) {
    this.mirror = mirror;
    this.spoken = spoken;
    this.rows = null;
    this.attributes = null;
    this.cursor = null;
    this.said = '';
  }

  // `cells`: the host's screen (browser_screen), read before the next change.
  update(cells) {
    const rows = [];
    const attributes = [];
    for (let row = 0; row < kRows; ++row) {
      let text = '';
      const colours = [];
      for (let column = 0; column < kColumns; ++column) {
        const cell = cells[row * kColumns + column];
        text += String.fromCodePoint(cell >>> kCharacterShift);
        colours.push(cell & 0xff);
      }
      rows.push(text);
      attributes.push(colours.join());
    }
    const cursor = cells[kCells];
    const changed = [];
    for (let row = 0; row < kRows; ++row)
      if (!this.rows || rows[row] !== this.rows[row] || attributes[row] !== this.attributes[row]) changed.push(row);
    if (changed.length === 0 && cursor === this.cursor) return;
    if (changed.length) this.mirror.textContent = rows.join('\n');
    const cellsOf = (row) => Array.from({ length: kColumns }, (_, column) => cells[row * kColumns + column]);
    this.rows = rows;
    this.attributes = attributes;
    this.cursor = cursor;
    if (changed.length >= kNewScreenRows) {
      this.say(rows.map(wordsOf).filter(readable).join('. '));
    } else if (cursor & kCursorShows) {
      this.say(fieldAt(rows, ((cursor >> 8) & 0xff) - 1, (cursor & 0xff) - 1));
    } else {
      const highlighted = changed.find((row) => cellsOf(row).some((cell) => cell & kBackgroundMask));
      if (highlighted !== undefined) this.say(wordsOf(rows[highlighted]));
    }
  }

  say(text) {
    if (!text || text === this.said) return;
    this.said = text;
    this.spoken.textContent = text;
  }
}
