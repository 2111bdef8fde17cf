// The WebAssembly module against mnemora-cli on one large generated source: the first
// call (which includes compiling the module) and the best of the warm calls in node,
// beside the native program's best wall time, with and without --verify and -x.
//   node bench/web_throughput.mjs [LINES] [RUNS]     (after bash scripts/test.sh)
import { createRequire } from 'node:module';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const lines = Number(process.argv[2] || 1000000);
const runs = Number(process.argv[3] || 5);
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const bin = path.join(root, 'build/bin');
const work = mkdtempSync(path.join(tmpdir(), 'mnemora-bench-'));
const sourcePath = path.join(work, 'big.asm');
const source = execFileSync(path.join(bin, 'gen8080'), ['1', String(lines)], { maxBuffer: 1 << 30 });
writeFileSync(sourcePath, source);

const require = createRequire(import.meta.url);
const started = performance.now();
const engine = await require(path.join(root, 'build/web/mnemora-web.js'))();
const loaded = performance.now() - started;

function translate(args) {
  const joined = Buffer.from(args.map((a) => a + '\0').join(''));
  const at = engine._malloc(joined.length + 1);
  engine.HEAPU8.set(joined, at);
  engine._mnemora_set_options(at, args.length);
  engine._free(at);
  const bytes = engine._malloc(source.length);
  engine.HEAPU8.set(source, bytes);
  const begin = performance.now();
  engine._mnemora_translate(bytes, source.length);
  const elapsed = performance.now() - begin;
  engine._free(bytes);
  return elapsed;
}

function native(args) {
  let best = Infinity;
  for (let k = 0; k < runs; ++k) {
    const begin = performance.now();
    spawnSync(path.join(bin, 'mnemora-cli'), [...args, '-q', '-o', '/dev/null', sourcePath]);
    best = Math.min(best, performance.now() - begin);
  }
  return best;
}

console.log(`${lines} lines, ${(source.length / 1e6).toFixed(1)} MB; module loaded and compiled in ${loaded.toFixed(0)} ms`);
console.log('options              first ms   warm ms  native ms  warm/native');
for (const args of [[], ['--verify'], ['-x'], ['-x', '--verify']]) {
  const first = translate(args);
  let warm = Infinity;
  for (let k = 0; k < runs; ++k) warm = Math.min(warm, translate(args));
  const nativeMs = native(args);
  console.log(`${(args.join(' ') || '(none)').padEnd(18)} ${first.toFixed(0).padStart(9)} ${warm.toFixed(0).padStart(9)}` +
    ` ${nativeMs.toFixed(0).padStart(10)} ${(warm / nativeMs).toFixed(2).padStart(12)}`);
}
rmSync(work, { recursive: true, force: true });
