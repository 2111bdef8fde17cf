// The page as a workbench, in Debian's chromium (headless) at a laptop's, a wide
// screen's and a phone's size, light and dark: the error list keeps room for six entries
// with the options open, the options fold after the first translation and stay as the
// user leaves them, the pane titles show, the extended-syntax hint says what mnemora-cli
// says and translates with it in one click, the built-in sample loads, F8 marks its
// entry in the list, find covers every line of a long text (the page draws only the rows
// in view), go to line selects the line, the keys are told on screen, and the zip's
// members carry the time of the download. Screenshots go to build/screenshots/.
//   node tests/web/workbench.mjs PAGE_HTML MNEMORA_CLI
// ONLY='[390,844]' and SCHEME=dark run one size and one scheme.
import { createRequire } from 'node:module';
import { execFileSync, spawnSync as run } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const [pagePath, cli] = process.argv.slice(2);
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const shots = path.join(root, 'build/screenshots');
mkdirSync(shots, { recursive: true });
const work = mkdtempSync(path.join(tmpdir(), 'mnemora-workbench-'));
const pageArgs = ['--comment-column=48', '--pad=1'];

const failures = [];
function expect(condition, what) {
  if (!condition) failures.push(what);
}

// What mnemora-cli notes about extended syntax for a source: "all 26 lines with errors".
function cliHint(args) {
  const note = /reads (.*); translate with -x/.exec(run(cli, args).stderr.toString());
  return note ? note[1] : null;
}

// The hits of `query` in each line of a text, as the page counts them: ASCII letters in
// either case, hits not overlapping.
function hitsPerLine(text, query) {
  const lower = (s) => s.replace(/[A-Z]/g, (c) => c.toLowerCase());
  const needle = lower(query);
  return text.split('\r\n').map((line) => {
    let count = 0;
    for (let at = lower(line).indexOf(needle); at >= 0; at = lower(line).indexOf(needle, at + needle.length)) ++count;
    return count;
  });
}

// A long source whose hits lie mostly far below the first screenful.
const longSource = path.join(work, 'long.asm');
writeFileSync(longSource, execFileSync(path.join(path.dirname(cli), 'gen8080'), ['1', '200000'], { maxBuffer: 1 << 30 }));
const longText = readFileSync(longSource, 'latin1');
const longTranslation = run(cli, [...pageArgs, '-q', '-o', '-', longSource], { maxBuffer: 1 << 30 }).stdout.toString('latin1');
const searches = [
  { view: 'sourceView', query: "IT's fInE", text: longText },
  { view: 'outputView', query: 'ld\t(', text: longTranslation },
].map((search) => {
  const perLine = hitsPerLine(search.text, search.query);
  // The lines with hits, as the rows number them (from 1).
  const lines = perLine.flatMap((count, k) => (count ? [k + 1] : []));
  return { ...search, perLine, total: perLine.reduce((n, c) => n + c, 0), first: lines[0], last: lines.at(-1) };
});

// One source with a line extended syntax reads and one that no syntax reads.
const mixedSource = path.join(work, 'mixed.asm');
writeFileSync(mixedSource, 'BDOS\tEQU\t5\r\n\tFROB\tA\r\n\tMOV\tA,B\r\n');

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
const statusIs = (page, start) => page.waitForFunction((s) => document.getElementById('status').textContent.startsWith(s),
  start, { timeout: 120000, polling: 50 });
const translated = async (page, act) => {
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await act();
  await statusIs(page, 'Translated');
};
// How many entries of the error list show whole, in the list's box and in the window.
const entriesInView = (page) => page.$$eval('#errorList a', (links) => {
  const list = document.getElementById('errorList').getBoundingClientRect();
  return links.filter((link) => {
    const box = link.getBoundingClientRect();
    return box.top >= Math.max(list.top, 0) - 0.5 && box.bottom <= Math.min(list.bottom, window.innerHeight) + 0.5;
  }).length;
});
// The row that holds the current hit, as its line's number, and the marks in the rows drawn.
const hitRows = (page, view) => page.$eval(`#${view}`, (element) => ({
  current: element.querySelector('mark.current')?.closest('.row').firstChild.textContent ?? null,
  rows: Array.from(element.querySelectorAll('.row'), (row) => [Number(row.firstChild.textContent), row.querySelectorAll('mark').length]),
}));
// A text that follows a scrolled one is drawn a frame or two later.
const settled = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
const waitForCount = (page, pattern) => page.waitForFunction((p) => new RegExp(p).test(document.getElementById('findCount').textContent),
  pattern, { timeout: 10000, polling: 50 }).catch(() => {});

