// The web edition's figures, in headless Chromium: key to painted page, navigation to Page One
// painted against a static page of the same size, and the page's size against its budget.
//   node bench/web_figures.mjs PAGE
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { busyTime, launch, settle, waitForReader } from '../web/tests/browser.mjs';

const PAGE = path.resolve(process.argv[2]);
const RUNS = 9;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const verdict = (ok) => (ok ? 'meets' : 'FALLS SHORT of');

const html = fs.readFileSync(PAGE);
const gzipped = zlib.gzipSync(html, { level: 9 }).length;
const MIB = 1024 * 1024;
console.log(`   linkpaper.html: ${html.length} bytes (target at most 1 MiB: ${verdict(html.length <= MIB)}), ` +
  `${gzipped} gzip-compressed (target at most 400 KiB: ${verdict(gzipped <= 400 * 1024)})`);

const session = await launch();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'linkpaper-web-figures-'));
try {
  // The first contentful paint of a page, from the start of its navigation: for the reader the
  // first frame that shows its canvas drawn on, for a static page its text.
  async function firstPaint(url) {
    const page = await session.browser.newPage();
    await page.goto(url);
    const paint = await page.evaluate(() => new Promise((resolve) => {
      new PerformanceObserver((list) => {
        const entry = list.getEntriesByName('first-contentful-paint')[0];
        if (entry) resolve(entry.startTime);
      }).observe({ type: 'paint', buffered: true });
    }));
    await page.close();
    return paint;
  }
  // A static page of the reader's size: a line of text, and the rest inert data.
  const staticPage = path.join(scratch, 'static.html');
  const head = '<!DOCTYPE html><html><head><meta charset="utf-8"><title>LinkPaper</title></head><body><p>LinkPaper Magazine</p><script type="text/plain">';
  const tail = '</script></body></html>';
  fs.writeFileSync(staticPage, head + 'x'.repeat(html.length - head.length - tail.length) + tail);
  const reader = [], fixed = [];
  for (let run = 0; run < RUNS; ++run) {
    reader.push(await firstPaint(`file://${PAGE}?/0`));
    fixed.push(await firstPaint(`file://${staticPage}`));
  }
  const ratio = median(reader) / median(fixed);
  console.log(`   navigation to Page One painted: ${median(reader).toFixed(1)} ms; a static page of the same size: ` +
    `${median(fixed).toFixed(1)} ms; ${ratio.toFixed(2)} x (target at most 2 x: ${verdict(ratio <= 2)})`);

  // Key to painted page: the canvas holds the new page before the first animation frame after
  // the key, as a page turned by PgDn through an article and back.
  const page = await session.browser.newPage();
  await page.goto(`file://${PAGE}?/0`);
  await waitForReader(page);
  await page.evaluate(() => {
    window.keyMarks = [];
    document.addEventListener('keydown', () => {
      const mark = { down: performance.now(), painted: null, inFirstFrame: null };
      keyMarks.push(mark);
      requestAnimationFrame(() => { mark.inFirstFrame = mark.painted !== null; });
    }, { capture: true });
    const put = linkpaper.putPicture;
    linkpaper.putPicture = (rgba) => {
      put(rgba);
      const mark = keyMarks[keyMarks.length - 1];
      if (mark && mark.painted === null) mark.painted = performance.now();
    };
  });
  const keys = ['v', 'a', ...Array(8).fill('PageDown'), ...Array(8).fill('PageUp'), 'Escape', 'r'];
  for (const key of keys) {
    await page.keyboard.press(key);
    await waitForReader(page);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  }
  const marks = await page.evaluate(() => keyMarks);
  const first = marks.filter((mark) => mark.inFirstFrame).length;
  const delay = median(marks.map((mark) => mark.painted - mark.down));
  console.log(`   key to painted page: median ${delay.toFixed(2)} ms; painted before the first animation frame after ` +
    `the key for ${first} of ${marks.length} keys (target all: ${verdict(first === marks.length)})`);
  await settle();
  const waiting = await busyTime(page, 3000);
  console.log(`   a page waiting for a key: ${waiting.tasks.toFixed(1)} ms of the main thread in 3 s, ` +
    `${waiting.scripts.toFixed(2)} ms of it in scripts (target no script: ${verdict(waiting.scripts < 0.5)})`);
  await page.close();
} finally {
  await session.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
