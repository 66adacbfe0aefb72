// appgen on its page: keys in as keyboard events, the canvas against the rasteriser's
// picture of the same run on the scripted host, whole applications from the menu to the
// downloaded file against the terminal's golden files, the break control, a run again.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { PageRig, assertShows, pressKeys, settled } = require('./page_rig.js');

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

// The same keys as two of appgen_run_test's runs, whose files are in tests/fixtures/appgen_run/.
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

let rig;
before(async () => {
  rig = await PageRig.start([process.env.TEST_PAGES_DIR]);
});
after(async () => {
  await rig.stop();
});

test('the menu, a move in it and a form being typed show as the rasteriser draws them', async () => {
  const page = await rig.open('appgen');
  await assertShows(page, 'appgen', [], 'the menu at start');
  const keys = await pressKeys(page, [down, down, enter, text('Kip'), backspace, text('p s')]);
  await assertShows(page, 'appgen', keys, 'the form with the handle typed');
  // The cursor blinks: the next blink edge draws again, and again as the rasteriser would.
  const drawnAt = await page.evaluate(() => window.browserPage.screen.drawnAt);
  await page.waitForFunction((at) => window.browserPage.screen.drawnAt > at, {}, drawnAt);
  await settled(page);
  await assertShows(page, 'appgen', keys, 'the form at the next blink edge');
});

test('the browser keeps its own shortcuts to itself: every key reaches the program', async () => {
  const page = await rig.open('appgen');
  const functionKeys = [];
  const scans = [59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134];
  scans.forEach((scan, at) => functionKeys.push({ press: `F${at + 1}`, pc: [`0,${scan}`] }));
  // In a text field the function and arrow keys type the characters of their scan codes.
  const steps = [enter, ...functionKeys, { press: 'ArrowLeft', pc: ['0,75'] }, { press: 'Tab', pc: ['9,0'] }];
  const keys = await pressKeys(page, [...steps, backspace]);
  await assertShows(page, 'appgen', keys, 'the function keys typed into the handle');
  const seen = await page.evaluate(() => window.recorded.keys);
  for (const code of ['F1', 'F5', 'F6', 'F11', 'F12', 'Tab', 'Backspace', 'ArrowLeft', 'Enter'])
    assert.ok(seen.some((key) => key.code === code && key.prevented), `${code} was kept from the browser`);
  assert.ok(seen.every((key) => key.prevented), 'no key went on to the browser');
});

for (const run of kRuns) {
  test(`${run.fixture}: the downloaded file is the terminal's, byte for byte, and the closing screen follows`, async () => {
    const downloads = await rig.catchDownloads();
    const page = await rig.open('appgen');
    const keys = await pressKeys(page, run.steps);
    const file = await downloads.next();
    assert.equal(file.name, run.fileName);
    assert.equal(file.bytes.length, kSavedFileSize);
    const golden = fs.readFileSync(path.join(process.env.FIXTURES_DIR, 'appgen_run', `${run.fixture}.app`));
    assert.ok(file.bytes.equals(golden), 'the same bytes as the terminal saved');
    await assertShows(page, 'appgen', keys, 'the closing screen');
    assert.equal(await page.$eval('#ended-text', (element) => element.textContent), 'appgen has ended.');
    assert.equal(await page.$eval('#status a', (link) => link.download), run.fileName);
  });
}

test('Esc leaves the closing screen and the page offers a run again, which starts afresh', async () => {
  const page = await rig.open('appgen');
  const keys = await pressKeys(page, [enter, text('half a handle'), escape]);
  await assertShows(page, 'appgen', keys, 'the closing screen after Esc');
  assert.equal(await page.$eval('#ended', (element) => element.hidden), false);
  await page.click('#again');
  await settled(page);
  assert.equal(await page.$eval('#ended', (element) => element.hidden), true);
  await assertShows(page, 'appgen', [], 'the menu of the new run');
});

test('the break control and Ctrl-Break end the program at once, without saving', async () => {
  const page = await rig.open('appgen');
  const keys = await pressKeys(page, [enter, text('ab')]);
  await page.click('#break');
  await settled(page);
  await assertShows(page, 'appgen', [...keys, 'break'], '^C after the break control');
  assert.equal(await page.$eval('#ended-text', (element) => element.textContent), 'appgen was ended by a break.');
  assert.equal(await page.$eval('#break', (button) => button.disabled), true, 'no break after the end');

  await page.click('#again');
  await settled(page);
  assert.equal(await page.$eval('#break', (button) => button.disabled), false, 'a new run takes a break');
  const breakKeys = await pressKeys(page, [{ press: 'Control+Pause', pc: ['break'] }]);
  await assertShows(page, 'appgen', breakKeys, '^C after Ctrl-Break in the menu');
  assert.equal(await page.$eval('#status a', () => true).catch(() => false), false, 'nothing was saved');
});

// The page's store refuses the file: the run-time error report shows on the screen at the
// cursor, as on the PC, and below it; the exit status is the report's number.
test('a file the store refuses ends the program with the run-time error report on the screen', async () => {
  const page = await rig.open('appgen_refusing_store');
  const keys = await pressKeys(page, [enter, ctrlS]);
  await assertShows(page, 'appgen', ['refuse', ...keys], 'the report at the cursor');
  assert.equal(await page.$eval('#ended-text', (element) => element.textContent), 'appgen ended with exit status 5.');
  assert.equal(await page.evaluate(() => window.browserPage.output), 'Runtime error 005 at 0001:0042.\r\n');
});
