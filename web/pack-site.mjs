// Finishes the site that scripts/web.sh copied: shortens the scripts' local names, stamps the
// build's version and file sizes into page.js and sw.js, and writes each file's .br and .gz
// beside it for the server to send to a browser that accepts them (web/serve.cjs, or any server
// that serves precompressed files).
//
//   NODE_PATH=/usr/share/nodejs node web/pack-site.mjs SITE_DIR   (terser from Debian's node-terser)
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const terser = createRequire(import.meta.url)('terser');

const site = process.argv[2];
if (!site || !fs.existsSync(path.join(site, 'burrowdash.wasm'))) {
  console.error(`pack-site: no built site in "${site}"`);
  process.exit(2);
}
const compressed = /\.(br|gz)$/;
const files = fs.readdirSync(site).filter((f) => !compressed.test(f) && fs.statSync(path.join(site, f)).isFile());
for (const f of fs.readdirSync(site)) if (compressed.test(f)) fs.rmSync(path.join(site, f));

function stamp(file, marker, value) {
  const p = path.join(site, file);
  const text = fs.readFileSync(p, 'utf8');
  if (!text.includes(marker)) throw new Error(`pack-site: ${file} has no ${marker}`);
  fs.writeFileSync(p, text.replace(marker, value));
}

// The scripts a first visit waits for are downloaded before the game starts: their local names
// are shortened (the names the page, the program and the tests share are global and stay).
// Nothing else is rewritten, so the code runs as written.
async function shorten(file) {
  const p = path.join(site, file);
  const out = await terser.minify(fs.readFileSync(p, 'utf8'), { compress: false, mangle: true, module: false });
  fs.writeFileSync(p, out.code);
}
await shorten('burrowdash.js');

// The version: a hash of every file the page uses (sw.js aside, which carries it).
const cached = files.filter((f) => f !== 'sw.js').sort();
const sizes = {};
const hash = createHash('sha256');
for (const f of cached) {
  const bytes = fs.readFileSync(path.join(site, f));
  sizes[f] = bytes.length;
  if (f !== 'page.js') hash.update(f).update(bytes);
}
hash.update(fs.readFileSync(path.join(site, 'page.js')));
const version = hash.digest('hex').slice(0, 12);
stamp('page.js', '/*BUILD*/null', JSON.stringify({ version, sizes }));
stamp('sw.js', "/*VERSION*/'dev'", JSON.stringify(version));
stamp('sw.js', '/*FILES*/[]', JSON.stringify(['./', ...cached]));
// page.js after its stamp, which is found by its comment.
await shorten('page.js');

// Already compressed images gain nothing; everything else is sent compressed.
let gz = 0, br = 0, raw = 0;
for (const f of files) {
  const bytes = fs.readFileSync(path.join(site, f));
  raw += bytes.length;
  if (f.endsWith('.png')) { gz += bytes.length; br += bytes.length; continue; }
  const g = zlib.gzipSync(bytes, { level: 9 });
  const b = zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
  fs.writeFileSync(path.join(site, f + '.gz'), g);
  fs.writeFileSync(path.join(site, f + '.br'), b);
  gz += g.length;
  br += b.length;
}
const mb = (n) => (n / 1048576).toFixed(2);
console.error(`web: site version ${version}: ${mb(raw)} MB, ${mb(gz)} MB gzip, ${mb(br)} MB brotli`);
