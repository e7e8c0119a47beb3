// The reader's key paths give in the browser the screens stream mode gives for the same keys,
// and the reader's own screens where a box is open; keys typed ahead are dropped where the
// reader drops them; the browser's own shortcuts stay the browser's. The page is loaded from
// disk and from a static server.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import {
  PAGE, canvasPixels, differences, expectedScreen, launch, openReader, pageUrl, press, streamScreen, waitForReader,
} from './browser.mjs';

let session;
let server;
let serverUrl;

async function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

before(async () => {
  session = await launch();
  const port = await freePort();
  server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', path.dirname(PAGE)], { stdio: 'ignore' });
  serverUrl = `http://127.0.0.1:${port}/${path.basename(PAGE)}`;
  for (let tries = 0; ; ++tries) {
    try {
      if ((await fetch(serverUrl)).ok) break;
    } catch (error) {
      if (tries > 100) throw error;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
});
after(async () => {
  await session.close();
  server.kill();
});

// Each path from Page One in quiet mode, and the screen the last key leaves.
const PATHS = {
  'a section and an item': ['v', 'a'],
  'D U B L': ['v', 'a', 'd', 'd', 'u', 'l', 'b', 'd'],
  'PgDn PgUp Home End': ['v', 'a', 'PageDown', 'PageDown', 'PageUp', 'End', 'Home', 'PageDown'],
  'paging past the last page': ['n', 'End', 'PageDown'],
  'ESC leaves the article, R the menu': ['s', 'a', 'PageDown', 'Escape', 'r'],
  'ESC leaves the menu': ['e', 'Escape'],
  'a single screen and back': ['b', 'c', ' '],
  'the gallery sub-menu': ['f', 'a', 'c', 'x', 'r'],
  'keys no table holds': ['z', '9', 'ArrowUp', 'v', 'ArrowDown', 'q'],
  'Q from a menu': ['h', 'q'],
  'F1 and F2 in quiet mode': ['s', 'a', 'F1', 'F2', 'PageDown'],
};

for (const [name, keys] of Object.entries(PATHS)) {
  test(`${name}: as stream mode shows it`, async () => {
    const page = await openReader(session.browser, pageUrl('?/0'));
    await press(page, keys);
    const pixels = await canvasPixels(page);
    assert.deepEqual(differences(pixels, streamScreen(keys)), []);
    assert.deepEqual(differences(pixels, expectedScreen(keys)), []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

// Boxes are drawn in the cells, which stream mode does not show: the reader's own screen.
const BOX_PATHS = {
  'F1 on Page One': ['F1'],
  'F1 in a menu, then a key': ['w', 'F1', 'x', 'F1'],
  'F2 in a fixed article: the notice': ['a', 'F2'],
  'F2, a name, Backspace and an arrow': ['e', 'a', 'F2', 'a', 'b', 'Backspace', 'c', 'ArrowLeft'],
  'F2 and ESC': ['e', 'a', 'F2', 'x', 'Escape'],
};
for (const [name, keys] of Object.entries(BOX_PATHS)) {
  test(`${name}: as the reader draws it`, async () => {
    // Past the title screens: quiet mode has no boxes.
    const fromTitles = ['Enter', 'Enter', ...keys];
    const page = await openReader(session.browser, pageUrl());
    await press(page, fromTitles);
    assert.deepEqual(differences(await canvasPixels(page), expectedScreen(fromTitles, '')), []);
    await page.close();
  });
}

test('keys typed while the reader works are dropped where it waits with wait_key', async () => {
  const page = await openReader(session.browser, pageUrl('?/0'));
  await press(page, ['v', 'a']);
  // Three keys in one task: the reader answers the first, then finds two waiting and drops them.
  await page.evaluate(() => {
    for (const key of ['d', 'd', 'd']) document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  });
  await waitForReader(page);
  assert.deepEqual(differences(await canvasPixels(page), expectedScreen(['v', 'a', 'd'])), []);
  await page.close();
});

test('the browser keeps its shortcuts: Ctrl, Alt and Meta keys and F5 are not taken', async () => {
  const page = await openReader(session.browser, pageUrl('?/0'));
  const taken = await page.evaluate(() => {
    const keys = [{ key: 'r', ctrlKey: true }, { key: 'd', altKey: true }, { key: 'c', metaKey: true }, { key: 'F5' }, { key: 'Tab' }, { key: 'v' }];
    return keys.map((init) => {
      const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
      document.dispatchEvent(event);
      return event.defaultPrevented;
    });
  });
  assert.deepEqual(taken, [false, false, false, false, false, true]);
  await page.close();
});

test('from a static server the page reads the same', async () => {
  const page = await openReader(session.browser, serverUrl + '?/0');
  await press(page, ['s', 'a', 'PageDown']);
  assert.deepEqual(differences(await canvasPixels(page), expectedScreen(['s', 'a', 'PageDown'])), []);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the whole issue by keyboard: a tour of every page ends where stream mode ends', async () => {
  const tour = [...execFileSync(process.env.TOUR_KEYS, { encoding: 'latin1' })];
  const page = await openReader(session.browser, pageUrl('?/0'));
  // The last key ends the reader; stream mode ends on the same screen.
  await press(page, tour);
  assert.deepEqual(differences(await canvasPixels(page), streamScreen(tour)), []);
  assert.deepEqual(page.errors, []);
  await page.close();
});
