// appgen's page as a screen reader has it, read from Chromium's accessibility tree: the
// screen's 25 rows as text, equal to the scripted host's screen after the same keys; a
// polite announcement of only what changed (the highlighted kind in the menu, the field
// being edited with its label and what it holds, the closing screen's words); and Alt on
// its own, which takes the focus out of the program to the page and leaves the keys there.
const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const { PageRig, expectedText, pressKeys, settled } = require('./page_rig.js');
const { backspace, down, enter, escape, text } = require('./appgen_runs.js');

let rig;
before(async () => {
  rig = await PageRig.start();
});
after(async () => {
  await rig.stop();
});

// The text of an element's node in the accessibility tree and below it, and the node's
// live region setting.
async function accessible(page, selector) {
  const session = await page.target().createCDPSession();
  const { root } = await session.send('DOM.getDocument', { depth: 0 });
  const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector });
  const { node } = await session.send('DOM.describeNode', { nodeId });
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((each) => [each.nodeId, each]));
  const top = nodes.find((each) => each.backendDOMNodeId === node.backendNodeId);
  assert.ok(top && !top.ignored, `${selector} is in the accessibility tree`);
  const texts = [];
  const walk = (each) => {
    if (each.role?.value === 'StaticText') texts.push(each.name.value);
    for (const child of each.childIds ?? []) if (byId.has(child)) walk(byId.get(child));
  };
  walk(top);
  const live = (top.properties ?? []).find((property) => property.name === 'live')?.value.value;
  await session.detach();
  return { text: texts.join(''), live };
}

const squeezed = (text) => text.replace(/\s+/g, ' ').trim();

// After each step: the screen's text in the tree is the scripted host's, and what is said
// is what `said` expects of it.
async function assertReads(page, keys, said, what) {
  const mirror = await accessible(page, '#mirror');
  assert.equal(squeezed(mirror.text), squeezed(expectedText('appgen', keys)), `${what}: the screen as text`);
  const spoken = await accessible(page, '#spoken');
  assert.equal(spoken.live, 'polite', `${what}: said politely`);
  said(spoken.text, what);
}

const says = (expected) => (spoken, what) => assert.equal(spoken, expected, `${what}: what is said`);
const saysWords = (...words) => (spoken, what) => {
  for (const word of words) assert.ok(spoken.includes(word), `${what}: "${word}" is said in "${spoken}"`);
};

test('the screen as text and the announcements of the menu, a form being typed and the closing screen', async () => {
  const page = await rig.open('appgen');
  const keys = [];
  const step = async (steps, said, what) => {
    keys.push(...(await pressKeys(page, steps)));
    await assertReads(page, keys, said, what);
  };
  await assertReads(page, keys, saysWords('ANSi.APP', 'DiST.APP'), 'the menu at start');
  await step([down], says('VGA.APP VGA Imagery'), 'the next kind highlighted');
  await step([down], says('RiP.APP RiP Artist'), 'and the next');
  await step([enter], saysWords('Handle', 'Save'), 'the form');
  await step([text('kip')], says('Handle: Kip'), 'the handle typed');
  await step([backspace], says('Handle: Ki'), 'a character erased');
  await step([enter], says('2-Letter Abbreviation: empty'), 'the next field, empty');
  await step([text('ks')], says('2-Letter Abbreviation: KS'), 'the abbreviation, in capitals');
  await step([escape], saysWords('VoRTeQ'), 'the closing screen');
});

test('Alt alone takes the focus to the page and the keys stay there; a click on the screen gives them back', async () => {
  const page = await rig.open('appgen');
  const keys = await pressKeys(page, [enter]);
  await page.keyboard.press('Alt');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'about', 'the focus on the page');
  const before = await accessible(page, '#mirror');
  await page.keyboard.type('x');
  await page.keyboard.press('Tab');
  const seen = await page.evaluate(() => window.recorded.keys.slice(-2));
  assert.deepEqual(
    seen.map((key) => key.prevented),
    [false, false],
    'the browser has the keys',
  );
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'about', 'Tab moves on through the page');
  assert.equal((await accessible(page, '#mirror')).text, before.text, 'the program got nothing');
  await page.click('#screen');
  keys.push(...(await pressKeys(page, [text('x')])));
  await settled(page);
  await assertReads(page, keys, says('Handle: X'), 'the keys back with the program');
});
