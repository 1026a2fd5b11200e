// Serves a built site (build-web/site) on 127.0.0.1 as a phone game needs it: each file's
// precompressed .br or .gz where the browser accepts it (with Content-Encoding and Vary), the
// program as application/wasm (so that it compiles while it downloads), and sw.js and the page
// itself always checked again, so that a new build reaches the players. Each answer carries its
// file's content hash as an ETag, and a request that already holds that copy is answered "not
// modified": the service worker's install, just after a first visit, then takes the files the
// page has just downloaded from the browser's own cache instead of fetching them a second time.
//
//   node web/serve.cjs SITE_DIR [PORT]     (scripts/web.sh --serve; the browser test uses it too)
//
// With ingest settings (`--ingest FILE` after the port, or BURROWDASH_INGEST=FILE) it also takes
// the page's progression events: POST /ingest forwards them to the analytics server, and
// GET /analytics.json tells the page to post there (see docs/analytics.md).
'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const path = require('node:path');

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.cjs': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm', '.css': 'text/css; charset=utf-8',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.json': 'application/json' };

// The file to send for `accept` (the request's Accept-Encoding): [path, encoding or null].
function pick(file, accept) {
  const takes = (enc) => new RegExp(`(^|[\\s,])${enc}(?!;q=0(\\.0*)?\\b)`).test(accept || '');
  if (takes('br') && fs.existsSync(file + '.br')) return [file + '.br', 'br'];
  if (takes('gzip') && fs.existsSync(file + '.gz')) return [file + '.gz', 'gzip'];
  return [file, null];
}

// A strong validator for the bytes of `file` (a precompressed copy has its own), worked out once
// per version of the file on disk.
const etags = new Map();
function etagOf(file, stat) {
  const key = `${file}\0${stat.size}\0${stat.mtimeMs}`;
  let tag = etags.get(key);
  if (!tag) {
    tag = `"${crypto.createHash('sha256').update(fs.readFileSync(file)).digest('base64url').slice(0, 22)}"`;
    etags.set(key, tag);
  }
  return tag;
}

