// The screen fills the window by whole multiples, crisp and centred on black, and scales down
// below 720 x 400; on a touch screen a row of keys and a typing field read the issue.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { canvasPixels, differences, expectedScreen, launch, openReader, pageUrl, pngPixels, waitForReader } from './browser.mjs';

let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

const canvasBox = (page) => page.$eval('#screen', (canvas) => {
  const box = canvas.getBoundingClientRect();
  return { left: box.left, top: box.top, width: box.width, height: box.height, smooth: canvas.classList.contains('smooth'), rendering: getComputedStyle(canvas).imageRendering };
});

test('a large window shows each pixel as a whole square of pixels, centred, crisp', async () => {
  const page = await openReader(session.browser, pageUrl('?/0'), { width: 1600, height: 1000 });
  const box = await canvasBox(page);
  assert.equal(box.width, 1440);
  assert.equal(box.height, 800);
  assert.equal(box.left, 80);
  assert.equal(box.smooth, false);
  assert.equal(box.rendering, 'pixelated');
  // The picture on the screen, read back: each canvas pixel exactly a 2 x 2 square.
  const shot = await page.screenshot({ clip: { x: box.left, y: box.top, width: 1440, height: 800 }, encoding: 'base64' });
  const shown = (await pngPixels(page, shot)).pixels;
  const canvas = await canvasPixels(page);
  let wrong = 0;
  for (let y = 0; y < 800; ++y) {
    for (let x = 0; x < 1440; ++x) wrong += shown[y * 1440 + x] !== canvas[Math.floor(y / 2) * 720 + Math.floor(x / 2)];
  }
  assert.equal(wrong, 0);
  const [body] = await page.$$eval('body', (b) => b.map((e) => getComputedStyle(e).backgroundColor));
  assert.equal(body, 'rgb(0, 0, 0)');
  // A smaller window: the screen fits again, once.
  await page.setViewport({ width: 900, height: 600 });
  await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width === 720);
  await page.close();
});

test('on a screen of two device pixels to one, whole multiples of device pixels', async () => {
  const page = await openReader(session.browser, pageUrl('?/0'), { width: 1000, height: 700, deviceScaleFactor: 2 });
  const box = await canvasBox(page);
  // 2000 device pixels across hold the screen's 720 twice: 720 of the page's pixels.
  assert.equal(box.width * 2, 720 * 2);
  assert.equal(box.height * 2, 400 * 2);
  await page.close();
});

test('a window smaller than 720 x 400 scales the screen down to fit', async () => {
  const page = await openReader(session.browser, pageUrl('?/0'), { width: 500, height: 320 });
  const box = await canvasBox(page);
  assert.ok(box.width <= 500 && box.height <= 320, JSON.stringify(box));
  assert.ok(Math.abs(box.width / box.height - 720 / 400) < 0.01);
  assert.ok(box.left >= 0 && box.top >= 0);
  assert.equal(box.smooth, true);
  await page.close();
});

test('by touch: the row of keys and the typing field read, and name a save, as the keys do', async () => {
  const page = await openReader(session.browser, pageUrl(), { width: 412, height: 840, isMobile: true, hasTouch: true });
  assert.equal(await page.$eval('#touch-keys', (row) => getComputedStyle(row).display), 'block');
  const tap = async (label) => {
    await page.tap(`#touch-keys button[data-key="${label}"]`);
    await waitForReader(page);
  };
  // A phone's own keyboard sends its letters as text into the field, with no key names.
  const typeIn = async (text) => {
    await page.tap('#typing');
    for (const character of text) {
      await page.keyboard.sendCharacter(character);
      await waitForReader(page);
    }
  };
  // Each step a tapped key or text typed into the field; the reader is to read them as these keys.
  const steps = [
    { tap: 'Enter' }, { tap: 'Enter' }, { type: 's' }, { type: 'a' }, { tap: 'PageDown' }, { tap: 'End' },
    { tap: 'Home' }, { tap: 'F1' }, { tap: 'Escape' }, { tap: 'F2' }, { type: 'MYSAVEX' }, { tap: 'Backspace' },
  ];
  for (const step of steps) await (step.tap ? tap(step.tap) : typeIn(step.type));
  const keys = steps.flatMap((step) => (step.tap ? [step.tap] : [...step.type]));
  assert.deepEqual(differences(await canvasPixels(page), expectedScreen(keys, '')), []);
  assert.equal(await page.$eval('#typing', (field) => field.value), '');
  assert.deepEqual(page.errors, []);
  await page.close();
});
