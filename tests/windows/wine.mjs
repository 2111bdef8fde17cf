// mnemora-cli.exe under wine against the Linux build's mnemora-cli: the translation
// cases, the corpus under every option set, the sample and a large generated program
// with --verify give the same translation, error list, diagnostics and exit code; and
// what only Windows has: a file another program holds, names outside ASCII, binary
// standard streams, wildcards, the version resource.
//   node tests/windows/wine.mjs WINDOWS_BIN_DIR LINUX_MNEMORA_CLI
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const [windowsBin, cli] = process.argv.slice(2).map((p) => path.resolve(p));
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const exe = path.join(windowsBin, 'mnemora-cli.exe');
// wine64 itself: the wine wrapper warns on every start when 32-bit wine is missing.
const wine = existsSync('/usr/lib/wine/wine64') ? '/usr/lib/wine/wine64' : 'wine';
const env = {
  ...process.env,
  WINEDEBUG: '-all',
  WINEPREFIX: path.join(path.dirname(windowsBin), 'wineprefix'),
  WINEDLLOVERRIDES: 'mscoree,mshtml=',  // no offer to install .NET or a browser engine
  DISPLAY: '',
};

const failures = [];
let checked = 0;
function expect(condition, what) {
  ++checked;
  if (!condition) failures.push(what);
}
function sameBytes(what, windows, linux) {
  ++checked;
  if (Buffer.compare(windows, linux) === 0) return;
  let at = 0;
  while (at < windows.length && at < linux.length && windows[at] === linux[at]) ++at;
  failures.push(`${what}: differs at byte ${at} (Windows ${windows.length} bytes, Linux ${linux.length})\n` +
    `  Windows: ${JSON.stringify(windows.subarray(at, at + 60).toString('latin1'))}\n` +
    `  Linux:   ${JSON.stringify(linux.subarray(at, at + 60).toString('latin1'))}`);
}

// Standard error is text on Windows (CR LF); everything else is compared as bytes.
const textOf = (bytes) => bytes.toString('utf8').replace(/\r\n/g, '\n');
const onWindows = (args, options = {}) =>
  spawnSync(wine, [exe, ...args], { env, maxBuffer: 1 << 30, ...options });
const onLinux = (args, options = {}) => spawnSync(cli, args, { maxBuffer: 1 << 30, ...options });

const work = mkdtempSync(path.join(tmpdir(), 'mnemora-wine-'));
// A folder per run: both programs see the same relative names.
let runs = 0;
function folderWith(files) {
  const folder = path.join(work, String(++runs));
  mkdirSync(folder);
  for (const [name, bytes] of Object.entries(files)) writeFileSync(path.join(folder, name), bytes);
  return folder;
}

// Runs both programs on the same files with the same arguments (on Linux, as a shell
// would pass them) and compares what they write: the named outputs, standard output and
// error, and the exit code.
function compare(label, files, args, outputs, input, linuxArgs = args) {
  const results = {};
  for (const [side, run, words] of [['windows', onWindows, args], ['linux', onLinux, linuxArgs]]) {
    const cwd = folderWith(files);
    const result = run(words, { cwd, input });
    results[side] = { ...result, cwd };
  }
  const { windows, linux } = results;
  expect(windows.status === linux.status, `${label}: exit code ${windows.status} on Windows, ${linux.status} on Linux`);
  sameBytes(`${label}: standard output`, windows.stdout, linux.stdout);
  expect(textOf(windows.stderr) === textOf(linux.stderr),
    `${label}: diagnostics\n  Windows: ${JSON.stringify(textOf(windows.stderr))}\n  Linux:   ${JSON.stringify(textOf(linux.stderr))}`);
  for (const output of outputs) {
    const w = path.join(windows.cwd, output), l = path.join(linux.cwd, output);
    expect(existsSync(w) === existsSync(l), `${label}: ${output} written on one side only`);
    if (existsSync(w) && existsSync(l)) sameBytes(`${label}: ${output}`, readFileSync(w), readFileSync(l));
  }
  return windows;
}

