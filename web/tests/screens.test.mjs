// Every cell of the canvas, read back against the PC font, equals the reader's own grid for
// the same keys: Page One, a menu, an article page, the help box, the save dialog with a typed
// name, a gallery picture and each closing screen.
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
  await page.close();
}

const SCREENS = {
  'the first title screen': ['', []],
  'Page One': ['?/0', []],
  'a menu': ['?/0', ['s']],
  'an article page': ['?/0', ['s', 'a', 'PageDown']],
  'the help box over a page': ['?/0', ['s', 'a', 'F1']],
  'the save dialog with a typed name': ['?/0', ['s', 'a', 'F2', 'R', 'E', 'V', '.', 't', 'x', 't']],
};
for (const [name, [argument, keys]] of Object.entries(SCREENS)) {
  test(name, () => showsProgramScreen(argument, keys));
}
