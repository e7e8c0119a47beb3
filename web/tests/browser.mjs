// What the browser tests share: headless Chromium with the page, the canvas read back cell by
// cell against the PC font, the program's own grid for the same keys, and the keys themselves.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const PAGE = process.env.LINKPAPER_PAGE;
export const READER = process.env.LINKPAPER_BINARY;
const EXPECTED_SCREEN = process.env.EXPECTED_SCREEN;
const FONT = process.env.VGA_FONT ?? '/usr/share/consolefonts/default8x16.psf.gz';

// The sixteen VGA colours, written down here apart from the program's own table.
const VGA = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
export const COLUMNS = 80, ROWS = 25, CELL_WIDTH = 9, CELL_HEIGHT = 16;

// The font's 256 glyphs, 16 rows of 8 bits each.
const font = (() => {
  const psf = zlib.gunzipSync(fs.readFileSync(FONT));
  return Array.from({ length: 256 }, (_, glyph) => psf.subarray(4 + glyph * 16, 4 + glyph * 16 + 16));
})();

// A glyph as the VGA shows it in a cell nine pixels wide: the line-drawing characters
// 0xC0-0xDF repeat their eighth column.
export function glyphRows(character) {
  return Array.from(font[character], (bits) => bits << 1 | (character >= 0xc0 && character <= 0xdf ? bits & 1 : 0));
}
const glyphsByRows = new Map();
for (let character = 0; character < 256; ++character) {
  const key = glyphRows(character).join(',');
  glyphsByRows.set(key, [...(glyphsByRows.get(key) ?? []), character]);
}

// DOS key bytes of the keys the tests press, by their names in puppeteer.
const SCAN = { F1: 59, F2: 60, Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79, ArrowDown: 80, PageDown: 81 };
const BYTE = { Enter: 13, Backspace: 8, Escape: 27 };
export function dosBytes(keys) {
  const bytes = [];
  for (const key of keys) {
    if (key in SCAN) bytes.push(0, SCAN[key]);
    else if (key in BYTE) bytes.push(BYTE[key]);
    else bytes.push(key.charCodeAt(0));
  }
  return Buffer.from(bytes);
}

