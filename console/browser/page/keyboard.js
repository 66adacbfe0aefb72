// A keyboard event as the browser host takes it: where the key is (KeyboardEvent.code),
// the one character it types (KeyboardEvent.key, 0 for a named key such as "Enter"), and
// the shift states. Which of them gives the PC's code is the host's business.

function characterOf(key) {
  const codePoint = key.codePointAt(0);
  return String.fromCodePoint(codePoint) === key ? codePoint : 0;
}

export function keyOf(event) {
  // AltGr types characters; it is not the PC's Ctrl and Alt.
  const altGraph = event.getModifierState('AltGraph');
  return {
    code: event.code,
    character: characterOf(event.key),
    shift: event.shiftKey,
    alt: event.altKey && !altGraph,
    ctrl: event.ctrlKey && !altGraph,
    numLock: event.getModifierState('NumLock'),
  };
}
