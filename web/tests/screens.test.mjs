// Every cell of the canvas, read back against the PC font, equals the reader's own grid for
// the same keys: the title screens, Page One, a menu, an article page, the help box, the save
// dialog with a typed name, a gallery picture and each closing screen; after the end, the last
// screen stays with a line that says how to start again, which a key does.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { canvasPixels, differences, expectedScreen, launch, openReader, pageUrl, press } from './browser.mjs';

let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

async function showsProgramScreen(argument, keys) {
  const page = await openReader(session.browser, pageUrl(argument));
  await press(page, keys);
  const expected = expectedScreen(keys, argument ? argument.slice(1) : '');
  assert.deepEqual(differences(await canvasPixels(page), expected), []);
  assert.deepEqual(page.errors, []);
  return page;
}

const endedLine = (page) => page.$eval('#ended', (line) => line.textContent);

const SCREENS = {
  'the first title screen': ['', []],
  'Page One': ['?/0', []],
  'a menu': ['?/0', ['s']],
  'an article page': ['?/0', ['s', 'a', 'PageDown']],
  // Quiet mode shows no help box and no dialog.
  'the help box over a page': ['', ['Enter', 'Enter', 's', 'a', 'PageDown', 'F1']],
  'the save dialog with a typed name': ['', ['Enter', 'Enter', 's', 'a', 'F2', 'R', 'E', 'V', '.', 't', 'x', 't']],
  'a gallery picture': ['?/0', ['f', 'a', 'b']],
  'the second title screen': ['', ['Enter']],
  'the first closing screen': ['', ['Enter', 'Enter', 'q']],
  'the second closing screen': ['', ['Enter', 'Enter', 'q', ' ']],
  'the third closing screen': ['', ['Enter', 'Enter', 'q', ' ', ' ']],
  'the closing screen of quiet mode': ['#/0', ['q']],
};
for (const [name, [argument, keys]] of Object.entries(SCREENS)) {
  test(name, async () => {
    const page = await showsProgramScreen(argument, keys);
    assert.equal(await endedLine(page), '');
    await page.close();
  });
}

for (const [name, [argument, keys]] of Object.entries({ 'Q and the closing screens': ['', ['Enter', 'Enter', 'q', ' ', ' ', ' ']], 'I': ['?/0', ['i']] })) {
  test(`after ${name} the last screen stays until a key starts the reader again`, async () => {
    const page = await showsProgramScreen(argument, keys);
    assert.match(await endedLine(page), /has ended\. Press a key, or reload the page, to start it again/);
    await press(page, ['x']);
    assert.equal(await endedLine(page), '');
    assert.deepEqual(differences(await canvasPixels(page), expectedScreen([], argument ? '/0' : '')), []);
    await page.close();
  });
}
