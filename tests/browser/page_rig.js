// The rig the browser tests drive a page with: a static server on the web folder, headless
// Chromium through puppeteer-core, keys as the browser's own keyboard events, the canvas
// read back, the picture expected there from expected_screen, downloads caught on disk,
// and the page's Web Audio calls and animation frames recorded.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const kWidth = 720;
const kHeight = 400;
const kCellWidth = 9;
const kCellHeight = 16;

const kTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// Any static server will do; this one is node's, so the tests need nothing else. A name is
// looked for in each folder in turn.
function serveFolders(folders) {
  const server = http.createServer((request, response) => {
    const name = path.normalize(new URL(request.url, 'http://x').pathname);
    const found = folders.map((folder) => path.join(folder, name)).find((file) => fs.existsSync(file));
    if (!found) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(found)] ?? 'application/octet-stream' });
    response.end(fs.readFileSync(found));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ url: `http://127.0.0.1:${server.address().port}/`, server }));
  });
}

function temporaryFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

async function launchBrowser() {
  const profile = temporaryFolder('browser-test-profile-');
  const args = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM, headless: true, args });
  return { browser, profile };
}

// Recorded in the page before its own scripts run: the Web Audio calls on the speaker's
// oscillator frequency and gain, the animation frames asked for, and each keydown as it
// leaves the page (whether the page kept the browser from acting on it).
function recordPage() {
  window.recorded = { audio: [], frames: 0, keys: [] };
  const params = new Map();
  window.OscillatorNode = class extends window.OscillatorNode {
    constructor(...settings) {
      super(...settings);
      params.set(this.frequency, 'frequency');
    }
  };
  window.GainNode = class extends window.GainNode {
    constructor(...settings) {
      super(...settings);
      params.set(this.gain, 'gain');
    }
  };
  for (const method of ['setValueAtTime', 'setTargetAtTime', 'linearRampToValueAtTime']) {
    const original = AudioParam.prototype[method];
    AudioParam.prototype[method] = function (value, time, ...rest) {
      window.recorded.audio.push({ param: params.get(this), method, value, time });
      return original.call(this, value, time, ...rest);
    };
  }
  const requestFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = (callback) => {
    ++window.recorded.frames;
    return requestFrame(callback);
  };
  document.addEventListener('keydown', (event) => {
    window.recorded.keys.push({ code: event.code, prevented: event.defaultPrevented });
  });
}

class PageRig {
  // The web folder, and any more folders whose pages the tests add to it.
  static async start(moreFolders = []) {
    const rig = new PageRig();
    rig.site = await serveFolders([process.env.WEB_DIR, ...moreFolders]);
    ({ browser: rig.browser, profile: rig.profile } = await launchBrowser());
    return rig;
  }

  async stop() {
    await this.browser.close();
    this.site.server.close();
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  }

  // Opens a program's page and waits for its first picture: by default in a window where
  // the picture shows at its own size, pixel for pixel. `prepare` runs in the page before
  // its scripts, after the recording is set up.
  async open(program, viewport = { width: 1100, height: 900 }, query = '', prepare = null) {
    const page = await this.browser.newPage();
    page.on('pageerror', (error) => assert.fail(`the page failed: ${error.message}`));
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(recordPage);
    if (prepare) await page.evaluateOnNewDocument(prepare);
    await page.goto(`${this.site.url}${program}.html${query}`);
    await settled(page);
    return page;
  }

  // Saved files land in a folder of their own, each under the name the page gave it.
  async catchDownloads() {
    const folder = temporaryFolder('browser-test-downloads-');
    const session = await this.browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
    const finished = [];
    const names = new Map();
    session.on('Browser.downloadWillBegin', (event) => names.set(event.guid, event.suggestedFilename));
    session.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed') finished.push(names.get(event.guid));
    });
    const read = (name) => ({ name, bytes: fs.readFileSync(path.join(folder, name)) });
    let taken = 0;
    return {
      // The next file to finish.
      async next() {
        while (finished.length === taken) await new Promise((resolve) => setTimeout(resolve, 20));
        return read(finished[taken++]);
      },
      // Every file finished so far.
      all: () => finished.map(read),
    };
  }
}

// The program waits for a key (or has ended) and the canvas shows its last change.
async function settled(page) {
  await page.waitForFunction(() => {
    const run = window.browserPage;
    return run && (run.wakeUp !== null || !run.running) && !run.screen.frameRequested && run.screen.drawnAt !== null;
  });
}

// Keys as the browser's keyboard events, each step with the PC key it must give the program:
//   { press: 'ArrowDown', pc: ['0,80'] }, { press: 'Control+KeyS', pc: ['19,0'] }, { type: 'ks' }
// A typed text gives its characters' codes. Returns the PC keys of all the steps.
async function pressKeys(page, steps) {
  const pcKeys = [];
  for (const step of steps) {
    if (step.type !== undefined) {
      await page.keyboard.type(step.type);
      for (const character of step.type) pcKeys.push(`${character.charCodeAt(0)},0`);
    } else {
      const keys = step.press.split('+');
      const key = keys.pop();
      for (const modifier of keys) await page.keyboard.down(modifier);
      await page.keyboard.press(key);
      for (const modifier of keys.reverse()) await page.keyboard.up(modifier);
      pcKeys.push(...step.pc);
    }
    await settled(page);
  }
  return pcKeys;
}

