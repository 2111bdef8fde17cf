// The browser page in a real browser: Debian's chromium, headless, driven by
// playwright-core (which brings no browser of its own). The page is opened from disk;
// a source goes in through the file input and through a drop, its translation and
// error list show, an entry selects its line in both texts, the download has
// mnemora-cli's bytes, dark mode and phone and desktop widths render, an accessibility
// check finds nothing serious, and no request leaves the page. Screenshots of each
// state go to build/screenshots/web-*.png.
//   node tests/web/page.mjs PAGE_HTML MNEMORA_CLI
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const [pagePath, cli] = process.argv.slice(2);
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const shots = path.join(root, 'build/screenshots');
mkdirSync(shots, { recursive: true });

const failures = [];
function expect(condition, what) {
  if (!condition) failures.push(what);
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, acceptDownloads: true });
  const page = await context.newPage();
  const requests = [];
  page.on('request', (request) => {
    const url = request.url();
    if (!/^(file|blob|data):/.test(url)) requests.push(url);
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(pathToFileURL(path.resolve(pagePath)).href);
  await page.screenshot({ path: path.join(shots, 'web-start.png') });

  // A source through the file input, verified.
  const source = path.join(root, 'tests/cases/value_names.asm');
  await page.check('#verify');
  await page.setInputFiles('#fileInput', source);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Translated'));
  const status = await page.textContent('#status');
  expect(/Verified \d+ translated lines, 0 of them differ/.test(status), `status after a verified translation: ${status}`);
  const entries = await page.$$eval('#errorList a', (links) => links.map((a) => a.textContent));
  expect(entries.length === 10, `10 error entries, found ${entries.length}`);
  expect(entries[0].startsWith('line 4: not translated'), `the first entry names line 4: ${entries[0]}`);
  await page.screenshot({ path: path.join(shots, 'web-translated.png') });

  // An entry selects its line in both texts.
  await page.click('#errorList a >> nth=3');
  const selected = await page.evaluate(() => ['sourceView', 'outputView'].map((id) =>
    Array.from(document.querySelectorAll(`#${id} .row.selected`)).map((row) => row.textContent)));
  expect(selected[0].length === 1 && selected[0][0] === '7\tLXI\tH,B*8+RET', `source line 7 selected: ${selected[0]}`);
  expect(selected[1].length === 1 && selected[1][0] === '7\tLXI\tH,B*8+RET', `its translation selected: ${selected[1]}`);
  // F8 goes on to the next problem.
  await page.keyboard.press('F8');
  const next = await page.$eval('#sourceView .row.selected', (row) => row.firstChild.textContent);
  expect(next === '8', `F8 selects the next flagged line, 8: ${next}`);

  // The download has mnemora-cli's bytes.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#downloadButton')]);
  const downloaded = readFileSync(await download.path());
  const expected = spawnSync(cli, ['--verify', '--comment-column=48', '--pad=1', '-q', '-o', '-', source]).stdout;
  expect(Buffer.compare(downloaded, expected) === 0, 'the downloaded translation has mnemora-cli\'s bytes');
  expect(download.suggestedFilename() === 'value_names.mac', `download name: ${download.suggestedFilename()}`);

  // A file dropped on the page, with extended syntax.
  await page.check('#extendedSyntax');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Translated'));
  const dropped = readFileSync(path.join(root, 'tests/cases/ext_value_names.asm'));
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.asm'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, Array.from(dropped));
  await page.waitForFunction(() => document.getElementById('sourceTitle').textContent.includes('dropped.asm'));
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Translated'));
  const firstOutput = await page.$eval('#outputView .row:nth-child(3)', (row) => row.textContent);
  expect(firstOutput === '2TXPOL\tEQU\t0\t\t; patched into a jump later', `the dropped file's line 2: ${firstOutput}`);

  // Files that are no sources: an empty one translates to nothing; a binary one is named.
  await page.setInputFiles('#fileInput', { name: 'empty.asm', mimeType: 'text/plain', buffer: Buffer.alloc(0) });
  await page.waitForFunction(() => document.getElementById('sourceTitle').textContent.includes('empty.asm'));
  const binary = Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 37) & 255));
  await page.setInputFiles('#fileInput', { name: 'program.com', mimeType: 'application/octet-stream', buffer: binary });
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('NUL byte'));
  expect(await page.$eval('#status', (s) => s.classList.contains('error')), 'a binary file is told as an error');
  await page.screenshot({ path: path.join(shots, 'web-binary.png') });

  // Dark mode, a phone and a wide screen.
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.screenshot({ path: path.join(shots, 'web-dark.png') });
  const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  expect(background === 'rgb(22, 22, 22)', `dark background: ${background}`);
  await page.emulateMedia({ colorScheme: 'light' });
  for (const [width, height] of [[360, 740], [1920, 1080]]) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: path.join(shots, `web-${width}.png`) });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    expect(overflow <= 0, `nothing wider than the window at ${width} px (${overflow} px too wide)`);
  }

  // No serious accessibility fault, in light and dark.
  await page.addScriptTag({ content: readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8') });
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
    const serious = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    expect(serious.length === 0, `accessibility (${scheme}): ${serious.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`).join('; ')}`);
  }

  expect(requests.length === 0, `requests that left the page: ${requests.join(' ')}`);
  expect(errors.length === 0, `errors in the page: ${errors.join('; ')}`);
} finally {
  await browser.close();
}

if (failures.length) {
  console.error(failures.map((f) => `FAILED: ${f}`).join('\n'));
  process.exit(1);
}
console.log('web page: every check passed; screenshots in build/screenshots/web-*.png');
