// The PC screen on the page's canvas. A whole multiple of the 720 x 400 picture keeps the
// canvas at 720 x 400, each picture pixel shown as a block of device pixels; any other size
// gives the canvas the device pixels it covers, and the host draws the picture there,
// smoothly scaled. A frame is drawn only after the host reports a change, and at the next
// blink edge while something on the screen blinks; otherwise nothing runs.

// The VGA's text mode picture.
export const kWidth = 720;
export const kHeight = 400;
const kTallestShare = 0.85; // of the window's height, so the controls stay in sight
// A whole multiple is taken, sharp, when it is at least this share of the largest size
// that fits; a smaller one would waste the screen.
const kSnapShare = 0.9;
const kMonitorAspect = 4 / 3;

export class Screen {
  // `mirror` is told of each picture drawn (ScreenMirror).
  constructor(canvas, frame, aspectBox, mirror) {
    this.canvas = canvas;
    this.mirror = mirror;
    this.context = canvas.getContext('2d', { alpha: false });
    this.frame = frame;
    this.aspectBox = aspectBox;
    this.program = null;
    this.clockStart = performance.now();
    this.frameRequested = false;
    this.blinkTimer = 0;
    this.framesDrawn = 0;
    this.drawnAt = null; // the blink clock's time of the picture the canvas shows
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
    if (this.frameRequested || !this.program) return;
    this.frameRequested = true;
    requestAnimationFrame(() => this.draw());
  }

  draw() {
    this.frameRequested = false;
    const at = performance.now() - this.clockStart;
    const { width, height } = this.canvas;
    const pixels = this.program.framePixels(at, width, height);
    this.context.putImageData(new ImageData(pixels, width, height), 0, 0);
    this.drawnAt = at;
    this.mirror.update(this.program.screenCells());
    if (++this.framesDrawn === 1) performance.mark('first-picture');
    const edge = this.program.nextBlinkEdge(at);
    if (edge >= 0) this.blinkTimer = setTimeout(() => this.requestFrame(), edge - at);
  }

  // The largest picture that fits across the frame and within the window's height, in
  // device pixels: a whole multiple where one is near that size, otherwise that size.
  // The 4:3 choice is always that size, in the monitor's shape.
  layout() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.floor(this.frame.clientWidth * ratio); // device pixels across
    const tallest = Math.floor(window.innerHeight * kTallestShare * ratio);
    const aspect = this.aspectBox.checked ? kMonitorAspect : kWidth / kHeight;
    let width = Math.max(1, Math.floor(Math.min(room, tallest * aspect)));
    let height = Math.max(1, Math.round(width / aspect));
    let canvasWidth = width;
    let canvasHeight = height;
    const multiple = Math.floor(Math.min(room / kWidth, tallest / kHeight));
    if (!this.aspectBox.checked && multiple >= 1 && multiple * kWidth >= width * kSnapShare) {
      width = multiple * kWidth;
      height = multiple * kHeight;
      canvasWidth = kWidth;
      canvasHeight = kHeight;
    }
    this.canvas.style.width = `${width / ratio}px`;
    this.canvas.style.height = `${height / ratio}px`;
    if (this.canvas.width === canvasWidth && this.canvas.height === canvasHeight) return;
    this.canvas.width = canvasWidth; // which clears it: it is drawn again at once
    this.canvas.height = canvasHeight;
    this.requestFrame();
  }
}
