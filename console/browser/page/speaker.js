// The PC speaker on Web Audio. One square-wave oscillator runs for the page's whole life
// behind a gain, so a tone that starts, changes pitch or stops never restarts its wave.
// Changes are placed on the program's own clock: a tone held through a Delay of 125 ms
// sounds for 125 ms of audio time, however late the browser's timers run.
//
// Browsers let sound start only after the user's first key or click. Until then every
// change is kept, in order and with its spacing, and played when sound starts; the page
// says that sound is waiting.
//
// The wave is a square of the height the host gives, as loud as the window's: Web Audio's
// own square is scaled to its peak, the overshoot at its edges, and sounds 1.5 dB
// lower, so the page builds its square from the series of a full-scale one, unscaled.

const kEdgeSeconds = 0.002; // each on and off is smoothed this much, so it does not click
const kHarmonics = 64; // odd and even; the browser leaves out those past half its sample rate

// A square wave between -1 and 1: sine terms of 4 / (pi n) for each odd n.
function squareWave(context) {
  const real = new Float32Array(kHarmonics + 1);
  const imag = new Float32Array(kHarmonics + 1);
  for (let n = 1; n <= kHarmonics; n += 2) imag[n] = 4 / (Math.PI * n);
  return context.createPeriodicWave(real, imag, { disableNormalization: true });
}

export class Speaker {
  constructor(note) {
    this.note = note;
    this.context = null;
    this.oscillator = null;
    this.gain = null;
    // Where the program's next change goes, in seconds: on the audio clock once sound has
    // started, on the page's clock before.
    this.cursor = 0;
    this.waiting = []; // changes made before sound could start, on the page's clock
  }

  // Called from the user's key and click handlers; the first call starts the sound.
  unlock() {
    if (this.context) return;
    this.context = new AudioContext();
    this.oscillator = new OscillatorNode(this.context, { periodicWave: squareWave(this.context) });
    this.gain = new GainNode(this.context, { gain: 0 });
    this.oscillator.connect(this.gain).connect(this.context.destination);
    this.oscillator.start();
    this.context.resume();
    // What waited plays from now on with its own spacing; what comes later follows it.
    const start = this.context.currentTime;
    const first = this.waiting.length ? this.waiting[0].at : this.cursor;
    for (const change of this.waiting) this.apply(change, start + (change.at - first));
    this.cursor = start + Math.max(0, this.cursor - first);
    this.waiting = [];
    this.note.textContent = 'Sound is on.';
  }

  // `level`: the wave's height, a share of full scale.
  startTone(hz, level) {
    this.change({ hz, level });
  }

  stopTone() {
    this.change({ hz: null, level: 0 });
  }

  // The program waits: its next change comes that much later on its clock.
  sleep(ms) {
    this.cursor = this.now() + ms / 1000;
  }

  // The PC's beep: a tone of its own, then silence, while the program goes on.
  bell(hz, ms, level) {
    this.startTone(hz, level);
    this.sleep(ms);
    this.stopTone();
  }

  now() {
    const clock = this.context ? this.context.currentTime : performance.now() / 1000;
    return Math.max(this.cursor, clock);
  }

  change(change) {
    const at = this.now();
    this.cursor = at;
    if (this.context) {
      this.apply(change, at);
    } else {
      this.waiting.push({ ...change, at });
      this.note.textContent = 'A sound is waiting: it plays with your first key or click.';
    }
  }

  apply({ hz, level }, when) {
    if (hz !== null) this.oscillator.frequency.setValueAtTime(hz, when);
    this.gain.gain.setTargetAtTime(level, when, kEdgeSeconds);
  }
}