export function chromiumFlags(userDataDir) {
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${userDataDir}`];
  // Chromium will not start as root with its sandbox; nobody else needs it turned off.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  return flags;
}

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

// A browser of its own for one test file, with a fresh profile; closed by `close`.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'linkpaper-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args: chromiumFlags(profile), ignoreDefaultArgs: ['--enable-automation'],
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

export function pageUrl(argument = '') {
  return 'file://' + path.resolve(PAGE) + argument;
}

// Opens the page at `url`, collecting what it logs as errors; waits until the reader waits.
export async function openReader(browser, url, viewport = { width: 800, height: 480 }) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.setViewport(viewport);
  await page.goto(url);
  await waitForReader(page);
  page.errors = errors;
  return page;
}

// Resolves once the reader waits for a key again.
export async function waitForReader(page) {
  await page.waitForFunction(() => window.linkpaper && linkpaper.waiting());
}

export async function press(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await waitForReader(page);
  }
}

// The canvas's pixels as 0xRRGGBB numbers, row by row.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let at = 0; at < data.length; at += 0x8000) text += String.fromCharCode(...data.subarray(at, at + 0x8000));
    return btoa(text);
  });
  const rgba = Buffer.from(base64, 'base64');
  const pixels = new Uint32Array(rgba.length / 4);
  for (let at = 0; at < pixels.length; ++at) pixels[at] = rgba[at * 4] << 16 | rgba[at * 4 + 1] << 8 | rgba[at * 4 + 2];
  return pixels;
}

// A PNG's pixels as 0xRRGGBB numbers, decoded by the browser.
export function pngPixels(page, base64) {
  return page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const context = new OffscreenCanvas(image.width, image.height).getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    const pixels = [];
    for (let at = 0; at < data.length; at += 4) pixels.push(data[at] << 16 | data[at + 1] << 8 | data[at + 2]);
    return { width: image.width, height: image.height, pixels };
  }, 'data:image/png;base64,' + base64);
}

function pcColour(rgb, where) {
  const colour = VGA.indexOf(rgb);
  if (colour < 0) throw new Error(`${where}: ${rgb.toString(16)} is no VGA colour`);
  return colour;
}

// One cell read back: the characters whose glyph it shows, and its colours (null where the glyph
// leaves one unseen). `skipRows` leaves out scan lines, as the cursor's.
export function decodeCell(pixels, row, column, skipRows = []) {
  const where = `row ${row}, column ${column}`;
  const colours = [];
  for (let y = 0; y < CELL_HEIGHT; ++y) {
    if (skipRows.includes(y)) continue;
    for (let x = 0; x < CELL_WIDTH; ++x) {
      const colour = pcColour(pixels[((row - 1) * CELL_HEIGHT + y) * 720 + (column - 1) * CELL_WIDTH + x], where);
      if (!colours.includes(colour)) colours.push(colour);
    }
  }
  if (colours.length > 2) throw new Error(`${where}: ${colours.length} colours in one cell`);
  const candidates = [];
  const tries = colours.length === 1 ? [[colours[0], null], [null, colours[0]]] : [[colours[0], colours[1]], [colours[1], colours[0]]];
  for (const [background, foreground] of tries) {
    const rows = [];
    for (let y = 0; y < CELL_HEIGHT; ++y) {
      let bits = 0;
      for (let x = 0; x < CELL_WIDTH; ++x) {
        const rgb = pixels[((row - 1) * CELL_HEIGHT + y) * 720 + (column - 1) * CELL_WIDTH + x];
        bits = bits << 1 | (VGA.indexOf(rgb) === foreground ? 1 : 0);
      }
      rows.push(bits);
    }
    for (const [key, characters] of glyphsByRows) {
      const glyph = key.split(',').map(Number);
      if (glyph.every((bits, y) => skipRows.includes(y) || bits === rows[y])) {
        for (const character of characters) candidates.push({ character, background, foreground });
      }
    }
  }
  return candidates;
}

// The program's own screen after `keys`, from the reader run in-process: its cells, cursor and
// whether a console box is open.
export function expectedScreen(keys, argument = '/0') {
  const run = spawnSync(EXPECTED_SCREEN, argument ? [argument] : [], { input: dosBytes(keys) });
  if (run.status !== 0) throw new Error(`expected_screen: ${run.stderr}`);
  return parseScreen(run.stdout.toString());
}

// The screen that the reader's stream-mode output draws, for the same keys.
export function streamScreen(keys) {
  const run = spawnSync(READER, ['/0'], { input: dosBytes(keys), maxBuffer: 1 << 26 });
  const drawn = spawnSync(EXPECTED_SCREEN, ['--stream'], { input: run.stdout });
  if (drawn.status !== 0) throw new Error(`expected_screen --stream: ${drawn.stderr}`);
  return parseScreen(drawn.stdout.toString());
}

// "CCAA" for each cell row by row, then a line "cursor ROW COLUMN BOX".
function parseScreen(text) {
  const [cells, cursor] = text.trim().split('\n');
  const [, cursorRow, cursorColumn, box] = cursor.split(' ');
  const grid = [];
  for (let at = 0; at < COLUMNS * ROWS; ++at) {
    grid.push({ character: parseInt(cells.substr(at * 4, 2), 16), attribute: parseInt(cells.substr(at * 4 + 2, 2), 16) });
  }
  return { grid, cursorRow: Number(cursorRow), cursorColumn: Number(cursorColumn), box: box === '1' };
}

// The characters a row of the canvas shows, as code page 437 text (a blank for any blank glyph).
export function canvasRowText(pixels, row) {
  let text = '';
  for (let column = 1; column <= COLUMNS; ++column) {
    const candidates = decodeCell(pixels, row, column);
    const blank = candidates.find((c) => c.character === 0x20);
    text += String.fromCharCode(blank ? 0x20 : candidates[0]?.character ?? 0x3f);
  }
  return text;
}

export function cellOf(screen, row, column) {
  return screen.grid[(row - 1) * COLUMNS + (column - 1)];
}

// The cells where the canvas differs from `screen`; blinking cells may show either phase, and
// the cursor's scan lines are not read when a box is open.
export function differences(pixels, screen) {
  const found = [];
  for (let row = 1; row <= ROWS; ++row) {
    for (let column = 1; column <= COLUMNS; ++column) {
      const cell = cellOf(screen, row, column);
      const atCursor = screen.box && row === screen.cursorRow && column === screen.cursorColumn;
      const candidates = decodeCell(pixels, row, column, atCursor ? [13, 14] : []);
      const blinking = (cell.attribute & 0x80) !== 0;
      const foreground = cell.attribute & 15, background = cell.attribute >> 4 & 7;
      const matches = (c) => (c.background === null || c.background === background) &&
        (c.foreground === null || c.foreground === foreground);
      const shown = candidates.some((c) => c.character === cell.character && matches(c));
      const hidden = candidates.some((c) => c.character === 0x20 && matches(c));
      // A glyph in its own background's colour shows as that colour alone.
      const unseen = foreground === background && candidates.some((c) => (c.background ?? c.foreground) === background);
      const ok = shown || unseen || (blinking && hidden);
      if (!ok) found.push(`row ${row}, column ${column}: expected ${cell.character.toString(16)}/${cell.attribute.toString(16)}, canvas shows ${JSON.stringify(candidates.slice(0, 3))}`);
    }
  }
  return found;
}

// The page's main thread's time in tasks, and in scripts, over `milliseconds`, in milliseconds.
export async function busyTime(page, milliseconds) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await metrics();
  await new Promise((resolve) => setTimeout(resolve, milliseconds));
  const after = await metrics();
  await cdp.detach();
  return { tasks: (after.TaskDuration - before.TaskDuration) * 1000, scripts: (after.ScriptDuration - before.ScriptDuration) * 1000 };
}

// After loading, the browser finishes compiling and collects garbage for a while.
export const settle = () => new Promise((resolve) => setTimeout(resolve, 2000));
