// Blinking characters change at the PC's rate and come back, and nothing else on the screen
// changes; an idle page takes no processor time: no timer runs while nothing blinks.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  COLUMNS, ROWS, busyTime, canvasPixels, cellOf, differences, expectedScreen, launch, openReader, pageUrl, press, settle,
} from './browser.mjs';

let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

// The median time between changes seen in animation frames: a frame the browser was late with
// moves one change, not the rate.
function medianGap(times) {
  const gaps = times.slice(1).map((time, at) => time - times[at]).sort((a, b) => a - b);
  return gaps[Math.floor(gaps.length / 2)];
}

// A signature of every cell at each animation frame for `milliseconds`, with the frame's time.
function sampleCells(page, milliseconds) {
  return page.evaluate((duration) => new Promise((resolve) => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const samples = [];
    const start = performance.now();
    function sample(now) {
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      const cells = new Array(80 * 25).fill(0);
      for (let y = 0; y < 400; ++y) {
        for (let x = 0; x < 720; ++x) {
          const at = (y * 720 + x) * 4;
          const cell = Math.floor(y / 16) * 80 + Math.floor(x / 9);
          cells[cell] = (cells[cell] * 31 + data[at] * 65536 + data[at + 1] * 256 + data[at + 2]) % 2147483647;
        }
      }
      samples.push({ time: now - start, cells });
      if (now - start < duration) requestAnimationFrame(sample); else resolve(samples);
    }
    requestAnimationFrame(sample);
  }), milliseconds);
}

test('blinking cells change within a second and come back; no other cell changes', async () => {
  const page = await openReader(session.browser, pageUrl('?/0'));
  await press(page, ['a']);  // the announcements' first page has a blinking NEW!
  const screen = expectedScreen(['a']);
  const blinking = new Set();
  for (let row = 1; row <= ROWS; ++row) {
    for (let column = 1; column <= COLUMNS; ++column) {
      const cell = cellOf(screen, row, column);
      if (cell.attribute & 0x80 && cell.character !== 0x20) blinking.add((row - 1) * COLUMNS + column - 1);
    }
  }
  assert.ok(blinking.size > 0);
  const samples = await sampleCells(page, 1200);
  const changes = [];
  for (let at = 1; at < samples.length; ++at) {
    const changed = samples[at].cells.flatMap((value, cell) => value !== samples[at - 1].cells[cell] ? [cell] : []);
    if (changed.length === 0) continue;
    assert.deepEqual(changed.filter((cell) => !blinking.has(cell)), []);
    assert.deepEqual(changed.sort(), [...blinking].sort());
    changes.push(samples[at].time);
  }
  // 16 of the VGA's 70 frames a second between changes: about 228 ms, so five in 1.2 seconds.
  assert.ok(changes.length >= 3 && changes.length <= 6, `${changes.length} changes`);
  const gap = medianGap(changes);
  assert.ok(gap > 190 && gap < 270, `${gap} ms between changes`);
  // Either phase is the reader's screen.
  const pixels = await canvasPixels(page);
  assert.deepEqual(differences(pixels, screen), []);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a page that waits for a key with nothing blinking takes no processor time', async () => {
  // What the measuring itself costs, on an empty page.
  const empty = await session.browser.newPage();
  await empty.goto('about:blank');
  await settle();
  const baseline = await busyTime(empty, 3000);
  await empty.close();
  const page = await openReader(session.browser, pageUrl('?/0'));
  await settle();
  const idle = await busyTime(page, 3000);
  assert.ok(idle.scripts < 0.5, `${idle.scripts.toFixed(2)} ms in scripts in 3 s`);
  assert.ok(idle.tasks < baseline.tasks + 3, `${idle.tasks.toFixed(1)} ms busy in 3 s, an empty page ${baseline.tasks.toFixed(1)} ms`);
  await press(page, ['a']);
  const blinking = await busyTime(page, 3000);
  assert.ok(blinking.scripts > idle.scripts, 'the blink runs');
  assert.ok(blinking.tasks < 300, `${blinking.tasks.toFixed(1)} ms busy in 3 s while blinking`);
  console.log(`main thread busy in 3 s: empty page ${baseline.tasks.toFixed(1)} ms, reader waiting ${idle.tasks.toFixed(1)} ms (scripts ${idle.scripts.toFixed(2)} ms), blinking ${blinking.tasks.toFixed(1)} ms`);
  await page.close();
});

test('the cursor blinks where the save dialog leaves it, at twice the rate of the characters', async () => {
  const keys = ['Enter', 'Enter', 's', 'a', 'F2', ...'NAME'];
  const page = await openReader(session.browser, pageUrl());
  await press(page, keys);
  const screen = expectedScreen(keys, '');
  assert.ok(screen.box);
  const cursor = (screen.cursorRow - 1) * COLUMNS + screen.cursorColumn - 1;
  const samples = await sampleCells(page, 600);
  const changes = [];
  for (let at = 1; at < samples.length; ++at) {
    const changed = samples[at].cells.flatMap((value, cell) => value !== samples[at - 1].cells[cell] ? [cell] : []);
    if (changed.length === 0) continue;
    assert.deepEqual(changed, [cursor]);
    changes.push(samples[at].time);
  }
  assert.ok(changes.length >= 3, `${changes.length} changes`);
  const gap = medianGap(changes);
  assert.ok(gap > 90 && gap < 140, `${gap} ms between changes`);
  await page.close();
});
