// The page's speaker on a stand-in for Web Audio whose clock the test moves: changes made
// before sound may start are kept and played, in order and with their spacing, once it
// starts; a tone held through a sleep lasts the sleep on the audio clock, even when the
// timers run late; the PC's beep is a tone of its own.
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { beforeEach, test } = require('node:test');

const kLevel = 0.25;
const kSpeaker = path.join(__dirname, '..', '..', 'console', 'browser', 'page', 'speaker.js');

// The fake audio: one clock for the context, every call on a parameter logged against it.
let audioTime;
let pageTime;
let calls;

class FakeParam {
  constructor(name) {
    this.name = name;
  }
  setValueAtTime(value, time) {
    calls.push({ param: this.name, value, time });
  }
  setTargetAtTime(value, time) {
    calls.push({ param: this.name, value, time });
  }
}

class FakeNode {
  connect(next) {
    return next;
  }
}

globalThis.AudioContext = class {
  constructor() {
    this.destination = new FakeNode();
  }
  createPeriodicWave(real, imag) {
    return { real, imag };
  }
  get currentTime() {
    return audioTime;
  }
  resume() {}
};
globalThis.OscillatorNode = class extends FakeNode {
  constructor(context, options) {
    super();
    this.periodicWave = options.periodicWave;
    this.frequency = new FakeParam('frequency');
  }
  start() {}
};
globalThis.GainNode = class extends FakeNode {
  constructor() {
    super();
    this.gain = new FakeParam('gain');
  }
};
Object.defineProperty(globalThis, 'performance', { value: { now: () => pageTime * 1000 } });

let Speaker;
beforeEach(async () => {
  ({ Speaker } = await import(pathToFileURL(kSpeaker)));
  audioTime = 50;
  pageTime = 10;
  calls = [];
});

const gains = () => calls.filter((call) => call.param === 'gain');

test('a tone held through a sleep lasts the sleep on the audio clock, never less', () => {
  const note = { textContent: '' };
  const speaker = new Speaker(note);
  speaker.unlock();
  speaker.startTone(500.08, kLevel);
  speaker.sleep(125);
  audioTime += 0.12; // the page's timer wakes the program when the audio clock is not there yet
  speaker.stopTone();
  speaker.startTone(500.08, kLevel);
  speaker.sleep(125);
  audioTime += 0.125 + 0.2; // or long after
  speaker.stopTone();
  const [on, off, onAgain, offAgain] = gains();
  assert.equal(off.time - on.time, 0.125);
  assert.equal(Math.round((offAgain.time - onAgain.time) * 1000), 320, 'on until the program stops it');
  assert.deepEqual(
    calls.filter((call) => call.param === 'frequency'),
    [
      { param: 'frequency', value: 500.08, time: 50 },
      { param: 'frequency', value: 500.08, time: 50.125 },
    ],
  );

  // Changes within one sleep-paced burst keep the program's spacing exactly.
  speaker.startTone(800, kLevel);
  speaker.sleep(10);
  speaker.startTone(900, kLevel);
  speaker.sleep(10);
  speaker.stopTone();
  const burst = calls.slice(-5).map((call) => Math.round((call.time - calls.at(-5).time) * 1000));
  assert.deepEqual(burst, [0, 0, 10, 10, 20]);
  assert.equal(note.textContent, 'Sound is on.');
});

test('what sounds before the first key or click waits, and plays in order when sound starts', () => {
  const note = { textContent: '' };
  const speaker = new Speaker(note);
  speaker.startTone(500, kLevel);
  speaker.sleep(125);
  pageTime += 0.2;
  speaker.stopTone();
  speaker.bell(896, 484, kLevel);
  assert.deepEqual(calls, [], 'nothing reaches the audio before it may start');
  assert.match(note.textContent, /waiting/);

  pageTime += 30; // the user comes back later
  speaker.unlock();
  const times = calls.map((call) => Math.round((call.time - audioTime) * 1000));
  const values = calls.map((call) => `${call.param} ${call.value}`);
  assert.deepEqual(values, ['frequency 500', 'gain 0.25', 'gain 0', 'frequency 896', 'gain 0.25', 'gain 0']);
  assert.deepEqual(times, [0, 0, 200, 200, 200, 684], 'from now on, with their own spacing');

  // The program's next change comes after what waited, not on top of it.
  speaker.startTone(440, kLevel);
  assert.equal(Math.round((calls.at(-1).time - audioTime) * 1000), 684);
});
