// Serves a built site (build-web/site) on 127.0.0.1 as a phone game needs it: each file's
// precompressed .br or .gz where the browser accepts it (with Content-Encoding and Vary), the
// program as application/wasm (so that it compiles while it downloads), and sw.js and the page
// itself always checked again, so that a new build reaches the players.
//
//   node web/serve.cjs SITE_DIR [PORT]     (scripts/web.sh --serve; the browser test uses it too)
'use strict';
const fs = require('node:fs');
const http = require('node:http');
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

// `hook(req, res)` may answer a request first (the tests' failed downloads); it returns true then.
function createServer(site, hook) {
  const root = path.resolve(site);
  return http.createServer((req, res) => {
    if (hook && hook(req, res)) return;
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
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': fs.statSync(send).size,
      'Vary': 'Accept-Encoding',
      // Checked again on every visit: the service worker keeps the copy for offline play.
      'Cache-Control': 'no-cache',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') { res.end(); return; }
    fs.createReadStream(send).pipe(res);
  });
}

module.exports = { createServer, pick };

if (require.main === module) {
  const [site, port = '8080'] = process.argv.slice(2);
  if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
    console.error(`serve: no site in "${site}" (run scripts/web.sh)`);
    process.exit(2);
  }
  createServer(site).listen(Number(port), '127.0.0.1', () => {
    console.error(`serve: http://127.0.0.1:${port}/ (Ctrl-C stops)`);
  });
}
