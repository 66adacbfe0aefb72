// widescroll on its page: its nine windows as the rasteriser draws them, the beep at either
// end as Web Audio calls at the PC's frequency and for the program's Delay, Tab, the end by
// Esc and by Ctrl-Break, and no animation frame while nothing changes.
const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const { PageRig, assertShows, pressKeys } = require('./page_rig.js');

const kTimerClockHz = 1193181;
const kBeepHz = 500;
const kBeepSeconds = 0.125;
const kLastWindow = 8;
// The window's square wave, a quarter of full scale (window_host_test measures it).
const kWindowLevel = 0.25;
const kSampleRate = 48000;

const right = { press: 'ArrowRight', pc: ['0,77'] };
const left = { press: 'ArrowLeft', pc: ['0,75'] };

let rig;
before(async () => {
  rig = await PageRig.start();
});
after(async () => {
  await rig.stop();
});

// The beeps the page played: each a frequency, the time the gain rose and the time it fell.
async function beeps(page) {
  const calls = await page.evaluate(() => window.recorded.audio);
  const found = [];
  let frequency = null;
  for (const call of calls) {
    if (call.param === 'frequency') frequency = call.value;
    if (call.param !== 'gain') continue;
    if (call.value > 0) found.push({ frequency, on: call.time });
    else if (found.length && found.at(-1).off === undefined) found.at(-1).off = call.time;
  }
  return found;
}

function assertBeep(beep, what) {
  assert.equal(beep.frequency, kTimerClockHz / Math.floor(kTimerClockHz / kBeepHz), `${what}: the PC's 500.08 Hz`);
  assert.ok(beep.off - beep.on >= kBeepSeconds - 1e-9, `${what}: it sounds for the program's 125 ms`);
}

test('the nine windows, a beep at either end, and Tab to the last window', async () => {
  const page = await rig.open('widescroll');
  await assertShows(page, 'widescroll', [], 'the first window');
  const keys = [];
  for (let window = 1; window <= kLastWindow; ++window) {
    keys.push(...(await pressKeys(page, [right])));
    await assertShows(page, 'widescroll', keys, `window ${window}`);
  }
  assert.deepEqual(await beeps(page), [], 'no beep inside the picture');

  keys.push(...(await pressKeys(page, [right])));
  await assertShows(page, 'widescroll', keys, 'still the last window');
  const [atRightEnd] = await beeps(page);
  assertBeep(atRightEnd, 'the right end');

  for (let window = kLastWindow - 1; window >= 0; --window) keys.push(...(await pressKeys(page, [left])));
  keys.push(...(await pressKeys(page, [left])));
  await assertShows(page, 'widescroll', keys, 'still the first window');
  const found = await beeps(page);
  assert.equal(found.length, 2, 'one beep at each end');
  assertBeep(found[1], 'the left end');

  keys.push(...(await pressKeys(page, [{ press: 'Tab', pc: ['9,0'] }])));
  await assertShows(page, 'widescroll', keys, 'Tab: the last window');
  assert.equal(await page.$eval('#sound', (element) => element.textContent), 'Sound is on.');
});

test('nothing is drawn while nothing changes; Esc ends with the window left on the screen', async () => {
  const page = await rig.open('widescroll');
  const keys = await pressKeys(page, [right]);
  assert.equal(await page.evaluate(() => window.browserPage.nextBlinkEdge(0)), -1, 'nothing on it blinks');
  const frames = await page.evaluate(() => window.recorded.frames);
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await page.evaluate(() => window.recorded.frames), frames, 'no frame asked for while idle');

  keys.push(...(await pressKeys(page, [{ press: 'Escape', pc: ['27,0'] }])));
  await assertShows(page, 'widescroll', keys, 'the window it was left on');
  assert.equal(await page.$eval('#ended-text', (element) => element.textContent), 'widescroll has ended.');
});

test('Ctrl-Break ends widescroll with ^C', async () => {
  const page = await rig.open('widescroll');
  const keys = await pressKeys(page, [right, { press: 'Control+Pause', pc: ['break'] }]);
  await assertShows(page, 'widescroll', keys, '^C over the window');
  assert.equal(await page.$eval('#ended-text', (element) => element.textContent), 'widescroll was ended by a break.');
});

// The page's audio rendered offline instead of played: the context the speaker makes is an
// OfflineAudioContext of two seconds, rendered after the beep.
function renderAudioOffline(sampleRate) {
  window.AudioContext = class extends OfflineAudioContext {
    constructor() {
      super(1, 2 * sampleRate, sampleRate);
      window.offlineAudio = this;
    }
    resume() {
      return Promise.resolve();
    }
  };
}

const decibels = (ratio) => 20 * Math.log10(ratio);

test('the beep is as loud as in the window: the same root mean square level', async () => {
  const page = await rig.open('widescroll', undefined, '', `(${renderAudioOffline})(${kSampleRate})`);
  await pressKeys(page, [left]);
  const { rms, seconds } = await page.evaluate(async () => {
    const samples = (await window.offlineAudio.startRendering()).getChannelData(0);
    const loud = [];
    samples.forEach((sample, at) => Math.abs(sample) > 0.01 && loud.push(at));
    let sum = 0;
    for (let at = loud[0]; at <= loud.at(-1); ++at) sum += samples[at] * samples[at];
    const count = loud.at(-1) - loud[0] + 1;
    return { rms: Math.sqrt(sum / count), seconds: count / window.offlineAudio.sampleRate };
  });
  assert.ok(Math.abs(seconds - kBeepSeconds) < 0.01, `the beep lasts ${seconds} s`);
  const difference = decibels(rms / kWindowLevel);
  console.log(`page beep: RMS ${rms.toFixed(4)}, ${difference.toFixed(2)} dB from the window's ${kWindowLevel}`);
  assert.ok(Math.abs(difference) < 0.5, `the page's beep is ${difference.toFixed(2)} dB from the window's`);
});
