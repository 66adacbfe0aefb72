// The pages on phones and tablets, through Chromium's device and touch emulation: the PC's
// keys on the screen, large enough to tap and clear of the picture, below it held upright
// and beside it held sideways; a whole application typed through the typing field (text
// as a soft keyboard sends it, one field through a composition) and the keys on the
// screen, saved and downloaded equal to the terminal's file; widescroll's nine windows by
// the arrow keys on the screen.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { PageRig, assertShows, saveScreenshot, settled } = require('./page_rig.js');
const { kRuns, kSavedFileSize } = require('./appgen_runs.js');

const kSizes = [
  { width: 360, height: 640 },
  { width: 390, height: 844 },
  { width: 768, height: 1024 },
];
const kRatios = [1, 2, 3];
const kSmallestTap = 40; // CSS pixels each way
// The page's own margins, and a whole multiple is taken where it is within a tenth of the
// largest size that fits.
const kMargins = 16;
const kSnapShare = 0.9;
const kLastWindow = 8;
const kScreenshotStep = 12; // in the form, the first fields typed

// The page's key for each keyboard key the runs press; Alt-S is saved by Save (Ctrl-S).
const kTouchKeys = {
  ArrowDown: 'ArrowDown',
  ArrowUp: 'ArrowUp',
  ArrowLeft: 'ArrowLeft',
  ArrowRight: 'ArrowRight',
  Enter: 'Enter',
  Backspace: 'Backspace',
  Escape: 'Escape',
  'Control+KeyS': 'save',
  'Alt+KeyS': 'save',
};

let rig;
before(async () => {
  rig = await PageRig.start();
});
after(async () => {
  await rig.stop();
});

const device = ({ width, height }, ratio) => ({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });

const boxOf = (page, selector) =>
  page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
  });

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// A tap, and the click the browser makes of it, which may come after the touch has ended:
// the document hears the click last, once the page's own handlers have taken it.
async function tap(page, selector) {
  const clicked = page.$eval(
    selector,
    (element) =>
      new Promise((resolve) => {
        const heard = (event) => {
          if (!element.contains(event.target)) return;
          element.ownerDocument.removeEventListener('click', heard);
          resolve();
        };
        element.ownerDocument.addEventListener('click', heard);
      }),
  );
  await page.tap(selector);
  await clicked;
  await settled(page);
}

const tapKey = (page, name) => tap(page, `#touch-keys [data-key="${name}"]`);

// A tap on the screen, which gives the typing field the focus (and a phone its keyboard).
async function tapScreen(page) {
  await tap(page, '#screen');
  await page.waitForFunction(() => document.activeElement.id === 'typing');
}

// Text as a phone's keyboard gives it: into the focused typing field, no key events.
async function typeText(session, page, text) {
  await session.send('Input.insertText', { text });
  await settled(page);
}

// As an Android keyboard composes a word before it commits it.
async function composeText(session, page, text) {
  await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  await session.send('Input.insertText', { text });
  await settled(page);
}

test('the keys on the screen: below the picture upright, beside it sideways, clear of it, large enough', async () => {
  for (const size of kSizes) {
    for (const ratio of kRatios) {
      for (const turned of [false, true]) {
        const viewport = turned ? { width: size.height, height: size.width } : size;
        const what = `${viewport.width} x ${viewport.height} at ${ratio}`;
        const page = await rig.open('appgen', device(viewport, ratio));
        const screen = await boxOf(page, '#screen');
        const panel = await boxOf(page, '#touch-keys');
        assert.ok(screen.left >= 0 && screen.right <= viewport.width + 0.5, `${what}: the picture across the screen`);
        if (turned) {
          assert.ok(panel.left >= screen.right, `${what}: the keys beside the picture`);
          assert.ok(screen.bottom <= viewport.height, `${what}: the picture in sight`);
        } else {
          const across = viewport.width - kMargins;
          assert.ok(screen.width >= across * kSnapShare, `${what}: the picture fills the width (${screen.width})`);
          assert.ok(panel.top >= screen.bottom, `${what}: the keys below the picture`);
        }
        const keys = await page.$$eval('#touch-keys button', (buttons) =>
          buttons.map((button) => {
            const box = button.getBoundingClientRect();
            return { name: button.dataset.key, left: box.left, top: box.top, right: box.right, bottom: box.bottom };
          }),
        );
        for (const key of keys) {
          assert.ok(key.right - key.left >= kSmallestTap && key.bottom - key.top >= kSmallestTap, `${what}: ${key.name}`);
          assert.ok(!overlaps(key, screen), `${what}: ${key.name} clear of the picture`);
        }
        await assertShows(page, 'appgen', [], `${what}: the menu`);
        await page.close();
      }
    }
  }
});

