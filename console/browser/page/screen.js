// The PC screen on the page's canvas. The canvas holds the 720 x 400 picture exactly as the
// host's rasteriser makes it; its size on the page is a whole number of device pixels per
// picture pixel, or less on a screen too narrow for one, and the 4:3 choice stretches it to
// a monitor's shape. A frame is drawn only after the host reports a change, and at the next
// blink edge while something on the screen blinks; otherwise nothing runs.

const kWidth = 720;
const kHeight = 400;
const kMonitorHeight = (kWidth * 3) / 4; // 540: the VGA's 400 lines filled a 4:3 tube

export class Screen {
  constructor(canvas, frame, aspectBox) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.frame = frame;
    this.aspectBox = aspectBox;
    this.program = null;
    this.clockStart = performance.now();
    this.frameRequested = false;
    this.blinkTimer = 0;
    this.framesDrawn = 0;
    this.lastFrame = null; // what the canvas shows: the blink phase it was drawn in
    new ResizeObserver(() => this.layout()).observe(frame);
    window.addEventListener('resize', () => this.layout());
    aspectBox.addEventListener('change', () => this.layout());
    this.layout();
  }

  // A new run draws through its own module.
  attach(program) {
    this.program = program;
  }

  changed() {
    clearTimeout(this.blinkTimer);
    this.requestFrame();
  }

  requestFrame() {
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame(() => this.draw());
  }

  draw() {
    this.frameRequested = false;
    const at = performance.now() - this.clockStart;
    const pixels = this.program.framePixels(at);
    this.context.putImageData(new ImageData(pixels, kWidth, kHeight), 0, 0);
    this.lastFrame = { at, pixels: null };
    if (++this.framesDrawn === 1) performance.mark('first-picture');
    const edge = this.program.nextBlinkEdge(at);
    if (edge >= 0) this.blinkTimer = setTimeout(() => this.requestFrame(), edge - at);
  }

  layout() {
    const ratio = window.devicePixelRatio || 1;
    const height = this.aspectBox.checked ? kMonitorHeight : kHeight;
    const room = this.frame.clientWidth * ratio; // device pixels across
    const tallest = window.innerHeight * 0.85 * ratio;
    const scale = Math.floor(Math.min(room / kWidth, tallest / height));
    if (scale >= 1) {
      this.canvas.style.width = `${(kWidth * scale) / ratio}px`;
      this.canvas.style.height = `${(height * scale) / ratio}px`;
      this.canvas.classList.toggle('smooth', this.aspectBox.checked);
    } else {
      // Narrower than the picture: scaled down to fit, smoothly, so the text stays legible.
      const fit = Math.min(room / kWidth, tallest / height);
      this.canvas.style.width = `${(kWidth * fit) / ratio}px`;
      this.canvas.style.height = `${(height * fit) / ratio}px`;
      this.canvas.classList.add('smooth');
    }
  }
}
