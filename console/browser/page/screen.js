// The PC screen on the page's canvas. The canvas holds the 720 x 400 picture exactly as the
// host's rasteriser makes it; the page only sizes it (layout). A frame is drawn only after
// the host reports a change, and at the next blink edge while something on the screen
// blinks; otherwise nothing runs.

// The VGA's text mode picture.
export const kWidth = 720;
export const kHeight = 400;
const kTallestShare = 0.85; // of the window's height, so the controls stay in sight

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
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame(() => this.draw());
  }

  draw() {
    this.frameRequested = false;
    const at = performance.now() - this.clockStart;
    const pixels = this.program.framePixels(at);
    this.context.putImageData(new ImageData(pixels, kWidth, kHeight), 0, 0);
    this.drawnAt = at;
    if (++this.framesDrawn === 1) performance.mark('first-picture');
    const edge = this.program.nextBlinkEdge(at);
    if (edge >= 0) this.blinkTimer = setTimeout(() => this.requestFrame(), edge - at);
  }

  // As the window host places it: the largest whole multiple that fits, or the largest
  // 4:3 picture; every device pixel takes one picture pixel's colour. Only a screen too
  // narrow for the picture gets it squeezed, and smoothly, so the text stays legible.
  layout() {
    const ratio = window.devicePixelRatio || 1;
    const room = this.frame.clientWidth * ratio; // device pixels across
    const tallest = window.innerHeight * kTallestShare * ratio;
    let width = kWidth * Math.floor(Math.min(room / kWidth, tallest / kHeight));
    let height = (width * kHeight) / kWidth;
    if (this.aspectBox.checked) {
      width = Math.min(room, (tallest * 4) / 3);
      height = (width * 3) / 4;
    } else if (width === 0) {
      width = Math.min(room, (tallest * kWidth) / kHeight);
      height = (width * kHeight) / kWidth;
    }
    this.canvas.style.width = `${width / ratio}px`;
    this.canvas.style.height = `${height / ratio}px`;
    this.canvas.classList.toggle('smooth', width < kWidth);
  }
}
