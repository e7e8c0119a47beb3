// F2 in the browser hands over as a download, under the typed name, byte for byte the file the
// terminal reader saves for the same article: every savable article of the issue.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { READER, canvasPixels, canvasRowText, dosBytes, launch, openReader, pageUrl, press } from './browser.mjs';

let session;
let page;
let downloads;
let saves;
before(async () => {
  session = await launch();
  downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'linkpaper-downloads-'));
  saves = fs.mkdtempSync(path.join(os.tmpdir(), 'linkpaper-saves-'));
  // Downloads allowed before any page opens: a page that is open already may lose its first.
  const cdp = await session.browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  page = await openReader(session.browser, pageUrl());
});
after(async () => {
  await session.close();
  fs.rmSync(downloads, { recursive: true, force: true });
  fs.rmSync(saves, { recursive: true, force: true });
});

async function downloaded(name) {
  const file = path.join(downloads, name);
  for (let tries = 0; tries < 400; ++tries) {
    if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload')) return fs.readFileSync(file);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error(`no download ${name}`);
}

// What the terminal reader saves for the same keys, from stream mode.
function terminalSave(keys, name) {
  const terminal = spawnSync(READER, [], { cwd: saves, input: dosBytes(keys) });
  assert.equal(terminal.status, 0);
  return fs.readFileSync(path.join(saves, name));
}

const articles = execFileSync(process.env.EXPECTED_SCREEN, ['--articles'], { encoding: 'utf8' }).trim().split('\n');

test('every savable article downloads as the terminal reader saves it', async () => {
  assert.equal(articles.length, 25);
  for (const keys of articles) {
    const name = `${keys.toUpperCase()}.TXT`;
    // Past the title screens: quiet mode saves nothing.
    const path_and_save = ['Enter', 'Enter', ...keys, 'End', 'F2', ...name, 'Enter'];
    const expected = terminalSave(path_and_save, name);
    // A tab of its own for each: Chromium holds back a tab's later downloads as a flood.
    const tab = await openReader(session.browser, pageUrl());
    await press(tab, path_and_save);
    const bytes = await downloaded(name);
    assert.deepEqual(tab.errors, []);
    await tab.close();
    assert.ok(bytes.toString('latin1').startsWith('Saved from LinkPaper Magazine'), name);
    assert.ok(bytes.equals(expected), name);
  }
});

test('a name with a drive and directories downloads under its last part', async () => {
  await press(page, ['Enter', 'Enter', 's', 'a', 'F2', ...'C:\\MAG\\ISSUE.TXT', 'Enter']);
  const bytes = await downloaded('ISSUE.TXT');
  assert.ok(bytes.equals(terminalSave(['Enter', 'Enter', 's', 'a', 'F2', ...'ISSUE.TXT', 'Enter'], 'ISSUE.TXT')));
});

test('a name that names no file, only a directory, cannot be opened and downloads nothing', async () => {
  const before = fs.readdirSync(downloads).length;
  await page.goto(pageUrl());
  await press(page, ['Enter', 'Enter', 's', 'a', 'F2', ...'C:\\MAG\\', 'Enter']);
  const pixels = await canvasPixels(page);
  // The panel's rows from column 12, its red border.
  assert.ok(canvasRowText(pixels, 12).slice(11).startsWith('   Sorry, LinkPaper Magazine'));
  assert.ok(canvasRowText(pixels, 13).slice(11).startsWith('   cannot open C:\\MAG\\'));
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(fs.readdirSync(downloads).length, before);
});
