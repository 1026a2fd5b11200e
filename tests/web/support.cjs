// What the browser tests share: the site served as scripts/web.sh --serve serves it (web/serve.cjs),
// Chromium with software WebGL, phone contexts with touch, and the page's hook.
'use strict';
const { before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { createServer } = require('../../web/serve.cjs');

const root = path.resolve(__dirname, '../..');
const site = path.resolve(process.env.BURROWDASH_SITE || path.join(root, 'build-web/site'));
const binary = path.resolve(process.env.BURROWDASH_BINARY || path.join(root, 'build/burrowdash'));
const shots = path.resolve(process.env.BURROWDASH_SHOTS || path.join(root, 'build-web/test-shots'));
const chromiumPath = process.env.BURROWDASH_CHROMIUM || '/usr/bin/chromium';

const phones = [
  { name: '390x844', width: 390, height: 844, dpr: 3 },
  { name: '412x915', width: 412, height: 915, dpr: 2.6 },
];

let server;

// A test may answer a request itself first (a failed download): `s.hook = (req, res) => bool`.
const s = { hook: null };

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'burrowdash.wasm')), `no page in ${site}: run scripts/web.sh`);
  fs.mkdirSync(shots, { recursive: true });
  // Files of the site on 127.0.0.1, nothing else, compressed as web.sh --serve sends them.
  server = createServer(site, (req, res) => !!s.hook && s.hook(req, res));
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  s.baseUrl = `http://127.0.0.1:${server.address().port}/`;
  s.browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--enable-precise-memory-info',
      '--disable-gpu-sandbox'],
  });
});

after(async () => {
  if (s.browser) await s.browser.close();
  if (server) server.close();
});

// --- helpers -------------------------------------------------------------------------------------

async function phone(p) {
  const context = await (p.browser || s.browser).newContext({
    viewport: { width: p.width, height: p.height }, deviceScaleFactor: p.dpr,
    isMobile: true, hasTouch: true, ...(p.options || {}),
  });
  return { context, page: await tab(context) };
}

// Another tab of the same browser profile (the same stored data), with its problems and lines.
async function tab(context) {
  const page = await context.newPage();
  page.problems = [];
  page.lines = [];
  page.on('pageerror', (e) => page.problems.push(String(e)));
  page.on('console', (m) => page.lines.push(m.text()));
  return page;
}

async function open(page, url = s.baseUrl) {
  await page.goto(url);
  await page.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null,
    null, { timeout: 60000 });
}

const q = (page, line) => page.evaluate((l) => window.burrowdash.query(l), line);

async function until(page, line, want, timeout = 90000) {
  const end = Date.now() + timeout;
  let got;
  while (Date.now() < end) {
    got = await q(page, line);
    if (got === want) return;
    await page.waitForTimeout(100);
  }
  assert.fail(`"${line}" still reads "${got}", not "${want}", after ${timeout} ms`);
}

async function frames(page, n) {
  const start = Number(await q(page, 'framecount'));
  await page.waitForFunction(([s, k]) => Number(window.burrowdash.query('framecount')) >= s + k,
    [start, n], { polling: 'raf', timeout: 30000 });
}

async function stored(page) {
  await page.waitForFunction(() => !window.burrowdash.pendingWrites(), null, { timeout: 30000 });
}

// The object's screen point in CSS pixels (the game works in device pixels).
async function cssPoint(page, object, dpr) {
  const [x, y] = (await q(page, `screenpoint ${object}`)).split(' ').map(Number);
  assert.ok(Number.isFinite(x) && Number.isFinite(y), `no screen point for ${object}`);
  return { x: x / dpr, y: y / dpr };
}

async function tap(page, object, dpr) {
  const p = await cssPoint(page, object, dpr);
  await page.touchscreen.tap(p.x, p.y);
}

function runnerX(text) {
  return Number(text.split(' ')[0]);
}

function checkOnScreen(page, p, what) {
  return q(page, 'ui').then((text) => {
    const ui = JSON.parse(text);
    const [w, h] = [Math.round(p.width * p.dpr), Math.round(p.height * p.dpr)];
    assert.ok(ui.length > 0, `${what}: no screen UI`);
    for (const e of ui) {
      const inside = e.left >= -1 && e.top >= -1 && e.right <= w + 1 && e.bottom <= h + 1;
      assert.ok(inside, `${what} at ${p.name}: ${e.kind} ${e.name} [${e.left}, ${e.top}, ${e.right}, ${e.bottom}] ` +
        `lies outside the ${w} x ${h} screen`);
    }
    return ui;
  });
}

module.exports = { s, root, site, binary, shots, chromiumPath, phones, phone, tab, open, q, until, frames,
  stored, cssPoint, tap, runnerX, checkOnScreen };