try {
  // The first start makes the wine prefix; a server kept alive spares the later starts.
  spawnSync(wine, ['wineboot', '--init'], { env, stdio: 'ignore' });
  spawnSync('wineserver', ['-p'], { env, stdio: 'ignore' });

  // The translation cases: options from NAME.args, the listing NAME.otl.
  const cases = path.join(root, 'tests/cases');
  for (const file of readdirSync(cases).filter((f) => f.endsWith('.asm')).sort()) {
    const name = file.slice(0, -4);
    const files = { [file]: readFileSync(path.join(cases, file)) };
    const args = existsSync(path.join(cases, name + '.args'))
      ? readFileSync(path.join(cases, name + '.args'), 'utf8').split('\n').filter((l) => l !== '') : [];
    // Listings the arguments name go beside the source, as they lie in the case's folder.
    for (const arg of args) {
      const named = /^--(?:source|dest)-listing=(.*)$/.exec(arg);
      if (named) files[named[1]] = readFileSync(path.join(cases, named[1]));
    }
    if (existsSync(path.join(cases, name + '.otl'))) {
      files[name + '.otl'] = readFileSync(path.join(cases, name + '.otl'));
      args.push('--dest-listing', name + '.otl');
    }
    compare(`case ${name}`, files, [...args, '-o', 'out.mac', '--error-list', 'out.err', file], ['out.mac', 'out.err']);
  }

  // The corpus and the sample under the option sets of the equivalence proof, verified;
  // a large generated program too.
  const macro80Sets = [[], ['--upper', '--upper-operands'], ['--append-tabs', '0', '--pad', '0'], ['--extended-syntax'],
    ['--target=zilog'], ['--target=zilog', '--extended-syntax', '--upper']];
  const dialectSets = [['-x'], ['-x', '--upper', '--upper-operands'], ['-x', '--append-tabs', '0', '--pad', '0'],
    ['-x', '--target=zilog']];
  const corpus = path.join(root, 'tests/corpus');
  const programs = readdirSync(corpus).filter((f) => f.endsWith('.asm')).map((f) => [path.join(corpus, f), macro80Sets]);
  for (const f of readdirSync(path.join(corpus, 'dialects')).filter((f) => f.endsWith('.asm') && !f.endsWith('.8080.asm')))
    programs.push([path.join(corpus, 'dialects', f), dialectSets]);
  const generator = path.join(path.dirname(cli), 'gen8080');
  const large = path.join(work, 'large.asm');
  writeFileSync(large, execFileSync(generator, ['7', '200000'], { maxBuffer: 1 << 30 }));
  programs.push([large, [['--verify']]]);
  for (const [program, sets] of programs) {
    for (const set of sets) {
      const args = set.includes('--verify') ? set : [...set, '--verify'];
      compare(`${path.basename(program)} ${args.join(' ')}`, { 'in.asm': readFileSync(program) },
        [...args, '-o', 'out.mac', '--error-list', 'out.err', 'in.asm'], ['out.mac', 'out.err']);
    }
  }
  compare('--sample', {}, ['--sample', '-o', '-'], []);
  compare('--help', {}, ['--help'], []);
  compare('--version', {}, ['--version'], []);
  compare('a refused option', {}, ['--pad'], []);

  // Standard input and output carry bytes as they are: LF and CR LF lines, a lone CR,
  // and Ctrl+Z, which would end a text-mode input.
  const raw = Buffer.from('\tMVI\tA,1\n\tMOV\tB,A\r\n; a comment \x1A with Ctrl+Z\r\n\tXCHG\r\tNOP\n\tHLT\n', 'latin1');
  compare('standard input to standard output', {}, ['-o', '-', '-'], [], raw);
  compare('standard input, extended syntax', {}, ['-x', '--verify', '-'], [], raw);

  // Names outside ASCII, in and out, in a folder so named too.
  const valueNames = readFileSync(path.join(cases, 'value_names.asm'));
  compare('Prüfung.asm', { 'Prüfung.asm': valueNames }, ['Prüfung.asm'], ['Prüfung.mac']);
  compare('Ζ80.asm with -o and --error-list', { 'Ζ80.asm': valueNames },
    ['--verify', '-o', 'Übersetzung Ζ80.mac', '--error-list', 'Fehler €.err', 'Ζ80.asm'], ['Übersetzung Ζ80.mac', 'Fehler €.err']);
  const folder = folderWith({});
  mkdirSync(path.join(folder, 'Ördner Ω'));
  writeFileSync(path.join(folder, 'Ördner Ω', 'Prüfung.ASM'), valueNames);
  const inFolder = onWindows([path.join('Ördner Ω', 'Prüfung.ASM')], { cwd: folder });
  expect(inFolder.status === 1 && existsSync(path.join(folder, 'Ördner Ω', 'Prüfung.mac')),
    `FOO.ASM in a non-ASCII folder gives FOO.mac beside it (exit ${inFolder.status}): ${readdirSync(path.join(folder, 'Ördner Ω'))}`);

  // Wildcards are expanded by the program, as Windows shells leave them.
  const wildcards = compare('*.asm', { 'a.asm': raw, 'b.asm': valueNames, 'c.txt': raw }, ['*.asm'], ['a.mac', 'b.mac'],
    undefined, ['a.asm', 'b.asm']);
  expect(!existsSync(path.join(wildcards.cwd, 'c.mac')), '*.asm takes no .txt file');

  // A file another program holds: neither read nor replaced, and nothing left behind.
  const held = folderWith({ 'held.asm': valueNames, 'busy.mac': 'old translation\r\n', 'ok.asm': raw });
  for (const name of ['held.asm', 'busy.mac']) {
    const holder = spawn(wine, [path.join(windowsBin, 'hold-file.exe'), name], { cwd: held, env });
    await new Promise((resolve, reject) => {
      holder.stdout.on('data', (data) => data.toString().includes('held') && resolve());
      holder.on('exit', (code) => reject(new Error(`hold-file ended (${code}) before it held ${name}`)));
    });
    const result = name === 'held.asm' ? onWindows(['held.asm'], { cwd: held }) : onWindows(['-o', 'busy.mac', 'ok.asm'], { cwd: held });
    const message = textOf(result.stderr);
    expect(result.status === 2 && /Resource temporarily unavailable\n$/.test(message),
      `${name} held by another program: exit ${result.status}, ${JSON.stringify(message)}`);
    holder.stdin.end();
    await new Promise((resolve) => holder.on('exit', resolve));
  }
  expect(readFileSync(path.join(held, 'busy.mac'), 'latin1') === 'old translation\r\n', 'a held target keeps its content');
  expect(!existsSync(path.join(held, 'held.mac')), 'a source that cannot be read gives no translation');
  expect(readdirSync(held).every((f) => !f.startsWith('.mnemora-')), `no temporary file is left: ${readdirSync(held)}`);

  // The version resource Windows shows.
  const version = onLinux(['--version']).stdout.toString().trim().replace('mnemora-cli ', '');
  expect(readFileSync(exe).includes(Buffer.from(version, 'utf16le')), `the .exe holds the version ${version} as a resource`);
} finally {
  spawnSync('wineserver', ['-k'], { env, stdio: 'ignore' });
  rmSync(work, { recursive: true, force: true });
}

if (failures.length) {
  console.error(failures.map((f) => `FAILED: ${f}`).join('\n'));
  console.error(`windows: ${failures.length} of ${checked} checks failed`);
  process.exit(1);
}
console.log(`windows: ${checked} checks passed: mnemora-cli.exe under wine writes what mnemora-cli writes on Linux`);
