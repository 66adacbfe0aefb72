// appgen on its page: keys in as keyboard events, the canvas against the rasteriser's
// picture of the same run on the scripted host, whole applications from the menu to the
// downloaded file against the terminal's golden files, the break control, a run again.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { PageRig, assertShows, pressKeys, settled } = require('./page_rig.js');

const { backspace, ctrlS, down, enter, escape, kRuns, kSavedFileSize, text } = require('./appgen_runs.js');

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