try {
  for (const [width, height] of (process.env.ONLY ? [JSON.parse(process.env.ONLY)] : [[1366, 768], [1920, 1080], [390, 844]])) {
    for (const scheme of (process.env.SCHEME ? [process.env.SCHEME] : ['light', 'dark'])) {
      const at = `${width}×${height} ${scheme}`;
      const context = await browser.newContext({ viewport: { width, height }, colorScheme: scheme, acceptDownloads: true });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(String(error)));
      await page.goto(pathToFileURL(path.resolve(pagePath)).href);
      expect(await page.$eval('#options', (o) => o.open), `${at}: the options stand open before any translation`);

      // The sample, as mnemora-cli translates it; the options fold once it shows.
      await translated(page, () => page.click('#sampleButton'));
      expect(await page.textContent('#sourceTitle') === 'Source: sample.asm', `${at}: the sample is shown`);
      const firstSampleLine = run(cli, ['--dump=sample']).stdout.toString('latin1').split('\r\n')[0];
      expect(await page.$eval('#sourceView .row', (row) => row.textContent.slice(row.firstChild.textContent.length)) === firstSampleLine,
        `${at}: the source shown is the built-in sample`);
      const [sampleDownload] = await Promise.all([page.waitForEvent('download'), page.click('#downloadButton')]);
      expect(sampleDownload.suggestedFilename() === 'sample.mac' &&
        Buffer.compare(readFileSync(await sampleDownload.path()), run(cli, [...pageArgs, '-q', '--sample', '-o', '-']).stdout) === 0,
      `${at}: the sample's translation has mnemora-cli's bytes`);
      expect(!(await page.$eval('#options', (o) => o.open)), `${at}: the options fold after the first translation`);
      await page.reload();
      expect(!(await page.$eval('#options', (o) => o.open)), `${at}: the options stay folded after a reload`);

      // The options opened again stay open, across a translation and a reload.
      await page.click('#options summary');
      await translated(page, () => page.click('#sampleButton'));
      expect(await page.$eval('#options', (o) => o.open), `${at}: options opened by the user stay open on the next translation`);
      await page.reload();
      expect(await page.$eval('#options', (o) => o.open), `${at}: the options are open again after a reload`);
      await translated(page, () => page.click('#sampleButton'));

      // With the options open, the error list shows six entries and more, and the pane
      // titles say which text is which.
      if (width < 700) await page.$eval('#errors', (e) => e.scrollIntoView({ block: 'end' }));
      const shown = await entriesInView(page);
      expect(shown >= 6, `${at}: ${shown} error entries visible with the options open (6 at least)`);
      await page.screenshot({ path: path.join(shots, `web-workbench-${width}-${scheme}-options.png`) });
      await page.$eval('main', (e) => e.scrollIntoView({ block: 'start' }));
      for (const [title, view, text] of [['sourceTitle', 'sourceView', 'Source: sample.asm'], ['outputTitle', 'outputView', 'Translation: sample.mac']]) {
        const placed = await page.evaluate(([t, v]) => {
          const title = document.getElementById(t), box = title.getBoundingClientRect();
          return { height: box.height, clear: box.bottom <= document.getElementById(v).getBoundingClientRect().top + 0.5,
            whole: title.scrollWidth <= title.clientWidth, shown: box.top >= 0 && box.bottom <= window.innerHeight };
        }, [title, view]);
        expect(await page.textContent(`#${title}`) === text && placed.height >= 12 && placed.clear && placed.whole && placed.shown,
          `${at}: the title "${text}" shows whole above its text: ${JSON.stringify(placed)}`);
      }
      const overlap = await page.evaluate(() => document.getElementById('sourceView').getBoundingClientRect().bottom -
        document.getElementById('errorsTitle').getBoundingClientRect().top);
      expect(overlap <= 0.5, `${at}: the texts end above the error list (${overlap} px over it)`);

      // The keys are told on screen, not to screen readers alone.
      for (const selector of ['#keys', '#errorsTitle .keys']) {
        const box = await page.$eval(selector, (e) => {
          const r = e.getBoundingClientRect();
          return { width: r.width, height: r.height, right: r.right, clip: getComputedStyle(e).clip };
        });
        expect(box.width > 20 && box.height >= 10 && box.right <= width && box.clip === 'auto', `${at}: ${selector} shows: ${JSON.stringify(box)}`);
      }
      expect(/Ctrl\+F.*F3.*Shift\+F3.*Ctrl\+G.*F8/.test(await page.textContent('#keys')), `${at}: the keys help names the keys`);

      // The hint: what mnemora-cli notes, for the sample and for a source extended syntax
      // reads only in part; a clean source has none.
      const hintOf = () => page.evaluate(() => document.getElementById('extendedHint').hidden ? null : document.getElementById('extendedHint').textContent);
      expect(await hintOf() === `Extended syntax reads ${cliHint(['--sample'])}: translate with it`, `${at}: the sample's hint: ${await hintOf()}`);
      await translated(page, () => page.setInputFiles('#fileInput', mixedSource));
      const mixedHint = cliHint([mixedSource]);
      expect(mixedHint === '1 of the 2 lines with errors' && await hintOf() === `Extended syntax reads ${mixedHint}: translate with it`,
        `${at}: the hint of a source read in part: ${await hintOf()} (mnemora-cli: ${mixedHint})`);
      await translated(page, () => page.setInputFiles('#fileInput', { name: 'clean.asm', mimeType: 'text/plain', buffer: Buffer.from('\tMOV\tA,B\r\n') }));
      expect(await hintOf() === null, `${at}: a clean source has no hint`);

      // F8 moves the list's marked entry with the selected line; Shift+F8 goes back.
      await translated(page, () => page.click('#sampleButton'));
      const marked = () => page.evaluate(() => {
        const link = document.querySelector('#errorList a.current');
        const row = document.querySelector('#sourceView .row.selected');
        if (!link) return null;
        const list = document.getElementById('errorList').getBoundingClientRect(), box = link.getBoundingClientRect();
        return { line: /^line (\d+):/.exec(link.textContent)[1], row: row && row.firstChild.textContent,
          current: link.getAttribute('aria-current'), inList: box.top >= list.top - 0.5 && box.bottom <= list.bottom + 0.5,
          count: document.querySelectorAll('#errorList a.current').length };
      });
      await page.focus('#sourceView');
      const visited = [];
      for (let k = 0; k < 12; ++k) {
        await page.keyboard.press('F8');
        await page.waitForTimeout(40);
        visited.push(await marked());
      }
      expect(visited.every((m) => m && m.line === m.row && m.current === 'true' && m.inList && m.count === 1),
        `${at}: F8 marks the entry of the selected line, in view in the list: ${JSON.stringify(visited.filter((m) => !m || m.line !== m.row || !m.inList || m.count !== 1))}`);
      expect(new Set(visited.map((m) => m.line)).size === 12, `${at}: twelve F8 presses mark twelve entries`);
      await page.keyboard.press('Shift+F8');
      await page.waitForTimeout(40);
      expect((await marked()).line === visited[10].line, `${at}: Shift+F8 marks the entry before`);
      await page.click('#errorList a >> nth=2');
      await page.waitForTimeout(40);
      const clicked = await marked();
      expect(clicked.line === clicked.row && clicked.line === visited[2].line && clicked.count === 1,
        `${at}: a clicked entry is marked: ${JSON.stringify(clicked)}`);

      // One click on the hint translates with extended syntax.
      await translated(page, () => page.click('#extendedHintButton'));
      expect(await page.isChecked('#extendedSyntax') && await hintOf() === null, `${at}: the hint's link turns extended syntax on`);
      const xErrors = (run(cli, ['-x', '--sample', '-o', '/dev/null']).stderr.toString().match(/: error: /g) || []).length;
      expect((await page.textContent('#errorCount')).startsWith(`(${xErrors} error`), `${at}: translated with extended syntax: ${await page.textContent('#errorCount')}, mnemora-cli ${xErrors}`);
      await page.uncheck('#extendedSyntax');
      await statusIs(page, 'Translated');

      // Find in both texts of a long source: every line counts, the current hit's row is
      // drawn wherever it lies, every hit drawn is marked, and the search goes round.
      await translated(page, () => page.setInputFiles('#fileInput', longSource));
      for (const search of searches) {
        const total = search.total.toLocaleString('en-US');
        // From the top: the first hit is the first from the top line on. (The other text
        // follows a scrolled one a frame later: both are let settle first.)
        await settled(page);
        await page.focus(`#${search.view}`);
        await page.keyboard.press('Home');
        await settled(page);
        await page.keyboard.press('Control+f');
        expect(await page.evaluate(() => document.activeElement.id) === 'findText', `${at}: Ctrl+F goes to the find field`);
        await page.fill('#findText', search.query);
        await waitForCount(page, `^1 of ${total}$`);
        const counted = await page.textContent('#findCount');
        expect(counted === `1 of ${total}`, `${at}: "${search.query}" found ${counted}, ${total} expected`);
        await page.waitForTimeout(100);
        expect((await hitRows(page, search.view)).current === String(search.first), `${at}: the first hit of "${search.query}" is on line ${search.first}`);
        await page.keyboard.press('Shift+F3');
        await waitForCount(page, `^${total} of ${total}$`);
        await page.waitForTimeout(100);
        const last = await hitRows(page, search.view);
        expect(last.current === String(search.last), `${at}: Shift+F3 goes round to the last hit, line ${search.last}: ${last.current}`);
        const unmarked = last.rows.filter(([line, marks]) => marks !== search.perLine[line - 1]);
        expect(last.rows.length > 10 && unmarked.length === 0, `${at}: every hit drawn is marked; lines that differ: ${JSON.stringify(unmarked)}`);
        await page.keyboard.press('F3');
        await waitForCount(page, `^1 of ${total}$`);
        await page.keyboard.press('Enter');
        await waitForCount(page, `^2 of ${total}$`);
        expect(await page.textContent('#findCount') === `2 of ${total}`, `${at}: F3 and Enter go on to hit 2`);
      }
      await settled(page);
      await page.screenshot({ path: path.join(shots, `web-workbench-${width}-${scheme}-find.png`) });

      // Go to line: the line is selected and in view, its translation beside it.
      await page.focus('#sourceView');
      await page.keyboard.press('Control+g');
      expect(await page.evaluate(() => document.activeElement.id) === 'goToLine', `${at}: Ctrl+G goes to the line field`);
      await page.keyboard.type('150000');
      await page.keyboard.press('Enter');
      await page.waitForTimeout(150);
      const went = await page.evaluate(() => {
        const row = document.querySelector('#sourceView .row.selected');
        const view = document.getElementById('sourceView').getBoundingClientRect(), box = row && row.getBoundingClientRect();
        return { line: row && row.firstChild.textContent, inView: !!box && box.top >= view.top && box.bottom <= view.bottom,
          translation: document.querySelector('#outputView .row.selected')?.firstChild.textContent,
          paired: String(state.results[state.shown].result.report.lineStarts[150000 - 1] + 1), focused: document.activeElement.id };
      });
      expect(went.line === '150000' && went.inView && went.translation === went.paired && went.focused === 'sourceView',
        `${at}: Ctrl+G 150000 selects that line and its translation: ${JSON.stringify(went)}`);
      await page.keyboard.press('Control+g');
      await page.keyboard.type('999999');
      await page.keyboard.press('Enter');
      expect(await page.$eval('#status', (s) => s.classList.contains('error') && s.textContent.includes('there is no line 999999')),
        `${at}: a line past the end is told: ${await page.textContent('#status')}`);
      // Lines count from 1, as the rows, the error list and mnemora-cli count them.
      const longLines = longText.split('\r\n').length - 1;
      await page.keyboard.press('Control+g');
      await page.keyboard.type('0');
      await page.keyboard.press('Enter');
      expect(await page.textContent('#status') === `The source has lines 1 to ${longLines}; there is no line 0.`,
        `${at}: line 0 is told: ${await page.textContent('#status')}`);
      await page.keyboard.press('Control+g');
      await page.keyboard.type('1');
      await page.keyboard.press('Enter');
      await page.waitForTimeout(150);
      const first = await page.$eval('#sourceView .row.selected', (row) => row.textContent);
      expect(first === `1${longText.slice(0, longText.indexOf('\r\n'))}`, `${at}: Ctrl+G 1 selects the first line: ${first}`);

      // The zip's members carry the time of the download.
      const several = ['value_names.asm', 'ext_value_names.asm'].map((f) => path.join(root, 'tests/cases', f));
      await translated(page, () => page.setInputFiles('#fileInput', several));
      const before = Date.now();
      const [zipped] = await Promise.all([page.waitForEvent('download'), page.click('#downloadAllButton')]);
      const after = Date.now();
      const bytes = readFileSync(await zipped.path());
      const stamps = [];
      for (let offset = 0; offset + 4 <= bytes.length; ++offset) {
        const signature = bytes.readUInt32LE(offset);
        const field = signature === 0x04034b50 ? 10 : signature === 0x02014b50 ? 12 : -1;
        if (field < 0) continue;
        const time = bytes.readUInt16LE(offset + field), date = bytes.readUInt16LE(offset + field + 2);
        stamps.push(new Date(1980 + (date >> 9), ((date >> 5) & 15) - 1, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2).getTime());
      }
      expect(stamps.length === 4 && stamps.every((t) => t >= before - 2000 && t <= after + 1000),
        `${at}: the zip's members carry the download's time: ${stamps.map((t) => new Date(t).toISOString())}, ` +
        `downloaded ${new Date(before).toISOString()}`);

      expect(errors.length === 0, `${at}: errors in the page: ${errors.join('; ')}`);
      await context.close();
    }
  }
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}

if (failures.length) {
  console.error(failures.map((f) => `FAILED: ${f}`).join('\n'));
  process.exit(1);
}
console.log('web workbench: every check passed; screenshots in build/screenshots/web-workbench-*.png');
