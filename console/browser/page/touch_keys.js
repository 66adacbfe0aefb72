// The keys on the screen, for phones and tablets: Type (the system keyboard, through the
// typing field), Esc, Tab, Backspace, Enter, the four arrows, Save (Ctrl-S) and Break. A
// key tapped while the system keyboard is up leaves it up.

const kKeys = {
  Escape: { code: 'Escape' },
  Tab: { code: 'Tab' },
  Backspace: { code: 'Backspace' },
  Enter: { code: 'Enter' },
  ArrowUp: { code: 'ArrowUp' },
  ArrowDown: { code: 'ArrowDown' },
  ArrowLeft: { code: 'ArrowLeft' },
  ArrowRight: { code: 'ArrowRight' },
  save: { code: 'KeyS', character: 's', ctrl: true },
};

export class TouchKeys {
  // `program`: key(key) and breakRequest(), as the page's run takes them.
  constructor(panel, typing, program) {
    this.buttons = [...panel.querySelectorAll('button')];
    let typingHadFocus = false;
    panel.addEventListener('pointerdown', () => {
      typingHadFocus = document.activeElement === typing;
    });
    for (const button of this.buttons) {
      button.addEventListener('click', () => {
        const name = button.dataset.key;
        if (name === 'type' || typingHadFocus) typing.focus();
        else button.blur(); // the keyboard's keys stay the program's
        if (name === 'break') program.breakRequest();
        const key = kKeys[name];
        if (!key) return;
        program.key({
          code: key.code,
          character: key.character ? key.character.codePointAt(0) : 0,
          shift: false,
          alt: false,
          ctrl: Boolean(key.ctrl),
          numLock: false,
        });
      });
    }
  }

  // Only while the program runs; Type stays, for the end's Run again by the keyboard.
  enable(on) {
    for (const button of this.buttons) if (button.dataset.key !== 'type') button.disabled = !on;
  }
}