// True when the request's If-None-Match names `tag` (or is "*").
function holds(req, tag) {
  const want = req.headers['if-none-match'];
  return !!want && want.split(',').some((t) => { t = t.trim().replace(/^W\//, ''); return t === tag || t === '*'; });
}

// --- the ingest route ----------------------------------------------------------------------------
// The analytics server's HTTP interface sends no CORS headers, so the page posts to its own origin
// and this route forwards the batch, adding the token header. It stands for the production ingest
// proxy, which checks the players' posts and adds the authentication the server wants: only the
// one insert the clients make goes through, never another statement, and the token stays here.
const kIngestPath = '/ingest';
const kInsert = 'INSERT INTO events FORMAT JSONEachRow';
const kIngestMaxBytes = 1 << 20;
const kIngestTimeoutMs = 20000;

// The ingest settings in `file`, as the desktop's analytics.json: {"url": "http://...", "token":
// "...", "tokenHeader": "X-Analytics-Token", "maxBatch": 100} (the page is told the batch size).
// A bad file throws a message naming it and the line.
function readIngestSettings(file) {
  const text = fs.readFileSync(file, 'utf8');
  const lineOf = (at) => text.slice(0, Math.max(0, at)).split('\n').length;
  const bad = (at, why) => { throw new Error(`${file}:${lineOf(at)}: ${why}`); };
  let j;
  try {
    j = JSON.parse(text);
  } catch (e) {
    const at = /position (\d+)/.exec(e.message);
    bad(at ? Number(at[1]) : 0, `not JSON (${e.message})`);
  }
  if (!j || typeof j !== 'object' || Array.isArray(j)) bad(0, 'not a JSON object like {"url": "http://..."}');
  for (const [key, value] of Object.entries(j)) {
    const at = text.indexOf(`"${key}"`);
    if (!['url', 'token', 'tokenHeader', 'maxBatch'].includes(key)) {
      bad(at, `unknown setting "${key}" (known: url, token, tokenHeader, maxBatch)`);
    }
    if (key === 'maxBatch') {
      if (!Number.isInteger(value) || value < 1 || value > 100) bad(at, '"maxBatch" must be a whole number from 1 to 100');
    } else if (typeof value !== 'string') {
      bad(at, `"${key}" must be a string`);
    }
  }
  if (!/^https?:\/\//.test(j.url || '')) bad(text.indexOf('"url"'), '"url" must start with http:// or https://');
  if (!/^[A-Za-z0-9-]+$/.test(j.tokenHeader || 'X-Analytics-Token')) bad(text.indexOf('"tokenHeader"'), '"tokenHeader" must be a header name');
  return { url: j.url, token: j.token || '', tokenHeader: j.tokenHeader || 'X-Analytics-Token', maxBatch: j.maxBatch };
}

// The query a post names, the way the server reads it: case and spacing aside.
const sameQuery = (q) => (q || '').trim().replace(/\s+/g, ' ').toUpperCase() === kInsert.toUpperCase();

function forwardIngest(ingest, req, res) {
  const answer = (status, text, headers = {}) =>
    res.writeHead(status, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store', ...headers }).end(text + '\n');
  if (req.method !== 'POST') return answer(405, 'the ingest route takes POST', { Allow: 'POST' });
  if (!sameQuery(new URL(req.url, 'http://x').searchParams.get('query'))) {
    return answer(400, `the ingest route takes only ${kInsert}`);
  }
  const encoding = (req.headers['content-encoding'] || 'identity').toLowerCase();
  if (encoding !== 'identity' && encoding !== 'gzip') return answer(415, 'the ingest route takes gzip or plain bodies');
  const parts = [];
  let size = 0;
  let refused = false;
  req.on('data', (part) => {
    size += part.length;
    if (size > kIngestMaxBytes) {
      if (!refused) answer(413, `a batch is at most ${kIngestMaxBytes} bytes`);
      refused = true;
      return;
    }
    parts.push(part);
  });
  req.on('end', () => {
    if (refused) return;
    const body = Buffer.concat(parts);
    // A beacon cannot name its encoding: a gzip body is known by its first bytes (a line of JSON
    // never starts with them).
    const gzip = encoding === 'gzip' || (body.length >= 2 && body[0] === 0x1f && body[1] === 0x8b);
    const target = new URL(ingest.url);
    target.searchParams.set('query', kInsert);
    const headers = { 'Content-Type': req.headers['content-type'] || 'application/x-ndjson', 'Content-Length': body.length };
    if (gzip) headers['Content-Encoding'] = 'gzip';
    if (ingest.token) headers[ingest.tokenHeader] = ingest.token;
    const out = (target.protocol === 'https:' ? https : http).request(target, { method: 'POST', headers,
      timeout: kIngestTimeoutMs }, (up) => {
      res.writeHead(up.statusCode, { 'Content-Type': up.headers['content-type'] || 'text/plain', 'Cache-Control': 'no-store' });
      up.pipe(res);
    });
    out.on('timeout', () => out.destroy(new Error('timeout')));
    out.on('error', (e) => {
      if (res.headersSent) { res.destroy(); return; }
      if (e.message === 'timeout') answer(504, 'the analytics server did not answer in time');
      else answer(502, 'the analytics server does not answer');
    });
    out.end(body);
  });
}

// `hook(req, res)` may answer a request first (the tests' failed downloads); it returns true then.
// `options.ingest` (readIngestSettings) turns on the ingest route.
function createServer(site, hook, options = {}) {
  const root = path.resolve(site);
  const ingest = options.ingest || null;
  return http.createServer((req, res) => {
    if (hook && hook(req, res)) return;
    let where = '';
    try { where = new URL(req.url, 'http://x').pathname; } catch { /* answered below as a bad address */ }
    if (ingest && where === kIngestPath) return forwardIngest(ingest, req, res);
    if (ingest && where === '/analytics.json' && (req.method === 'GET' || req.method === 'HEAD')) {
      // The page's setting: where to post, relative to the page. Never the token.
      const setting = { url: kIngestPath.slice(1) };
      if (ingest.maxBatch) setting.maxBatch = ingest.maxBatch;
      const text = JSON.stringify(setting) + '\n';
      res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
      res.end(req.method === 'HEAD' ? undefined : text);
      return;
    }
    let url;
    try {
      url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const file = path.join(root, url.endsWith('/') ? url + 'index.html' : url);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const [send, encoding] = pick(file, req.headers['accept-encoding']);
    const stat = fs.statSync(send);
    const tag = etagOf(send, stat);
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Vary': 'Accept-Encoding',
      // Checked again on every visit: the service worker keeps the copy for offline play.
      'Cache-Control': 'no-cache',
      'ETag': tag,
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    if (holds(req, tag)) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') { res.end(); return; }
    fs.createReadStream(send).pipe(res);
  });
}

module.exports = { createServer, pick, readIngestSettings };

if (require.main === module) {
  const args = process.argv.slice(2);
  let ingestFile = process.env.BURROWDASH_INGEST || '';
  const flag = args.indexOf('--ingest');
  if (flag >= 0) ingestFile = args.splice(flag, 2)[1] || '';
  const [site, port = '8080'] = args;
  if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
    console.error(`serve: no site in "${site}" (run scripts/web.sh)`);
    process.exit(2);
  }
  let ingest = null;
  if (ingestFile) {
    try {
      ingest = readIngestSettings(ingestFile);
    } catch (e) {
      console.error(`serve: ${e.code === 'ENOENT' ? `${ingestFile}: no such file` : e.message}`);
      process.exit(2);
    }
  }
  createServer(site, null, { ingest }).listen(Number(port), '127.0.0.1', () => {
    console.error(`serve: http://127.0.0.1:${port}/ (Ctrl-C stops)` +
      (ingest ? `; events go to ${ingest.url.replace(/[?#].*$/, '').replace(/\/\/[^/@]*@/, '//')}` : ''));
  });
}
