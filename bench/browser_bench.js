// The browser edition in headless Chromium: how long each page takes from the start of its
// load to its first picture on the canvas, and from a key's keydown event to the canvas
// holding that key's picture. Not part of the tests; see bench/README.md.
//
//   NODE_PATH=build-web/node_modules node bench/browser_bench.js [build-web/web]
const path = require('node:path');
const { PageRig, settled } = require('../tests/browser/page_rig.js');

const kLoads = 20;
const kPresses = 200;
const kScenarios = [
  // Each key changes the picture: Right and Left by turns, a letter and Backspace by turns.
  { program: 'widescroll', what: 'widescroll step (a whole new picture)', keys: ['ArrowRight', 'ArrowLeft'] },
  { program: 'appgen', what: 'appgen character typed and erased', before: ['Enter'], keys: ['KeyA', 'Backspace'] },
];

process.env.WEB_DIR ??= path.resolve(process.argv[2] ?? 'build-web/web');
process.env.CHROMIUM ??= '/usr/bin/chromium';

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (share) => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
  return `median ${at(0.5).toFixed(1)} ms, 95th percentile ${at(0.95).toFixed(1)} ms, worst ${sorted.at(-1).toFixed(1)} ms`;
}

// Each load in a context of its own, so nothing is cached from the one before.
async function firstPictures(rig, program) {
  const times = [];
  for (let load = 0; load < kLoads; ++load) {
    const context = await rig.browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${rig.site.url}${program}.html`);
    await page.waitForFunction(() => performance.getEntriesByName('first-picture').length > 0);
    times.push(await page.evaluate(() => performance.getEntriesByName('first-picture')[0].startTime));
    await context.close();
  }
  return times;
}

// From the keydown event's time stamp to the end of the putImageData that follows it, and
// to the page's asking for the frame (the program's own work, before the wait for the frame).
function timeKeys() {
  window.keyTimes = { toPixels: [], toFrameRequest: [] };
  let pressed = null;
  let requested = false;
  window.addEventListener('keydown', (event) => ((pressed = event.timeStamp), (requested = false)), { capture: true });
  const requestFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = (callback) => {
    if (pressed !== null && !requested) window.keyTimes.toFrameRequest.push(performance.now() - pressed);
    requested = true;
    return requestFrame(callback);
  };
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...picture) {
    putImageData.apply(this, picture);
    if (pressed !== null) window.keyTimes.toPixels.push(performance.now() - pressed);
    pressed = null;
  };
}

async function keysToPixels(rig, scenario) {
  const page = await rig.browser.newPage();
  await page.evaluateOnNewDocument(timeKeys);
  await page.goto(`${rig.site.url}${scenario.program}.html`);
  await settled(page);
  for (const key of scenario.before ?? []) await page.keyboard.press(key);
  await settled(page);
  await page.evaluate(() => (window.keyTimes = { toPixels: [], toFrameRequest: [] }));
  for (let press = 0; press < kPresses; ++press) {
    await page.keyboard.press(scenario.keys[press % scenario.keys.length]);
    await settled(page);
  }
  const times = await page.evaluate(() => window.keyTimes);
  await page.close();
  return times;
}

(async () => {
  const rig = await PageRig.start();
  for (const program of ['appgen', 'widescroll'])
    console.log(`first picture, ${program}: ${summary(await firstPictures(rig, program))} (${kLoads} cold loads)`);
  for (const scenario of kScenarios) {
    const times = await keysToPixels(rig, scenario);
    console.log(`key to pixels, ${scenario.what}: ${summary(times.toPixels)} (${times.toPixels.length} keys)`);
    console.log(`  of which key to frame request: ${summary(times.toFrameRequest)}`);
  }
  await rig.stop();
})();