// The canvas's pixels, its size, and the blink clock's time of its picture.
async function readCanvas(page) {
  const { base64, drawnAt, width, height } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let at = 0; at < data.length; at += 0x8000) binary += String.fromCharCode(...data.subarray(at, at + 0x8000));
    const { width: canvasWidth, height: canvasHeight } = canvas;
    return { base64: btoa(binary), drawnAt: window.browserPage.screen.drawnAt, width: canvasWidth, height: canvasHeight };
  });
  return { pixels: Buffer.from(base64, 'base64'), drawnAt, width, height };
}

// The picture the rasteriser draws for the program run with these PC keys on the scripted
// host, at that moment of the blink clock, scaled to the size given as the page's host
// scales it.
function expectedPicture(program, pcKeys, drawnAt, width = kWidth, height = kHeight) {
  const out = path.join(temporaryFolder('browser-test-picture-'), 'expected.rgba');
  const size = `${width}x${height}`;
  const run = spawnSync(process.execPath, [process.env.EXPECTED_SCREEN, program, String(drawnAt), out, size, ...pcKeys]);
  assert.equal(run.status, 0, `expected_screen failed: ${run.stderr}`);
  const pixels = fs.readFileSync(out);
  fs.rmSync(path.dirname(out), { recursive: true });
  return pixels;
}

// The screen's 25 rows in Unicode, as the scripted host ends up with them after these keys.
function expectedText(program, pcKeys) {
  const out = path.join(temporaryFolder('browser-test-text-'), 'expected.txt');
  const run = spawnSync(process.execPath, [process.env.EXPECTED_SCREEN, program, '0', out, ...pcKeys]);
  assert.equal(run.status, 0, `expected_screen failed: ${run.stderr}`);
  const text = fs.readFileSync(out, 'utf8');
  fs.rmSync(path.dirname(out), { recursive: true });
  return text;
}

function assertSamePicture(actual, expected, what, width = kWidth, height = kHeight) {
  assert.equal(actual.length, expected.length, `${what}: the canvas is the picture's size`);
  if (actual.equals(expected)) return;
  let differing = 0;
  let first = -1;
  for (let at = 0; at < actual.length; at += 4) {
    if (actual.readUInt32BE(at) !== expected.readUInt32BE(at)) {
      ++differing;
      if (first < 0) first = at / 4;
    }
  }
  const x = first % width;
  const y = Math.floor(first / width);
  const across = (x * kWidth) / width;
  const down = (y * kHeight) / height;
  const cell = `column ${Math.floor(across / kCellWidth) + 1}, row ${Math.floor(down / kCellHeight) + 1}`;
  assert.fail(`${what}: ${differing} pixels differ from the rasteriser's, the first at (${x}, ${y}) in ${cell}`);
}

// The canvas shows what the rasteriser draws for the program given these PC keys.
async function assertShows(page, program, pcKeys, what) {
  const { pixels, drawnAt, width, height } = await readCanvas(page);
  assertSamePicture(pixels, expectedPicture(program, pcKeys, drawnAt, width, height), what, width, height);
}

// With PAGE_SCREENSHOTS=<folder> in the environment, the page as it is now goes there as
// <name>.png (the README's pictures come from docs/).
async function saveScreenshot(page, name) {
  const folder = process.env.PAGE_SCREENSHOTS;
  if (folder) await page.screenshot({ path: path.join(folder, `${name}.png`) });
}

function paeth(left, above, corner) {
  const estimate = left + above - corner;
  const toLeft = Math.abs(estimate - left);
  const toAbove = Math.abs(estimate - above);
  const toCorner = Math.abs(estimate - corner);
  if (toLeft <= toAbove && toLeft <= toCorner) return left;
  return toAbove <= toCorner ? above : corner;
}

// A screenshot as RGBA rows: Chromium's PNGs are 8-bit RGB or RGBA, not interlaced.
function decodePng(png) {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const channels = { 2: 3, 6: 4 }[png[25]];
  assert.ok(png[24] === 8 && channels && png[28] === 0, 'an 8-bit RGB or RGBA PNG, not interlaced');
  const data = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') data.push(png.subarray(at + 8, at + 8 + length));
    at += length + 12;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const above = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const predictors = [0, left, above, (left + above) >> 1, paeth(left, above, corner)];
      rows[y * stride + x] = (value + predictors[filter]) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 0xff);
  for (let pixel = 0; pixel < width * height; ++pixel) rows.copy(rgba, pixel * 4, pixel * channels, pixel * channels + 3);
  return { width, height, rgba };
}

module.exports = {
  decodePng, PageRig, pressKeys, settled, readCanvas, expectedPicture, expectedText, assertSamePicture, assertShows,
  saveScreenshot };
