// The browser page in a real browser: Debian's chromium, headless, driven by
// playwright-core (which brings no browser of its own). The page is opened from disk;
// a source goes in through the file input and through a drop, its translation and
// error list show, an entry selects its line in both texts (of a line split at "!",
// its statement's line), lines not verified stand apart, the download has
// mnemora-cli's bytes, a change during a run starts it again, listings and stored
// options it cannot take are told or ignored, dark mode and phone and desktop widths
// render, an accessibility check finds nothing serious, and no request leaves the page.
// Screenshots of each state go to build/screenshots/web-*.png.
//   node tests/web/page.mjs PAGE_HTML MNEMORA_CLI
import { createRequire } from 'node:module';
import { execFileSync, spawnSync as run } from 'node:child_process';
import { createHash } from 'node:crypto';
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

const work = mkdtempSync(path.join(tmpdir(), 'mnemora-page-'));
const generated = (lines, name) => {
  const file = path.join(work, name);
  writeFileSync(file, execFileSync(path.join(path.dirname(cli), 'gen8080'), ['1', String(lines)], { maxBuffer: 1 << 30 }));
  return file;
};
// mnemora-cli's diagnostics of a source ("FILE:LINE: error: not translated: …") in the
// words of the page's error list ("line LINE: not translated …"): both count lines from 1.
const cliEntries = (args, file) => run(cli, [...args, '-o', '/dev/null', file]).stderr.toString().split('\n')
  .map((line) => /^.*?:(\d+): (?:error|warning|note): (?:(invalid opcode|not translated|translation differs|not verified): )?(.*)$/.exec(line))
  .filter(Boolean).map(([, number, kind, text]) => `line ${number}: ${(kind ?? 'note').replace('translation ', '')} ${text}`);
const statusIs = (page, start) => page.waitForFunction((s) => document.getElementById('status').textContent.startsWith(s),
  start, { timeout: 300000, polling: 100 });
// The lines wholly in a text's window, as the numbers their rows show (from 1).
const linesInView = (page, id) => page.$$eval(`#${id} .row`, (rows) => {
  const view = rows[0].closest('.view');
  const top = view.getBoundingClientRect().top + view.clientTop, bottom = top + view.clientHeight;
  return rows.filter((row) => {
    const box = row.getBoundingClientRect();
    return box.top >= top - 0.5 && box.bottom <= bottom + 0.5;
  }).map((row) => Number(row.firstChild.textContent));
});

