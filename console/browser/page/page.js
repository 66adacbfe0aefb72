// One program on its page: the module's runs, the keys, the speaker, the break control,
// saved files and the end of a run. Each run is a fresh instance of the program's module,
// so a run starts as the program does on a PC, with nothing left over from the last one.
import { Screen, kHeight, kWidth } from './screen.js';
import { ScreenMirror } from './mirror.js';
import { keyOf } from './keyboard.js';
import { Speaker } from './speaker.js';
import { downloadStore } from './download.js';
import { TouchKeys } from './touch_keys.js';

const kExitCodeAfterBreak = 255;

function endingText(name, exitCode) {
  if (exitCode === kExitCodeAfterBreak) return `${name} was ended by a break.`;
  if (exitCode === 0) return `${name} has ended.`;
  return `${name} ended with exit status ${exitCode}.`;
}

const kSoftKeyboardKey = 229;
// What an edit of the typing field means to the program.
const kInputKeys = {
  deleteContentBackward: 'Backspace',
  insertLineBreak: 'Enter',
  insertParagraph: 'Enter',
};

const namedKey = (code) => ({ code, character: 0, shift: false, alt: false, ctrl: false, numLock: false });
const textKey = (character) => ({
  code: '',
  character: character.codePointAt(0),
  shift: false,
  alt: false,
  ctrl: false,
  numLock: false,
});

// `programArguments` are the program's command line, for pages that give one; `fileStore`
// takes the saved files (create(name) says whether it takes one, offer(name, bytes, shelf)).
export function startPage({ name, createProgram, wasmUrl, programArguments = [], fileStore = downloadStore }) {
  const element = (id) => document.getElementById(id);
  const mirror = new ScreenMirror(element('mirror'), element('spoken'));
  const screen = new Screen(element('screen'), element('screen-frame'), element('aspect'), mirror);
  const typing = element('typing');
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
    touchKeys.enable(true);
    run = new ProgramRun(name, createProgram, compiled, programArguments, {
      screen,
      speaker,
      createFile: (fileName) => fileStore.create(fileName),
      offerFile: (fileName, bytes) => fileStore.offer(fileName, bytes, status),
      standardOutput: (text) => status.append(text),
      ended: (exitCode) => {
        element('break').disabled = true;
        touchKeys.enable(false);
        element('ended-text').textContent = endingText(name, exitCode);
        element('ended').hidden = false;
        element('again').focus();
      },
    });
    window.browserPage = run; // for the page's tests
  }

  const running = () => run && run.running;
  // The program has the keys unless the user took the focus to one of the page's links or
  // controls (Alt alone does that).
  const programHasKeys = () => {
    const focused = document.activeElement;
    return !focused || focused === document.body || focused === typing;
  };
  // Alt pressed and let go with no key between leaves the program's keys for the page.
  let altAlone = false;

  // Keys go to the program while it runs, before the browser's shortcuts see them. A soft
  // keyboard's keys (code 229, no key name) come as text into the typing field instead.
  window.addEventListener(
    'keydown',
    (event) => {
      speaker.unlock();
      altAlone = event.key === 'Alt' && !event.repeat;
      if (!running() || !programHasKeys()) return;
      if (event.isComposing || event.keyCode === kSoftKeyboardKey) return;
      event.preventDefault();
      run.key(keyOf(event));
    },
    { capture: true },
  );
  window.addEventListener(
    'keyup',
    (event) => {
      if (!running() || !programHasKeys()) return;
      event.preventDefault(); // a lone Alt would open the browser's menu
      if (event.key === 'Alt' && altAlone) element('about').focus();
      altAlone = false;
    },
    { capture: true },
  );
  window.addEventListener('pointerdown', () => speaker.unlock(), { capture: true });

  // Text from the typing field, a soft keyboard's above all, as the PC's characters.
  const typeText = (text) => {
    if (!running()) return;
    for (const character of text) run.key(textKey(character));
  };
  typing.addEventListener('beforeinput', (event) => {
    const named = kInputKeys[event.inputType];
    if (named) {
      event.preventDefault();
      if (running()) run.key(namedKey(named));
    } else if (event.inputType === 'insertText' && !event.isComposing && event.cancelable) {
      event.preventDefault();
      typeText(event.data ?? '');
    }
  });
  // What a composition leaves in the field, unless an input event has already taken it
  // (browsers differ in which comes first).
  typing.addEventListener('compositionend', () => {
    typeText(typing.value);
    typing.value = '';
  });
  typing.addEventListener('input', (event) => {
    if (event.isComposing || !typing.value) return;
    typeText(typing.value); // what a browser put there without asking first
    typing.value = '';
  });
  // A tap or click on the screen gives it the keys, and a phone its keyboard.
  element('screen').addEventListener('click', () => typing.focus());
  const touchKeys = new TouchKeys(element('touch-keys'), typing, {
    key: (key) => running() && run.key(key),
    breakRequest: () => running() && run.breakRequest(),
  });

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

  // The host's screen as the text mirror reads it (ScreenMirror.update).
  screenCells() {
    const kCellsAndCursor = 80 * 25 + 1;
    return new Uint32Array(this.module.HEAPU8.buffer, this.module._browser_screen(), kCellsAndCursor);
  }

  framePixels(at, width = kWidth, height = kHeight) {
    const pointer = this.module._browser_frame(at, width, height);
    return new Uint8ClampedArray(this.module.HEAPU8.buffer, pointer, width * height * 4);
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
