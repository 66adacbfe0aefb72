// The screen's size on the page: a whole multiple of 720 x 400 where one is near the
// largest size that fits, each device pixel one picture pixel's colour as the screenshot
// shows it; any other size, the 4:3 picture and a narrow screen's included, scaled
// smoothly by the host, the canvas holding the device pixels it covers; the keys named
// beside the screen or below it, in sight.
const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const { PageRig, assertShows, decodePng, readCanvas, saveScreenshot } = require('./page_rig.js');

const kWidth = 720;
const kHeight = 400;

let rig;
before(async () => {
  rig = await PageRig.start();
});
after(async () => {
  await rig.stop();
});

const boxOf = (page, selector) =>
  page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
  });

test('a wide window shows the picture twice its size, every pixel a picture pixel', async () => {
  const page = await rig.open('appgen', { width: 1900, height: 1100 });
  const box = await boxOf(page, '#screen');
  assert.deepEqual({ width: box.width, height: box.height }, { width: 2 * kWidth, height: 2 * kHeight });
  const { pixels, width } = await readCanvas(page);
  assert.equal(width, kWidth, 'the canvas holds the picture itself');
  const shot = decodePng(await (await page.$('#screen')).screenshot());
  assert.equal(shot.width, 2 * kWidth);
  let differing = 0;
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      const source = ((y >> 1) * kWidth + (x >> 1)) * 4;
      if (shot.rgba.readUInt32BE((y * shot.width + x) * 4) !== pixels.readUInt32BE(source)) ++differing;
    }
  }
  assert.equal(differing, 0, 'each 2 x 2 block of the screen is one picture pixel');
});

test('at 1280 x 800 the picture is larger than 1x, smoothly scaled, with the keys beside it in sight', async () => {
  const page = await rig.open('appgen', { width: 1280, height: 800 });
  const screen = await boxOf(page, '#screen');
  assert.ok(screen.width > kWidth, `wider than the picture itself (${screen.width})`);
  assert.ok(Math.abs(screen.height - (screen.width * kHeight) / kWidth) < 1, 'in proportion');
  await assertShows(page, 'appgen', [], 'the menu, scaled');
  const keys = await boxOf(page, '.keys');
  assert.ok(keys.left >= screen.right || keys.top >= screen.bottom, 'the key list beside the screen or below it');
  assert.ok(keys.right <= 1280 && keys.bottom <= 800, 'and in sight');
});

test('the 4:3 choice fills a monitor shape, scaled smoothly, with no beat', async () => {
  const page = await rig.open('widescroll', { width: 1300, height: 1000 });
  const square = await boxOf(page, '#screen');
  await page.click('#aspect');
  await page.waitForFunction(() => document.getElementById('screen').height !== 400);
  const monitor = await boxOf(page, '#screen');
  assert.ok(Math.abs(monitor.height - (monitor.width * 3) / 4) < 1, '4:3');
  assert.ok(monitor.width >= square.width, 'at least as wide as the whole multiple');
  await page.waitForFunction(() => !window.browserPage.screen.frameRequested);
  await assertShows(page, 'widescroll', [], 'the first window at 4:3');
  await saveScreenshot(page, 'browser_four_by_three');
});

test('a narrow screen shows the whole picture smaller, scaled smoothly, the keys named below', async () => {
  const page = await rig.open('appgen', { width: 360, height: 740, deviceScaleFactor: 1 });
  const box = await boxOf(page, '#screen');
  assert.ok(box.width < kWidth && box.width > 300, 'scaled down to fit across');
  assert.ok(box.left >= 0 && box.right <= 360, 'all of it on the screen');
  assert.ok(Math.abs(box.height - (box.width * kHeight) / kWidth) < 1, 'in proportion');
  await assertShows(page, 'appgen', [], 'the menu, scaled down');
  const legend = await page.$eval('.keys', (keys) => keys.textContent);
  for (const named of ['Ctrl-S or Alt-S', 'Esc', 'Enter', 'Backspace'])
    assert.ok(legend.includes(named), `the page names ${named}`);
});