// The members of a zip file that stores them (no compression), each checked against
// its CRC-32.
function unzip(bytes) {
  const crc32 = (data) => {
    let c = 0xFFFFFFFF;
    for (const b of data) {
      c ^= b;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    }
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const members = new Map();
  let at = 0;
  while (bytes.readUInt32LE(at) === 0x04034b50) {
    const method = bytes.readUInt16LE(at + 8), crc = bytes.readUInt32LE(at + 14), size = bytes.readUInt32LE(at + 18);
    const nameLength = bytes.readUInt16LE(at + 26), extraLength = bytes.readUInt16LE(at + 28);
    const name = bytes.subarray(at + 30, at + 30 + nameLength).toString('utf8');
    const data = bytes.subarray(at + 30 + nameLength + extraLength, at + 30 + nameLength + extraLength + size);
    if (method !== 0 || crc32(data) !== crc) throw new Error(`zip member ${name}: method ${method}, CRC ${crc}`);
    members.set(name, data);
    at += 30 + nameLength + extraLength + size;
  }
  if (bytes.readUInt32LE(at) !== 0x02014b50) throw new Error('zip: no central directory after the members');
  return members;
}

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
  // The options fold once a translation shows; a check that sets one opens them.
  const openOptions = () => page.evaluate(() => { document.getElementById('options').open = true; });
  const requests = [];
  page.on('request', (request) => {
    const url = request.url();
    if (!/^(file|blob|data):/.test(url)) requests.push(url);
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(pathToFileURL(path.resolve(pagePath)).href);

  // The number fields take the ranges and starting values of the engine's table of
  // options, as the module beside the page holds it.
  const engine = await require(path.resolve(path.dirname(pagePath), 'mnemora-web.js'))();
  const table = JSON.parse(engine.UTF8ToString(engine._mnemora_options()));
  for (const [id, name] of [['commentColumn', 'comment-column'], ['appendTabs', 'append-tabs'], ['pad', 'pad']]) {
    const { least, most, step, default: start } = table.find((option) => option.name === name);
    const field = await page.$eval(`#${id}`, (f) => [f.min, f.max, f.step, f.value].map(Number));
    expect(field.join() === [least, most, step, start].join(),
      `field ${id}: min, max, step and value ${field.join()}, the table's --${name} ${[least, most, step, start].join()}`);
  }

  // Stored options the page cannot take keep their defaults and leave storage; the others
  // are taken. A number typed outside its range is refused in the command line's words
  // and not stored.
  const storedOptions = () => page.evaluate(() => JSON.parse(localStorage.getItem('mnemora.options')));
  await page.evaluate(() => localStorage.setItem('mnemora.options', JSON.stringify(
    { letterCase: 'upper', commentLayout: 'tabs', appendTabs: '-5', pad: '9', commentColumn: '44', target: 'z80', verify: 'yes' })));
  await page.reload();
  const kept = await storedOptions();
  expect(JSON.stringify(kept) === JSON.stringify({ letterCase: 'upper', commentLayout: 'tabs' }),
    `stored options outside their range leave storage: ${JSON.stringify(kept)}`);
  const commented = { name: 'commented.asm', mimeType: 'text/plain', buffer: Buffer.from('\tMVI\tA,1\t; one\r\n') };
  await page.setInputFiles('#fileInput', commented);
  await statusIs(page, 'Translated');
  const [optionsDownload] = await Promise.all([page.waitForEvent('download'), page.click('#downloadButton')]);
  const commentedFile = path.join(work, 'commented.asm');
  writeFileSync(commentedFile, commented.buffer);
  const optionsExpected = run(cli, ['--upper', '--append-tabs=2', '--pad=1', '-q', '-o', '-', commentedFile]).stdout;
  expect(Buffer.compare(readFileSync(await optionsDownload.path()), optionsExpected) === 0,
    'stored options: those in range are taken, the others keep their defaults');
  await openOptions();
  await page.fill('#appendTabs', '-5');
  await page.dispatchEvent('#appendTabs', 'change');
  await statusIs(page, 'commented.asm: --append-tabs takes a whole number from 0 to 6, not \'-5\'');
  expect((await storedOptions()).appendTabs === undefined, 'a number typed outside its range is not stored');
  await page.evaluate(() => localStorage.removeItem('mnemora.options'));
  await page.reload();
  await page.screenshot({ path: path.join(shots, 'web-start.png') });

  // A source through the file input, verified.
  const source = path.join(root, 'tests/cases/value_names.asm');
  await page.check('#verify');
  await page.setInputFiles('#fileInput', source);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Translated'));
  const status = await page.textContent('#status');
  expect(/Verified \d+ translated lines, 0 of them differ/.test(status), `status after a verified translation: ${status}`);
  const entries = await page.$$eval('#errorList a', (links) => links.map((a) => a.textContent));
  const caseEntries = readFileSync(path.join(root, 'tests/cases/value_names.err'), 'latin1').split('\r\n');
  const expectedEntries = caseEntries.filter((line) => line !== '').length;
  expect(entries.length === expectedEntries, `${expectedEntries} error entries, as the case has, found ${entries.length}`);
  const cliValueNames = cliEntries(['--verify', '--comment-column=48', '--pad=1'], source);
  expect(entries.length === cliValueNames.length && entries.every((entry, k) => entry === cliValueNames[k]),
    `the entries name the lines mnemora-cli names: ${entries[0]} (mnemora-cli: ${cliValueNames[0]})`);
  await page.screenshot({ path: path.join(shots, 'web-translated.png') });

  // An entry selects its line in both texts.
  // The texts draw a selection on the next frame.
  const selectedRowOnceDrawn = (unlike) => page.waitForFunction((before) => {
    const row = document.querySelector('#sourceView .row.selected');
    return row !== null && row.firstChild.textContent !== before;
  }, unlike, { timeout: 5000 }).catch(() => {});
  await page.click('#errorList a >> nth=3');
  await selectedRowOnceDrawn('');
  const selected = await page.evaluate(() => ['sourceView', 'outputView'].map((id) =>
    Array.from(document.querySelectorAll(`#${id} .row.selected`)).map((row) => row.textContent)));
  expect(entries[3].startsWith('line 8: '), `the fourth entry names line 8: ${entries[3]}`);
  expect(selected[0].length === 1 && selected[0][0] === '8\tLXI\tH,B*8+RET', `source line 8 selected: ${selected[0]}`);
  expect(selected[1].length === 1 && selected[1][0] === '8\tLXI\tH,B*8+RET', `its translation selected: ${selected[1]}`);
  // F8 goes on to the next problem and names its line as the entry does.
  await page.keyboard.press('F8');
  await selectedRowOnceDrawn('8');
  const next = await page.$eval('#sourceView .row.selected', (row) => row.firstChild.textContent);
  expect(next === '9', `F8 selects the next flagged line, 9: ${next}`);
  const nextStatus = await page.textContent('#status');
  expect(entries[4].startsWith('line 9: ') && nextStatus === entries[4].replace(/^line (\d+): not translated /, 'Line $1: not translated: '),
    `F8 names the line as its entry does: ${nextStatus}`);

  // The download has mnemora-cli's bytes.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#downloadButton')]);
  const downloaded = readFileSync(await download.path());
  const expected = run(cli, ['--verify', '--comment-column=48', '--pad=1', '-q', '-o', '-', source]).stdout;
  expect(Buffer.compare(downloaded, expected) === 0, 'the downloaded translation has mnemora-cli\'s bytes');
  expect(download.suggestedFilename() === 'value_names.mac', `download name: ${download.suggestedFilename()}`);

  // A file dropped on the page, with extended syntax (the options, folded once a
  // translation shows, opened again).
  await openOptions();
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
  // The texts draw the new translation on the next frame.
  await page.waitForFunction(() => document.querySelector('#outputView .row:nth-child(3)')?.textContent.startsWith('3TXPOL'),
    null, { timeout: 5000 }).catch(() => {});
  const firstOutput = await page.$eval('#outputView .row:nth-child(3)', (row) => row.textContent);
  expect(firstOutput === '3TXPOL\tEQU\t0\t\t; patched into a jump later', `the dropped file's line 3: ${firstOutput}`);

  // A line split at "!": an entry names its statement and selects that statement's line
  // of the translation; a line verification cannot prove is an entry of its own kind,
  // flagged in its own way and counted apart from the errors.
  const bangs = path.join(root, 'tests/cases/ext_bang_entries.asm');
  await page.setInputFiles('#fileInput', bangs);
  await page.waitForFunction(() => document.getElementById('sourceTitle').textContent.includes('ext_bang_entries.asm'));
  await statusIs(page, 'Translated');
  const bangStatus = await page.textContent('#status');
  expect(bangStatus.includes('Verified 11 translated lines, 0 of them differ; 1 could not be verified.'),
    `the summary counts the line not verified: ${bangStatus}`);
  const counted = await page.textContent('#errorCount');
  expect(counted === '(3 errors, 1 not verified, 2 notes)', `entries counted by kind: ${counted}`);
  const bangEntries = await page.$$eval('#errorList a', (links) => links.map((a) => [a.querySelector('.kind').className, a.textContent]));
  const invalidAt = bangEntries.findIndex(([kind]) => kind === 'kind invalid');
  const unverifiedAt = bangEntries.findIndex(([kind]) => kind === 'kind unverified');
  expect(invalidAt >= 0 && bangEntries[invalidAt][1] === 'line 4: invalid opcode FOO X', `the invalid statement named alone: ${bangEntries[invalidAt]}`);
  expect(unverifiedAt >= 0 && bangEntries[unverifiedAt][1] === 'line 5: not verified 8080 (none) vs Z80 0B',
    `the line not verified listed with its reason: ${bangEntries[unverifiedAt]}`);
  const cliBangs = cliEntries(['-x', '--verify', '--comment-column=48', '--pad=1'], bangs);
  expect(bangEntries.length === cliBangs.length && bangEntries.every(([, text], k) => text === cliBangs[k]),
    `errors, lines not verified and notes name the lines mnemora-cli names: ${JSON.stringify(bangEntries.map(([, text]) => text))}`);
  await page.waitForFunction(() => document.querySelector('#outputView .row.unverified') !== null, null, { timeout: 5000 })
    .catch(() => {});
  const flagged = await page.$$eval('#outputView .row', (rows) => rows.filter((row) => row.classList.length > 1)
    .map((row) => `${row.firstChild.textContent} ${row.className}`));
  expect(flagged.join(', ') === '3 row untranslated, 5 row invalid, 9 row unverified, 11 row untranslated',
    `the translation flags each entry's statement: ${flagged.join(', ')}`);
  const selectedRows = async (entry) => {
    await page.click(`#errorList a >> nth=${entry}`);
    await page.waitForFunction((line) => {
      const row = document.querySelector('#sourceView .row.selected');
      return row !== null && row.firstChild.textContent === line;
    }, String(entry === invalidAt ? 4 : 5), { timeout: 5000 }).catch(() => {});
    return page.evaluate(() => ['sourceView', 'outputView'].map((id) =>
      Array.from(document.querySelectorAll(`#${id} .row.selected`)).map((row) => row.textContent)));
  };
  const [invalidSource, invalidOutput] = await selectedRows(invalidAt);
  expect(invalidSource.length === 1 && invalidSource[0].startsWith('4START:'), `the split line selected: ${invalidSource}`);
  expect(invalidOutput.length === 1 && invalidOutput[0] === '5\tFOO\tX', `the failing statement's line selected: ${invalidOutput}`);
  const [, unverifiedOutput] = await selectedRows(unverifiedAt);
  expect(unverifiedOutput.length === 1 && unverifiedOutput[0] === '9\t\tdec\tbc\t\t; an indented loop body',
    `the statement not verified selected, under the first statement's operation: ${unverifiedOutput}`);
  await page.screenshot({ path: path.join(shots, 'web-statements.png') });
  const [bangErrors] = await Promise.all([page.waitForEvent('download'), page.click('#downloadErrorsButton')]);
  const cliErrors = run(cli, ['-x', '--verify', '--comment-column=48', '--pad=1', '-q', '-o', '/dev/null',
    '--error-list', '-', bangs]).stdout;
  expect(Buffer.compare(readFileSync(await bangErrors.path()), cliErrors) === 0, 'the downloaded error list has mnemora-cli\'s bytes');

  // Files that are no sources: an empty one translates to nothing; a binary one is named.
  await page.setInputFiles('#fileInput', { name: 'empty.asm', mimeType: 'text/plain', buffer: Buffer.alloc(0) });
  await page.waitForFunction(() => document.getElementById('sourceTitle').textContent.includes('empty.asm'));
  const binary = Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 37) & 255));
  await page.setInputFiles('#fileInput', { name: 'program.com', mimeType: 'application/octet-stream', buffer: binary });
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('NUL byte'));
  expect(await page.$eval('#status', (s) => s.classList.contains('error')), 'a binary file is told as an error');
  await page.screenshot({ path: path.join(shots, 'web-binary.png') });

  // A file that cannot be decoded is named with the reason, and what was shown stays.
  await page.setInputFiles('#fileInput', { name: 'ok.asm', mimeType: 'text/plain', buffer: Buffer.from('\tMOV\tA,B\r\n') });
  await statusIs(page, 'Translated');
  await page.setInputFiles('#fileInput', { name: 'broken.asm', mimeType: 'text/plain',
    buffer: Buffer.from('\xEF\xBB\xBF\tMOV\tA,B\r\n\xFF\r\n', 'latin1') });
  await statusIs(page, 'broken.asm:');
  expect((await page.textContent('#status')).includes('ill-formed UTF-8 at byte 13'),
    `an undecodable file names the byte: ${await page.textContent('#status')}`);
  expect(await page.textContent('#sourceTitle') === 'Source: ok.asm', 'the translation shown before stays');

  // A long translation shows its progress and can be cancelled; nothing shown changes,
  // and the next translation runs.
  const long = generated(3000000, 'long.asm');
  const whenTranslating = () => page.waitForFunction(() => document.getElementById('progress').value > 0, null, { polling: 50 });
  await page.setInputFiles('#fileInput', long);
  await whenTranslating();
  expect(await page.isVisible('#cancelButton'), 'Cancel is offered while translating');
  await page.screenshot({ path: path.join(shots, 'web-progress.png') });
  await page.click('#cancelButton');
  await statusIs(page, 'Cancelled');
  expect(await page.textContent('#sourceTitle') === 'Source: ok.asm', 'a cancelled translation changes nothing shown');
  expect(!(await page.isVisible('#cancelButton')) && !(await page.isVisible('#progress')), 'Cancel and progress go');

  // A change during a run (options, a file chosen, a paste) stops it, and one run follows
  // with what was chosen last: no two runs at once, and nothing translated with what was
  // chosen before is shown. The page's translate calls are counted as they go.
  await page.evaluate(() => {
    const call = engine.call.bind(engine);
    engine.call = async (message, transfer) => {
      if (message.type !== 'translate') return call(message, transfer);
      ++calls.made;
      calls.most = Math.max(calls.most, ++calls.running);
      try {
        return await call(message, transfer);
      } finally {
        --calls.running;
      }
    };
    window.calls = { made: 0, most: 0, running: 0 };
  });
  const small = '\tMVI\tA,1\t; one\r\n\tRET\r\n';
  const shownArgs = ['-x', '--verify', '--comment-column=48', '--pad=1', '-q', '-o', '-'];
  const digest = (bytes) => createHash('sha256').update(bytes).digest('hex');
  const cliDigest = (args, file) => digest(run(cli, [...shownArgs, ...args, file], { maxBuffer: 1 << 30 }).stdout);
  const smallFile = path.join(work, 'small.asm');
  writeFileSync(smallFile, small);
  // The first change sets two options, which the later ones keep.
  const changed = ['--upper', '--target=zilog'];
  const midRunChanges = [
    ['two options', 'long.asm', cliDigest(changed, long), () => {
      document.querySelector('input[name=letterCase][value=upper]').click();
      document.getElementById('target').value = 'zilog';
      document.getElementById('target').dispatchEvent(new Event('change'));
    }],
    ['a file chosen', 'small.asm', cliDigest(changed, smallFile), (text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'small.asm'));
      const input = document.getElementById('fileInput');
      input.files = transfer.files;
      input.dispatchEvent(new Event('change'));
    }],
    ['a paste', 'pasted.asm', cliDigest(changed, smallFile), (text) => {
      document.getElementById('pasteButton').click();
      document.getElementById('pasteText').value = text;
      document.getElementById('pasteTranslateButton').click();
    }],
  ];
  for (const [change, name, expectedDigest, makeChange] of midRunChanges) {
    await page.setInputFiles('#fileInput', long);
    await whenTranslating();
    const midRun = await page.evaluate(`(() => {
      calls.made = calls.most = 0;
      calls.running = engine.pending.size;
      const busy = state.busy;
      (${makeChange})(${JSON.stringify(small)});
      return busy;
    })()`);
    await page.waitForFunction(() => !state.busy && engine.pending.size === 0, null, { timeout: 300000, polling: 50 });
    const shown = await page.evaluate(async () => ({
      title: document.getElementById('sourceTitle').textContent,
      status: document.getElementById('status').textContent,
      digest: Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', state.results[0].result.output)),
        (b) => b.toString(16).padStart(2, '0')).join(''),
      calls: { ...calls },
    }));
    expect(midRun, `${change}: made while the long file translates`);
    expect(shown.title === `Source: ${name}` && shown.digest === expectedDigest && shown.status.startsWith('Translated'),
      `${change} during a run: ${name} shown as mnemora-cli translates it with the options of then: ${JSON.stringify(shown)}`);
    expect(shown.calls.made === 1 && shown.calls.most === 1,
      `${change} during a run: one run follows, never two at once: ${JSON.stringify(shown.calls)}`);
  }
  await page.evaluate(() => {
    document.querySelector('input[name=letterCase][value=lower]').click();
    document.getElementById('target').value = 'm80';
    document.getElementById('target').dispatchEvent(new Event('change'));
  });
  await page.waitForFunction(() => !state.busy, null, { timeout: 300000, polling: 50 });

  // Several files translate one after another and download as one zip.
  const several = ['value_names.asm', 'ext_value_names.asm'].map((f) => path.join(root, 'tests/cases', f));
  await page.setInputFiles('#fileInput', several);
  await statusIs(page, 'Translated 2 files');
  const [zipped] = await Promise.all([page.waitForEvent('download'), page.click('#downloadAllButton')]);
  const members = unzip(readFileSync(await zipped.path()));
  expect(zipped.suggestedFilename() === 'translations.zip', `zip name: ${zipped.suggestedFilename()}`);
  for (const file of several) {
    const name = path.basename(file, '.asm') + '.mac';
    const cliBytes = run(cli, ['-x', '--verify', '--comment-column=48', '--pad=1', '-q', '-o', '-', file]).stdout;
    expect(members.has(name) && Buffer.compare(members.get(name), cliBytes) === 0, `zip member ${name} has mnemora-cli's bytes`);
  }

  // The translation goes to the clipboard as shown.
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.click('#copyButton');
  await statusIs(page, 'The translation is on the clipboard');
  const clipboard = await page.evaluate(() => navigator.clipboard.readText());
  const shownText = run(cli, ['-x', '--verify', '--comment-column=48', '--pad=1', '-q', '-o', '-', several[0]]).stdout
    .toString('latin1');
  expect(clipboard === shownText, 'the clipboard holds the translation');

  // Sources whose names differ only in letter case give members of different names,
  // and the page says which it renamed.
  const twins = [['dup.asm', '\tNOP\r\n'], ['dup.ASM', '\tRET\r\n']].map(([name, text]) => {
    writeFileSync(path.join(work, name), text);
    return path.join(work, name);
  });
  await page.setInputFiles('#fileInput', twins);
  await statusIs(page, 'Translated 2 files');
  const [twinZip] = await Promise.all([page.waitForEvent('download'), page.click('#downloadAllButton')]);
  const twinMembers = unzip(readFileSync(await twinZip.path()));
  expect([...twinMembers.keys()].join(' ') === 'dup.mac dup-2.mac', `zip members: ${[...twinMembers.keys()]}`);
  expect(twinMembers.get('dup.mac')?.toString() === '\tnop\r\n' && twinMembers.get('dup-2.mac')?.toString() === '\tret\r\n',
    'each twin keeps its own translation');
  expect(await page.textContent('#status') === 'dup.ASM is dup-2.mac in the zip file, since dup.mac is taken.',
    `renaming told: ${await page.textContent('#status')}`);

  // The keys scroll a text a line or a page at a time, and the other text follows to the
  // paired line.
  await page.setInputFiles('#fileInput', generated(3000, 'scrolled.asm'));
  await statusIs(page, 'Translated');
  await page.focus('#sourceView');
  for (const key of ['PageDown', 'PageDown', 'ArrowDown', 'ArrowDown', 'ArrowUp']) await page.keyboard.press(key);
  await page.waitForTimeout(200);
  const sourceLines = await linesInView(page, 'sourceView');
  const pairedTop = await page.evaluate((line) => state.results[state.shown].result.report.lineStarts[line - 1] + 1, sourceLines[0]);
  const outputLines = await linesInView(page, 'outputView');
  expect(sourceLines[0] === 2 * (sourceLines.length - 1) + 2, `two pages and a line down: top ${sourceLines[0]} of ${sourceLines.length} shown`);
  expect(outputLines[0] === pairedTop, `the translation follows to line ${pairedTop}: ${outputLines[0]}`);
  await page.focus('#outputView');
  await page.keyboard.press('End');
  await page.waitForTimeout(200);
  const lastSource = (await linesInView(page, 'sourceView')).at(-1);
  expect(lastSource > 2900, `End in the translation brings the source near its end: ${lastSource}`);

  // A listing of the user's: named, shown, checked, and used.
  const listing = path.join(root, 'tests/cases/verify_differences.otl');
  await page.setInputFiles('#destinationListingInput', listing);
  await page.waitForFunction(() => document.getElementById('listingNames').textContent.includes('verify_differences.otl'));
  await page.click('#checkListingsButton');
  await statusIs(page, 'Checked');
  const checked = await page.textContent('#status');
  expect(checked.startsWith('Checked 119 of 119 row pairs; 3 of them do not encode the same: row 16 with $ = X: 8080 FE n=X vs Z80 D6 n=X'),
    `the listing check names the faulty rows: ${checked}`);
  await page.click('#viewListingsButton');
  await page.waitForSelector('#listingDialog[open]');
  const listed = await page.textContent('#listingText');
  expect(/ 16 +CPI \$ +sub \$/.test(listed), 'the listings are shown row by row, the user\'s row 16 beside CPI');
  await page.screenshot({ path: path.join(shots, 'web-listings.png') });
  await page.click('#listingCloseButton');
  const withListing = path.join(root, 'tests/cases/verify_differences.asm');
  await page.setInputFiles('#fileInput', withListing);
  await statusIs(page, 'Translated');
  const [listingDownload] = await Promise.all([page.waitForEvent('download'), page.click('#downloadButton')]);
  const listingExpected = run(cli, ['-x', '--verify', '--comment-column=48', '--pad=1', '--dest-listing', listing, '-q',
    '-o', '-', withListing]).stdout;
  expect(Buffer.compare(readFileSync(await listingDownload.path()), listingExpected) === 0,
    'a translation with the user\'s listing has mnemora-cli\'s bytes');
  // A listing that cannot be decoded is named with the reason by both commands.
  await page.setInputFiles('#destinationListingInput', { name: 'broken.otl', mimeType: 'text/plain',
    buffer: Buffer.from('\xEF\xBB\xBFMOV A,B\r\n\xFF\r\n', 'latin1') });
  await page.waitForFunction(() => document.getElementById('listingNames').textContent.includes('broken.otl'));
  for (const button of ['#checkListingsButton', '#viewListingsButton']) {
    await page.evaluate(() => setStatus(''));
    await page.click(button);
    await statusIs(page, 'Cannot decode');
    const told = await page.textContent('#status');
    expect(told === 'Cannot decode the destination listing: ill-formed UTF-8 at byte 12' &&
      await page.$eval('#status', (s) => s.classList.contains('error')) && !(await page.isVisible('#listingDialog')),
    `${button} on an undecodable listing names the byte: ${told}`);
  }
  await page.screenshot({ path: path.join(shots, 'web-listing-error.png') });
  // An empty listing is a listing of no rows, as for mnemora-cli.
  const emptyListing = path.join(work, 'empty.otl');
  writeFileSync(emptyListing, '');
  await page.setInputFiles('#destinationListingInput', emptyListing);
  await page.waitForFunction(() => document.getElementById('listingNames').textContent.includes('empty.otl'));
  await page.evaluate(() => setStatus(''));
  await page.setInputFiles('#fileInput', withListing);
  await statusIs(page, 'Translated');
  const [emptyDownload] = await Promise.all([page.waitForEvent('download'), page.click('#downloadButton')]);
  const emptyExpected = run(cli, ['-x', '--verify', '--comment-column=48', '--pad=1', '--dest-listing', emptyListing, '-q',
    '-o', '-', withListing]).stdout;
  expect(Buffer.compare(readFileSync(await emptyDownload.path()), emptyExpected) === 0 &&
    (await page.$$eval('#errorList .kind.invalid', (kinds) => kinds.length)) > 0,
  'an empty destination listing translates nothing, as mnemora-cli');
  await page.click('#builtinListingsButton');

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

  // A 200 MB source translates and shows to its last line (a text this long is drawn on a
  // spacer shorter than its lines would need).
  const huge = generated(12200000, 'huge.asm');
  const hugeBytes = readFileSync(huge);
  let hugeLines = 0;
  for (let at = hugeBytes.indexOf(10); at >= 0; at = hugeBytes.indexOf(10, at + 1)) ++hugeLines;
  await page.setInputFiles('#fileInput', huge);
  await statusIs(page, 'Translated');
  await page.focus('#sourceView');
  await page.keyboard.press('End');
  await page.waitForTimeout(200);
  const hugeEnd = (await linesInView(page, 'sourceView')).at(-1);
  expect(hugeEnd === hugeLines, `End shows the last of ${hugeLines} lines, numbered ${hugeLines}: ${hugeEnd}`);
  await page.screenshot({ path: path.join(shots, 'web-200mb.png') });

  expect(requests.length === 0, `requests that left the page: ${requests.join(' ')}`);
  expect(errors.length === 0, `errors in the page: ${errors.join('; ')}`);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}

if (failures.length) {
  console.error(failures.map((f) => `FAILED: ${f}`).join('\n'));
  process.exit(1);
}
console.log('web page: every check passed; screenshots in build/screenshots/web-*.png');
