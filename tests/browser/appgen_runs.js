// Keys for appgen's page tests, each with the PC key it must give the program, and two whole
// runs from the menu to the saved file: the same keys as two of appgen_run_test's runs,
// whose files are in tests/fixtures/appgen_run/.
const kSavedFileSize = 25 * 81 + 62;

const down = { press: 'ArrowDown', pc: ['0,80'] };
const up = { press: 'ArrowUp', pc: ['0,72'] };
const enter = { press: 'Enter', pc: ['13,0'] };
const backspace = { press: 'Backspace', pc: ['8,0'] };
const escape = { press: 'Escape', pc: ['27,0'] };
const ctrlS = { press: 'Control+KeyS', pc: ['19,0'] };
const altS = { press: 'Alt+KeyS', pc: ['0,31'] };

// A pass over a form's fields: the text typed into some of them, by their place in the
// sequence, then Enter, for `fields` fields.
function pass(typed, fields) {
  const steps = [];
  for (let field = 0; field < fields; ++field) steps.push(...(typed[field] ?? []), enter);
  return steps;
}
const text = (type) => ({ type });

const kRuns = [
  {
    fixture: 'CoderDownThreeTimes',
    fileName: 'QS-CoDER.app',
    steps: [
      down,
      down,
      down,
      enter,
      ...pass(
        {
          0: [text('kip sarn')],
          1: [text('ks')],
          2: [text('MACDONALD')],
          3: [text("o'neil")],
          4: [text('555x1234567')],
          5: [text('800555'), backspace, text('6000')],
          6: [text('ny')],
          8: [text('4you')],
          9: [text('c++ and pascal')],
          12: [text('widescroll')],
          20: [text('kip sarn')],
          21: [text('212')],
          25: [text('hello world, this is a long comment line')],
        },
        32,
      ),
      ...pass({ 0: [text('Quill')], 1: [text('q')], 2: [text('ab')] }, 3),
      text('Z'),
      ctrlS,
    ],
  },
  {
    fixture: 'DistUpOnce',
    fileName: 'DS-DiST.APP',
    steps: [
      up,
      enter,
      ...pass(
        {
          0: [text('sysop')],
          1: [text('d1')],
          7: [text('the hq')],
          8: [text('wares and art')],
          10: [text('3105551212')],
          11: [text('renegade')],
          12: [text('999')],
          17: [text('14.4k usr')],
        },
        34,
      ),
      ...pass({ 0: [text('SYSOP'), backspace, backspace, text('x')], 1: [text('ds')] }, 2),
      altS,
    ],
  },
];

module.exports = { altS, backspace, ctrlS, down, enter, escape, kRuns, kSavedFileSize, pass, text, up };
