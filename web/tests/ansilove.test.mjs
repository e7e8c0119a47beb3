// One screen, Page One, against an independent renderer: ansilove's picture of the screen
// companion's .ans export has in every cell the same colours the canvas shows.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { COLUMNS, ROWS, canvasPixels, launch, openReader, pageUrl, pngPixels } from './browser.mjs';

let session;
let scratch;
before(async () => {
  session = await launch();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'linkpaper-ansilove-'));
});
after(async () => {
  await session.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// The colours of each cell of a picture `width` pixels wide with cells `cellWidth` wide.
function cellColours(pixels, width, cellWidth, cellHeight) {
  const cells = [];
  for (let row = 0; row < ROWS; ++row) {
    for (let column = 0; column < COLUMNS; ++column) {
      const colours = new Set();
      for (let y = 0; y < cellHeight; ++y) {
        // The ninth column is the canvas's own: ansilove draws eight.
        for (let x = 0; x < 8; ++x) colours.add(pixels[(row * cellHeight + y) * width + column * cellWidth + x]);
      }
      cells.push([...colours].sort((a, b) => a - b).join(','));
    }
  }
  return cells;
}

test('ansilove shows Page One in the colours of the canvas, cell by cell', async () => {
  execFileSync(process.env.LINKPAPER_SCREEN, ['--export', scratch]);
  const ans = fs.readdirSync(scratch).find((name) => name.endsWith('_page_one.ans'));
  const png = path.join(scratch, 'page_one.png');
  execFileSync(process.env.ANSILOVE, ['-q', '-o', png, path.join(scratch, ans)]);
  const page = await openReader(session.browser, pageUrl('?/0'));
  const canvas = await canvasPixels(page);
  const ansilove = await pngPixels(page, fs.readFileSync(png).toString('base64'));
  assert.equal(ansilove.height, ROWS * 16);
  const theirs = cellColours(ansilove.pixels, ansilove.width, ansilove.width / COLUMNS, 16);
  const ours = cellColours(canvas, 720, 9, 16);
  const differing = ours.flatMap((colours, cell) => colours !== theirs[cell] ? [`row ${Math.floor(cell / 80) + 1}, column ${cell % 80 + 1}: ${colours} against ${theirs[cell]}`] : []);
  assert.deepEqual(differing, []);
  await page.close();
});
