// One program on its page: the module's runs, the keys, the speaker, the break control,
// saved files and the end of a run. Each run is a fresh instance of the program's module,
// so a run starts as the program does on a PC, with nothing left over from the last one.
import { Screen, kHeight, kWidth } from './screen.js';
import { keyOf } from './keyboard.js';
import { Speaker } from './speaker.js';
import { downloadStore } from './download.js';

const kExitCodeAfterBreak = 255;

function endingText(name, exitCode) {
  if (exitCode === kExitCodeAfterBreak) return `${name} was ended by a break.`;
  if (exitCode === 0) return `${name} has ended.`;
  return `${name} ended with exit status ${exitCode}.`;
}

// `programArguments` are the program's command line, for pages that give one; `fileStore`
// takes the saved files (create(name) says whether it takes one, offer(name, bytes, shelf)).
export function startPage({ name, createProgram, wasmUrl, programArguments = [], fileStore = downloadStore }) {
  const element = (id) => document.getElementById(id);
  const screen = new Screen(element('screen'), element('screen-frame'), element('aspect'));
  const speaker = new Speaker(element('sound'));
  const status = element('status');
  // Compiled once; every run instantiates it afresh.
  const compiled = fetch(wasmUrl)
    .then((response) => response.arrayBuffer())
    .then((bytes) => WebAssembly.compile(bytes));
  let run = null;

  function startRun() {
    element('ended').hidden = true;
    element('break').disabled = false;
    run = new ProgramRun(name, createProgram, compiled, programArguments, {
      screen,
      speaker,
      createFile: (fileName) => fileStore.create(fileName),
      offerFile: (fileName, bytes) => fileStore.offer(fileName, bytes, status),
      standardOutput: (text) => status.append(text),
      ended: (exitCode) => {
        element('break').disabled = true;
        element('ended-text').textContent = endingText(name, exitCode);
        element('ended').hidden = false;
        element('again').focus();
      },
    });
    window.browserPage = run; // for the page's tests
  }

  // Keys go to the program while it runs, before the browser's shortcuts see them.
  window.addEventListener(
    'keydown',
    (event) => {
      speaker.unlock();
      if (!run || !run.running) return;
      event.preventDefault();
      if (!event.isComposing) run.key(keyOf(event));
    },
    { capture: true },
  );
  window.addEventListener(
    'keyup',
    (event) => {
      if (run && run.running) event.preventDefault(); // a lone Alt would open a menu
    },
    { capture: true },
  );
  window.addEventListener('pointerdown', () => speaker.unlock(), { capture: true });

  element('break').addEventListener('click', (event) => {
    event.currentTarget.blur(); // the keys stay the program's
    if (run && run.running) run.breakRequest();
  });
  element('aspect').addEventListener('change', (event) => event.currentTarget.blur());
  element('again').addEventListener('click', () => {
    status.replaceChildren();
    startRun();
  });
  startRun();
}

// One run of the program: the module instance and the page's side of its host calls.
class ProgramRun {
  constructor(name, createProgram, compiled, programArguments, page) {
    this.screen = page.screen;
    this.running = true;
    this.exitCode = null;
    this.output = ''; // what the program wrote to standard output
    this.ready = false; // the module is up and its host takes keys
    this.early = []; // what the user did before that, in order
    this.wakeUp = null; // set while the program waits for a key
    this.module = {
      page: {
        screenChanged: () => page.screen.changed(),
        waitForKey: (wakeUp) => {
          this.wakeUp = wakeUp;
        },
        sleep: (ms, wakeUp) => {
          page.speaker.sleep(ms);
          setTimeout(wakeUp, ms);
        },
        programEnded: (exitCode) => {
          this.running = false;
          this.exitCode = exitCode;
          page.ended(exitCode);
        },
        startTone: (hz, level) => page.speaker.startTone(hz, level),
        stopTone: () => page.speaker.stopTone(),
        bell: (hz, ms, level) => page.speaker.bell(hz, ms, level),
        createFile: page.createFile,
        offerFile: page.offerFile,
        standardOutput: (text) => {
          this.output += text;
          page.standardOutput(text);
        },
      },
      arguments: programArguments,
      instantiateWasm: (imports, receiveInstance) => {
        compiled
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receiveInstance(instance, module)))
          .catch((error) => page.standardOutput(`${name} could not start: ${error}`));
        return {};
      },
      onRuntimeInitialized: () => {
        this.ready = true;
        // The last run's picture stays until this one draws its own.
        page.screen.attach(this);
        for (const action of this.early.splice(0)) action();
      },
    };
    createProgram(this.module);
  }

  framePixels(at) {
    const pointer = this.module._browser_frame(at);
    return new Uint8ClampedArray(this.module.HEAPU8.buffer, pointer, kWidth * kHeight * 4);
  }

  nextBlinkEdge(at) {
    return this.module._browser_next_blink_edge(at);
  }

  key({ code, character, shift, alt, ctrl, numLock }) {
    if (!this.ready) {
      this.early.push(() => this.key({ code, character, shift, alt, ctrl, numLock }));
      return;
    }
    const at = this.module._browser_key_code(code.length);
    const length = at ? code.length : 0;
    for (let i = 0; i < length; ++i) this.module.HEAPU8[at + i] = code.charCodeAt(i);
    if (this.module._browser_key(length, character, shift, alt, ctrl, numLock)) this.wake();
  }

  breakRequest() {
    if (!this.ready) {
      this.early.push(() => this.breakRequest());
      return;
    }
    this.module._browser_break();
    this.wake();
  }

  wake() {
    const wakeUp = this.wakeUp;
    this.wakeUp = null;
    if (wakeUp) wakeUp();
  }
}