const kApplicationDevices = [
  { size: kSizes[0], ratio: 2 },
  { size: kSizes[1], ratio: 3 },
  { size: kSizes[2], ratio: 1 },
];

for (const { size, ratio } of kApplicationDevices) {
  for (const run of kRuns) {
    test(`${run.fixture} by touch at ${size.width} x ${size.height}, ${ratio} device pixels: the terminal's file`, async () => {
      const downloads = await rig.catchDownloads();
      const page = await rig.open('appgen', device(size, ratio));
      const session = await page.target().createCDPSession();
      await tapScreen(page);
      let composed = false;
      for (const [at, step] of run.steps.entries()) {
        if (at === kScreenshotStep && size === kSizes[0]) await saveScreenshot(page, 'browser_phone');
        if (step.type === undefined) {
          await tapKey(page, kTouchKeys[step.press]);
        } else if (!composed && step.type.length > 1) {
          await composeText(session, page, step.type);
          composed = true;
        } else {
          await typeText(session, page, step.type);
        }
      }
      const file = await downloads.next();
      assert.equal(file.name, run.fileName);
      const golden = fs.readFileSync(path.join(process.env.FIXTURES_DIR, 'appgen_run', `${run.fixture}.app`));
      assert.ok(file.bytes.equals(golden), 'the same bytes as the terminal saved');
      assert.equal(await page.$eval('#ended-text', (element) => element.textContent), 'appgen has ended.');
      assert.equal(await page.$eval('[data-key="Enter"]', (button) => button.disabled), true, 'the keys rest');
      await page.close();
    });
  }
}

// The menu's kinds from the top, as their files are named (Courier's in eight letters).
const kKinds = ['ANSi', 'VGA', 'RiP', 'CoDER', 'MoD', 'CoUR', 'DiST'];

test('every kind of application filled in and saved by touch alone', async () => {
  const downloads = await rig.catchDownloads();
  for (const [place, kind] of kKinds.entries()) {
    const page = await rig.open('appgen', device(kSizes[0], 3));
    const session = await page.target().createCDPSession();
    for (let step = 0; step < place; ++step) await tapKey(page, 'ArrowDown');
    await tapKey(page, 'Enter');
    await tapScreen(page);
    await typeText(session, page, 'kip sarn');
    await tapKey(page, 'Enter');
    await typeText(session, page, 'ks');
    await tapKey(page, 'save');
    const file = await downloads.next();
    assert.equal(file.name.toUpperCase(), `KS-${kind}.APP`.toUpperCase(), `the ${kind} form's file`);
    assert.equal(file.bytes.length, kSavedFileSize);
    assert.ok(file.bytes.toString('latin1').toLowerCase().includes('kip sarn'), `the ${kind} form holds what was typed`);
    await page.close();
  }
});

test("widescroll's nine windows by the arrow keys on the screen, held sideways", async () => {
  for (const [size, ratio] of [
    [kSizes[0], 1],
    [kSizes[1], 2],
    [kSizes[2], 3],
  ]) {
    const page = await rig.open('widescroll', device({ width: size.height, height: size.width }, ratio));
    const keys = [];
    for (let window = 1; window <= kLastWindow; ++window) {
      await tapKey(page, 'ArrowRight');
      keys.push('0,77');
      await assertShows(page, 'widescroll', keys, `window ${window}`);
      if (window === 1 && size === kSizes[0]) await saveScreenshot(page, 'browser_phone_sideways');
    }
    for (let window = kLastWindow - 1; window >= 0; --window) {
      await tapKey(page, 'ArrowLeft');
      keys.push('0,75');
    }
    await assertShows(page, 'widescroll', keys, 'back at the first window');
    await tapKey(page, 'Escape');
    assert.equal(await page.$eval('#ended-text', (element) => element.textContent), 'widescroll has ended.');
    await page.close();
  }
});

// The time from the page's start to its first picture on a phone, for the record: as this
// machine runs it, and with the processor slowed four times, as a phone's is.
test('the first picture on a phone-sized screen', async () => {
  for (const slowdown of [1, 4]) {
    const page = await rig.browser.newPage();
    const session = await page.target().createCDPSession();
    await session.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
    await page.setViewport(device(kSizes[0], 2));
    await page.goto(`${rig.site.url}appgen.html`);
    await page.waitForFunction(() => performance.getEntriesByName('first-picture').length > 0);
    const milliseconds = await page.evaluate(() => performance.getEntriesByName('first-picture')[0].startTime);
    console.log(`first picture at 360 x 640, 2 device pixels, processor ${slowdown}x slower: ${milliseconds.toFixed(0)} ms`);
    assert.ok(milliseconds > 0);
    await page.close();
  }
});
