// The browser's side of the conformance suite's driver (tests/conformance/
// browser_conformance_test.cpp): it keeps one headless Chromium, runs each scenario on the
// conformance page, and answers the driver one command a line on standard input:
//
//   start <scenario>        a fresh page running the scenario; the user clicks it once
//   press <key> [<shift>]   the browser's own key events for a puppeteer key name,
//                           holding Control, Alt or Shift
//   break                   the page's Break control
//   frames                  "<n>", then n lines "<blink-ms> <base64 RGBA>": the canvas now
//                           and at each blink edge after, until every phase has been seen
//   speaker                 the pitches the speaker took, 0 for silence, on one line
//   files                   "<n>", then n lines "<base64 name> <base64 bytes>": the downloads
//   ended                   "running", or "<exit code> <base64 standard output>"
//
// Every other answer is "ok". The page comes from CONFORMANCE_DIR beside the web folder.
const readline = require('node:readline');
const { PageRig, settled } = require('./page_rig.js');

const kBlinkPhases = 4; // the cursor's and the characters' on and off
const kQuietMs = 300; // longer than any blink edge is apart: nothing blinks

const base64 = (text) => Buffer.from(text).toString('base64');

// The canvas and the moment on the blink clock it was drawn for, read together.
async function canvasNow(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let at = 0; at < data.length; at += 0x8000) binary += String.fromCharCode(...data.subarray(at, at + 0x8000));
    return { drawnAt: window.browserPage.screen.drawnAt, pixels: btoa(binary) };
  });
}

// The blink edges come in turn: the cursor's every 8 of the VGA's frames, the characters'
// every 16, so the canvas now and at the next three edges shows every phase.
async function frames(page) {
  await settled(page);
  const seen = [await canvasNow(page)];
  while (seen.length < kBlinkPhases) {
    const redrawn = await page
      .waitForFunction((at) => window.browserPage.screen.drawnAt !== at, { timeout: kQuietMs }, seen.at(-1).drawnAt)
      .then(() => true)
      .catch(() => false);
    if (!redrawn) break;
    seen.push(await canvasNow(page));
  }
  return [String(seen.length), ...seen.map((frame) => `${frame.drawnAt} ${frame.pixels}`)];
}

// Each rise or fall of the gain is a change of the sound: the pitch set last, or silence.
async function speaker(page) {
  const calls = await page.evaluate(() => window.recorded.audio);
  const sounds = [];
  let pitch = 0;
  for (const call of calls) {
    if (call.param === 'frequency') pitch = call.value;
    else if (call.param === 'gain') sounds.push(call.value > 0 ? pitch : 0);
  }
  return [sounds.join(' ')];
}

async function main() {
  const rig = await PageRig.start([process.env.CONFORMANCE_DIR]);
  let page = null;
  let downloads = null;
  const commands = {
    async start(scenario) {
      if (page) await page.close();
      downloads = await rig.catchDownloads();
      page = await rig.open('conformance_program', undefined, `?argument=${scenario}`);
      await page.mouse.click(1, 1); // the user's first click, which lets sound start
      return ['ok'];
    },
    async press(key, ...modifiers) {
      for (const modifier of modifiers) await page.keyboard.down(modifier);
      await page.keyboard.press(key);
      for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
      return ['ok'];
    },
    async break() {
      await page.click('#break');
      return ['ok'];
    },
    frames: () => frames(page),
    speaker: () => speaker(page),
    async files() {
      const files = downloads.all();
      return [String(files.length), ...files.map((file) => `${base64(file.name)} ${file.bytes.toString('base64')}`)];
    },
    async ended() {
      const run = await page.evaluate(() => {
        const { running, exitCode, output } = window.browserPage;
        return { running, exitCode, output };
      });
      if (run.running) return ['running'];
      await settled(page);
      return [`${run.exitCode} ${base64(run.output)}`];
    },
  };
  for await (const line of readline.createInterface({ input: process.stdin })) {
    const [command, ...words] = line.split(' ');
    if (command === 'quit') break;
    const answer = await commands[command](...words);
    process.stdout.write(`${answer.join('\n')}\n`);
  }
  await rig.stop();
}

main().catch((error) => {
  process.stderr.write(`conformance_helper: ${error.stack}\n`);
  process.exit(1);
});
