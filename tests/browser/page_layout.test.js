// The screen's size on the page: the largest whole multiple of 720 x 400 that fits, each
// device pixel one picture pixel's colour as the screenshot shows it; the 4:3 picture; a
// narrow screen that gets the whole picture scaled down; the keys named beside the screen.
const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const { PageRig, decodePng, readCanvas } = require('./page_rig.js');

const kWidth = 720;
const kHeight = 400;

let rig;
before(async () => {
  rig = await PageRig.start();
});
after(async () => {
  await rig.stop();
});

const screenBox = (page) =>
  page.$eval('#screen', (canvas) => {
    const box = canvas.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });

test('a wide window shows the picture twice its size, every pixel a picture pixel', async () => {
  const page = await rig.open('appgen', { width: 1900, height: 1100 });
  assert.deepEqual(await screenBox(page).then(({ width, height }) => ({ width, height })), {
    width: 2 * kWidth,
    height: 2 * kHeight,
  });
  const { pixels } = await readCanvas(page);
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

test('the 4:3 choice fills a monitor shape; a narrow screen shows the whole picture smaller', async () => {
  const page = await rig.open('widescroll', { width: 1300, height: 1000 });
  const square = await screenBox(page);
  assert.equal(square.width % kWidth, 0, 'a whole multiple');
  await page.click('#aspect');
  const monitor = await screenBox(page);
  assert.ok(Math.abs(monitor.height - (monitor.width * 3) / 4) < 1, '4:3');
  assert.ok(monitor.width >= square.width, 'at least as wide as the whole multiple');

  const narrow = await rig.open('appgen', { width: 360, height: 740, deviceScaleFactor: 1 });
  const box = await screenBox(narrow);
  assert.ok(box.width < kWidth && box.width > 300, 'scaled down to fit across');
  assert.ok(box.left >= 0 && box.left + box.width <= 360, 'all of it on the screen');
  assert.ok(Math.abs(box.height - (box.width * kHeight) / kWidth) < 1, 'in proportion');
  const legend = await narrow.$eval('.keys', (keys) => keys.textContent);
  for (const named of ['Ctrl-S or Alt-S', 'Esc', 'Enter', 'Backspace'])
    assert.ok(legend.includes(named), `the page names ${named}`);
  assert.equal(await narrow.$('input[type=text], textarea'), null, 'no text field to focus');
});
