// The page is one file within its budget, and fetches nothing once loaded: the program, the
// font and the page's code are all inside.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import zlib from 'node:zlib';
import { PAGE, launch, pageUrl, press } from './browser.mjs';

let session;
before(async () => { session = await launch(); });
after(async () => { await session.close(); });

test('the page is at most 1 MiB, and at most 400 KiB compressed with gzip', () => {
  const bytes = fs.readFileSync(PAGE);
  assert.ok(bytes.length <= 1024 * 1024, `${bytes.length} bytes`);
  assert.ok(zlib.gzipSync(bytes, { level: 9 }).length <= 400 * 1024);
});

test('reading the issue asks for nothing but the page itself', async () => {
  const page = await session.browser.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(pageUrl('?/0'));
  await page.waitForFunction(() => window.linkpaper && linkpaper.waiting());
  await press(page, ['s', 'a', 'PageDown', 'Escape', 'r', 'q']);
  assert.deepEqual(requests, [pageUrl('?/0')]);
  await page.close();
});
