// The page as a phone game: sound after a tap under a phone browser's autoplay policy, the same
// steering at any refresh rate, the hint when the phone is turned, failed downloads that say so and
// retry, a browser that refuses to store, offline play after one visit, the compressed files, and
// the numbers for the closing note (page weight, first frame on mobile networks, fps, memory).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');
const { s, site, shots, chromiumPath, phones, phone, open, q, until, frames, stored, cssPoint, tap,
  runnerX } = require('./support.cjs');

const p = phones[0];

// Animation frames driven by the test at a chosen rate, on a clock of their own: once `drive()` is
// called, requestAnimationFrame only queues, and `advance(ms, hz)` runs the queued frames every
// 1/hz s of that clock (performance.now reads it), so that a run is the same on any machine.
const drivenFrames = () => {
  const realRaf = window.requestAnimationFrame.bind(window);
  const realNow = performance.now.bind(performance);
  let driven = false, now = 0, queue = [];
  window.requestAnimationFrame = (cb) => {
    if (!driven) return realRaf(cb);
    queue.push(cb);
    return queue.length;
  };
  performance.now = () => (driven ? now : realNow());
  window.testFrames = {
    drive() { now = realNow(); driven = true; },
    advance(ms, hz) {
      const ticks = Math.round(ms * hz / 1000);
      for (let i = 0; i < ticks; i++) {
        now += 1000 / hz;
        const due = queue;
        queue = [];
        for (const cb of due) cb(now);
      }
    },
  };
};
const advance = (page, ms, hz) => page.evaluate(([m, h]) => window.testFrames.advance(m, h), [ms, hz]);

async function touches(context, page) {
  const cdp = await context.newCDPSession(page);
  return (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
}

// A level played to its end screen as the desktop's scripted finish plays it (seed 5, a stack fed
// at the start, one frame of 1/60 s per animation frame); returns the stored preferences.
async function playLevelToEnd(page) {
  await q(page, 'clock virtual');
  await tap(page, 'TapZone', p.dpr);
  await until(page, 'state RunFlow', 'Running', 10000);
  for (let i = 0; i < 10; i++) {
    assert.equal(await q(page, 'event StackFeeder feed'), '');
    await frames(page, 1);
  }
  await until(page, 'active Canvas/EndScreen', 'true', 240000);
  await q(page, 'clock real');
  await page.waitForFunction(() => (JSON.parse(window.burrowdash.query('prefs')).Diamsus || 0) > 0,
    null, { timeout: 30000, polling: 200 });
  await stored(page);
  return JSON.parse(await q(page, 'prefs'));
}

// Waits for a console line of the page (read from outside: nothing runs in the page).
async function line(page, pattern, timeout = 60000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (page.lines.some((l) => pattern.test(l))) return;
    await new Promise((ok) => setTimeout(ok, 50));
  }
  assert.fail(`no console line ${pattern} in ${timeout} ms:\n${page.lines.slice(-20).join('\n')}`);
}

// Waits until `check` (run in the page; it may return a promise) holds. (waitForFunction takes
// a promise for a truthy value.)
async function eventually(page, check, arg, timeout = 30000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await page.evaluate(check, arg)) return;
    await new Promise((ok) => setTimeout(ok, 200));
  }
  assert.fail(`still not so after ${timeout} ms: ${check}`);
}

async function reloadGame(page) {
  await page.reload();
  await page.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
}

test('under a phone browser\'s autoplay policy a tap starts the sound, and a pickup is heard', async () => {
  // Headless Chromium lets any page play; a phone's browser waits for a user gesture.
  const strict = await chromium.launch({ executablePath: chromiumPath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
      '--autoplay-policy=document-user-activation-required'] });
  const { context, page } = await phone({ ...p, browser: strict });
  try {
    // Where the start zone is, from another tab: anything the test runs in the page (an evaluate)
    // counts as a user gesture, so until the tap the test only reads the console.
    const probe = await context.newPage();
    await open(probe, `${s.baseUrl}?nocache`);
    const zone = await cssPoint(probe, 'TapZone', p.dpr);
    await probe.close();
    await page.goto(`${s.baseUrl}?seed=5`);
    await line(page, /burrowdash: first frame/);
    await line(page, /burrowdash: sound suspended/);
    await page.touchscreen.tap(zone.x, zone.y);
    await line(page, /burrowdash: sound running/);
    assert.equal((await page.evaluate(() => window.burrowdash.audio())).state, 'running');
    await until(page, 'state RunFlow', 'Running', 10000);
    // The menu's music stops once the runner is off; then the run's own sounds are heard: the
    // stack fed at the start is picked up zone by zone as the runner goes.
    const sounds = () => q(page, 'audio').then((t) => Number(/sounds (\d+)/.exec(t)[1]));
    await page.waitForFunction(() => /music off/.test(window.burrowdash.query('audio')), null, { timeout: 10000, polling: 50 });
    const before = await sounds();
    const loud = await page.evaluate(() => window.burrowdash.audio().loudBlocks);
    for (let i = 0; i < 10; i++) await q(page, 'event StackFeeder feed');
    await page.waitForFunction((n) => Number(/sounds (\d+)/.exec(window.burrowdash.query('audio'))[1]) > n,
      before, { timeout: 30000, polling: 50 });
    await page.waitForFunction((n) => window.burrowdash.audio().loudBlocks > n, loud, { timeout: 5000 });
    const heard = await page.evaluate(() => window.burrowdash.audio());
    assert.ok(heard.peak > 0.01, `the mixer's output stayed silent: ${JSON.stringify(heard)}`);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
    await strict.close();
  }
});

test('the start makes one graphics context, as the program asks for it, and opens the sound after the first frame', async () => {
  const { context, page } = await phone(p);
  try {
    // Every WebGL 2 context asked of any canvas, with its attributes and whether it was a new one.
    await context.addInitScript(() => {
      const made = new Set();
      window.contextsAsked = [];
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, attrs) {
        const gl = getContext.call(this, kind, attrs);
        if (kind === 'webgl2') {
          window.contextsAsked.push({ canvas: this.id, attrs: attrs || {}, fresh: !!gl && !made.has(gl) });
          if (gl) made.add(gl);
        }
        return gl;
      };
    });
    await open(page);
    const asked = await page.evaluate(() => window.contextsAsked);
    // The page's check for WebGL 2 makes the game's own context, while the program downloads; the
    // program then finds it made, with the same attributes it would have asked for.
    assert.equal(asked.length, 2, JSON.stringify(asked));
    assert.deepEqual(asked.map((a) => [a.canvas, a.fresh]), [['canvas', true], ['canvas', false]]);
    for (const key of ['alpha', 'depth', 'stencil', 'antialias']) {
      assert.equal(Boolean(asked[0].attrs[key]), Boolean(asked[1].attrs[key]), `${key}: ${JSON.stringify(asked)}`);
    }
    const marks = await page.evaluate(() => window.burrowdash.marks);
    await page.waitForFunction(() => 'sound' in window.burrowdash.marks, null, { timeout: 10000 });
    const sound = await page.evaluate(() => window.burrowdash.marks.sound);
    assert.ok(sound >= marks.firstFrame, `the sound opened before the first frame: ${JSON.stringify(marks)}`);
    // The start's own steps, in order, all before the first frame.
    const steps = ['downloaded', 'compiled', 'started', 'main', 'scene', 'stores', 'display', 'level', 'firstFrame'];
    for (let i = 1; i < steps.length; i++) {
      assert.ok(marks[steps[i - 1]] <= marks[steps[i]], `${steps[i - 1]} after ${steps[i]}: ${JSON.stringify(marks)}`);
    }
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('the same swipe steers as far at 30, 60 and 120 Hz', async () => {
  const ends = {};
  for (const hz of [30, 60, 120]) {
    const { context, page } = await phone(p);
    try {
      await page.addInitScript(drivenFrames);
      await open(page, `${s.baseUrl}?seed=5`);
      await page.evaluate(() => window.testFrames.drive());
      const touch = await touches(context, page);
      const start = await cssPoint(page, 'TapZone', p.dpr);
      const [x0, y0] = [Math.round(start.x) - 40, Math.round(start.y)];
      // The tap that starts the run, then a swipe of six moves of 12 CSS pixels, 0.1 s apart.
      await touch('touchStart', x0, y0);
      await advance(page, 50, hz);
      await touch('touchEnd', x0, y0);
      await advance(page, 200, hz);
      assert.equal(await q(page, 'state RunFlow'), 'Running', `${hz} Hz: the tap started no run`);
      const before = runnerX(await q(page, 'position Runner'));
      await touch('touchStart', x0, y0);
      await advance(page, 100, hz);
      let x = x0;
      for (let i = 0; i < 6; i++) {
        x += 12;
        await touch('touchMove', x, y0);
        await advance(page, 100, hz);
      }
      await touch('touchEnd', x, y0);
      await advance(page, 500, hz);
      ends[hz] = runnerX(await q(page, 'position Runner')) - before;
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  }
  console.log(`steering: the swipe moved the runner ${JSON.stringify(ends)} at 30, 60, 120 Hz`);
  assert.ok(Math.abs(ends[60]) > 0.3, `the swipe steered only ${ends[60]} at 60 Hz`);
  for (const hz of [30, 120]) {
    assert.ok(Math.abs(ends[hz] - ends[60]) <= 0.02 * Math.abs(ends[60]),
      `at ${hz} Hz the swipe steered ${ends[hz]}, at 60 Hz ${ends[60]}`);
  }
});

test('turned sideways the game waits behind a hint, and a tap beside an overlay starts no run', async () => {
  const { context, page } = await phone(p);
  const side = { width: p.height, height: p.width };
  try {
    await open(page);
    // Overlays of the menu, each opened upright, then the phone turned and a tap near each side.
    const overlays = [
      { name: 'the shop', open: 'ShopButton', shown: 'active Menu/Shop', reopen: 'event Menu shop' },
      { name: 'the settings', open: 'Feel/MenuExtras/Gear', shown: 'active Settings/Panel', reopen: 'call Settings Open' },
    ];
    for (const o of overlays) {
      await page.setViewportSize({ width: p.width, height: p.height });
      await page.waitForFunction(() => document.getElementById('turn').hidden);
      await q(page, 'resume');  // upright again, the game waits for a tap: this one
      await tap(page, o.open, p.dpr);
      await until(page, o.shown, 'true', 10000);
      await page.setViewportSize(side);
      await page.waitForFunction(() => !document.getElementById('turn').hidden, null, { timeout: 5000 });
      assert.deepEqual(await page.evaluate(() => window.burrowdash.held()), ['sideways']);
      await page.screenshot({ path: path.join(shots, `turn-hint-${o.open.replace(/\W/g, '')}.png`) });
      for (const x of [20, side.width / 2, side.width - 20]) {
        await page.touchscreen.tap(x, side.height / 2);
        await frames(page, 3);
        assert.notEqual(await q(page, 'state RunFlow'), 'Running', `${o.name}, behind the hint: a tap at x ${x} started a run`);
      }
      // Played sideways all the same (a wide touch screen): a tap beside the overlay closes it
      // and starts no run.
      await page.click('#turn-anyway');
      assert.equal(await page.evaluate(() => document.getElementById('turn').hidden), true);
      await q(page, 'resume');
      await frames(page, 3);
      await page.screenshot({ path: path.join(shots, `sideways-${o.open.replace(/\W/g, '')}.png`) });
      for (const x of [60, side.width - 60]) {
        if (await q(page, o.shown) !== 'true') await q(page, o.reopen);
        await until(page, o.shown, 'true', 5000);
        await page.touchscreen.tap(x, side.height / 2);
        await frames(page, 3);
        assert.notEqual(await q(page, 'state RunFlow'), 'Running', `${o.name}, sideways: a tap at x ${x} started a run`);
      }
      await page.evaluate(() => location.reload());
      await page.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
    }
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('a lost graphics context holds the game; restored, the page starts again from what is stored', async () => {
  const { context, page } = await phone(p);
  try {
    await open(page);
    await q(page, 'call Level saveLevelPlusUn');  // level 2
    await stored(page);
    await page.evaluate(() => {
      window.lose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
      window.lose.loseContext();
    });
    await page.waitForFunction(() => window.burrowdash.held().includes('graphics'), null, { timeout: 5000 });
    assert.match(await page.textContent('#status-text'), /graphics were lost/);
    const held = Number(await q(page, 'framecount'));
    await page.waitForTimeout(500);
    assert.equal(Number(await q(page, 'framecount')), held, 'frames ran without graphics');
    assert.equal(await q(page, 'audio').then((t) => /paused yes/.test(t)), true, 'the game is paused');
    await Promise.all([page.waitForNavigation(), page.evaluate(() => window.lose.restoreContext())]);
    await page.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
    assert.equal(await q(page, 'text StartLevelText'), '2');
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('a failed download says so, and its retry loads the game', async () => {
  const failures = [
    { name: '404', answer: (route) => route.fulfill({ status: 404, body: 'not found' }), says: /answered 404/ },
    { name: 'reset', answer: (route) => route.abort('connectionreset'), says: /connection was lost|cut off/ },
  ];
  for (const f of failures) {
    const { context, page } = await phone({ ...p, options: { serviceWorkers: 'block' } });
    try {
      let failed = 0;
      await page.route('**/burrowdash.wasm', (route) => {
        if (failed++ === 0) return f.answer(route);
        return route.continue();
      });
      await page.goto(s.baseUrl);
      await page.waitForFunction(() => document.getElementById('status').className === 'error', null, { timeout: 20000 });
      assert.match(await page.textContent('#status-text'), f.says, f.name);
      assert.doesNotMatch(await page.textContent('#status-text'), /ASSERTIONS|undefined/, f.name);
      assert.equal(await page.isVisible('#retry'), true, `${f.name}: no retry button`);
      await page.screenshot({ path: path.join(shots, `download-failed-${f.name}.png`) });
      await page.click('#retry');
      await page.waitForFunction(() => window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
      assert.equal(await q(page, 'text StartLevelText'), '1', f.name);
      assert.equal(failed, 2, `${f.name}: the program was asked for ${failed} times`);
    } finally {
      await context.close();
    }
  }
});

test('a browser that refuses to store: one notice, a few tries, and nothing lost', async () => {
  const { context, page } = await phone(p);
  try {
    // Every store refused while `refuseStorage` is set: the transaction aborts, as on a full disk.
    await page.addInitScript(() => {
      window.storeTries = 0;
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (names, mode) {
        const t = transaction.apply(this, arguments);
        if (window.refuseStorage && mode === 'readwrite') {
          window.storeTries++;
          queueMicrotask(() => t.abort());
        }
        return t;
      };
    });
    await open(page);
    await page.evaluate(() => { window.refuseStorage = true; });
    await q(page, 'call Level saveLevelPlusUn');  // level 2
    await q(page, 'call DiamsText ScoreDiamsouInc 70');
    await q(page, 'call DiamsText SaveDiams');
    const want = JSON.parse(await q(page, 'prefs'));
    await page.waitForSelector('#unsaved', { timeout: 5000 }).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify(await page.evaluate(() => ({ tries: window.storeTries,
        errors: window.burrowdash.storageErrors, pending: window.burrowdash.pendingWrites() })))}\n${page.lines.slice(-10).join('\n')}`);
    });
    await page.waitForTimeout(4000);
    const seen = await page.evaluate(() => ({ tries: window.storeTries, errors: window.burrowdash.storageErrors.length,
      notices: document.querySelectorAll('#unsaved').length, pending: window.burrowdash.pendingWrites() }));
    assert.ok(seen.tries >= 2 && seen.tries <= 8, `${seen.tries} tries to store in 4 s`);
    assert.ok(seen.errors <= 20, `${seen.errors} errors kept`);
    assert.equal(seen.notices, 1);
    assert.equal(seen.pending, true, 'what could not be stored is still to be stored');
    assert.match(await page.textContent('#unsaved'), /not letting Burrowdash save/);
    await page.screenshot({ path: path.join(shots, `storage-refused-${p.name}.png`) });
    assert.equal(page.lines.filter((l) => l.includes('refused to store')).length, 1, 'one line for the refusals');

    // The browser allows it again: the next try stores everything, and the notice goes.
    await page.evaluate(() => { window.refuseStorage = false; });
    await stored(page);
    await page.waitForFunction(() => !document.getElementById('unsaved'), null, { timeout: 5000 });
    await reloadGame(page);
    assert.equal(await q(page, 'text StartLevelText'), '2');
    assert.deepEqual(JSON.parse(await q(page, 'prefs')), want);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('offline after one visit: a reload plays a level to its end screen and keeps the level', async () => {
  const { context, page } = await phone(p);
  // What the server answers for the program: sent whole once, however many times it is asked.
  const program = [];
  s.hook = (req, res) => {
    if (new URL(req.url, 'http://x').pathname === '/burrowdash.wasm') res.on('finish', () => program.push(res.statusCode));
    return false;
  };
  try {
    await open(page, `${s.baseUrl}?seed=5`);
    const version = await page.evaluate(() => window.burrowdash.version);
    assert.match(version || '', /^[0-9a-f]{12}$/, 'the page carries its build version');
    // The service worker has this build's files once it is ready.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await eventually(page, (v) => caches.open(`burrowdash-${v}`).then((c) => c.keys()).then((k) => k.length >= 6), version);
    assert.equal(program.filter((st) => st === 200).length, 1, `the program sent whole once on a first visit (answers: ${program})`);
    s.hook = null;

    await context.setOffline(true);
    await reloadGame(page);
    assert.equal(await q(page, 'text StartLevelText'), '1');
    const prefs = await playLevelToEnd(page);
    await page.screenshot({ path: path.join(shots, `offline-end-${p.name}.png`) });
    await reloadGame(page);
    assert.equal(await q(page, 'text StartLevelText'), '2', 'the level after an offline reload');
    assert.deepEqual(JSON.parse(await q(page, 'prefs')), prefs);
    assert.deepEqual(page.problems, []);
  } finally {
    s.hook = null;
    await context.close();
  }
});

test('a new build served reaches a player who has the old one', async () => {
  const { context, page } = await phone(p);
  try {
    await open(page);
    const old = await page.evaluate(() => window.burrowdash.version);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The next build: its page and its service worker carry another version.
    const next = 'f00dfeedbeef';
    s.hook = (req, res) => {
      const file = new URL(req.url, 'http://x').pathname.slice(1);
      if (file !== 'sw.js' && file !== 'page.js') return false;
      res.writeHead(200, { 'Content-Type': 'text/javascript', 'Cache-Control': 'no-cache' });
      res.end(fs.readFileSync(path.join(site, file), 'utf8').split(old).join(next));
      return true;
    };
    // The visit after the new build was served plays the old copy while the new worker fetches
    // its files; once it has taken over, the old copy is gone and the next visit plays the new.
    await reloadGame(page);
    assert.equal(await page.evaluate(() => window.burrowdash.version), old);
    await eventually(page, (v) => Promise.all([caches.keys(), navigator.serviceWorker.getRegistration()])
      .then(([k, reg]) => k.length === 1 && k[0] === `burrowdash-${v}` && reg.active && reg.active.state === 'activated'), next);
    await reloadGame(page);
    assert.equal(await page.evaluate(() => window.burrowdash.version), next);
    assert.deepEqual(page.problems, []);
  } finally {
    s.hook = null;
    await context.close();
  }
});

test('the server sends each file compressed as the browser accepts it', async () => {
  const get = (file, accept, held) => new Promise((ok, fail) => {
    const headers = { ...(accept ? { 'Accept-Encoding': accept } : {}), ...(held ? { 'If-None-Match': held } : {}) };
    http.get(new URL(file, s.baseUrl), { headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => ok({ statusCode: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', fail);
  });
  const cases = [
    { accept: 'gzip, deflate, br', encoding: 'br', unpack: zlib.brotliDecompressSync },
    { accept: 'gzip', encoding: 'gzip', unpack: zlib.gunzipSync },
    { accept: 'br;q=0, gzip', encoding: 'gzip', unpack: zlib.gunzipSync },
    { accept: '', encoding: undefined, unpack: (b) => b },
  ];
  for (const file of ['burrowdash.wasm', 'burrowdash.js', 'index.html']) {
    const bytes = fs.readFileSync(path.join(site, file));
    for (const c of cases) {
      const res = await get(file, c.accept);
      const what = `${file} for "${c.accept}"`;
      assert.equal(res.headers['content-encoding'], c.encoding, what);
      assert.match(res.headers.vary || '', /Accept-Encoding/, what);
      assert.ok(c.unpack(res.body).equals(bytes), `${what}: not the file`);
      // A browser that holds this very copy is told so, and sent nothing.
      assert.match(res.headers.etag || '', /^"[\w-]+"$/, `${what}: no ETag`);
      const again = await get(file, c.accept, res.headers.etag);
      assert.equal(again.statusCode, 304, `${what}: asked again with its ETag`);
      assert.equal(again.body.length, 0, `${what}: a body with the 304`);
      assert.equal((await get(file, c.accept, '"another"')).statusCode, 200, `${what}: another copy held`);
    }
  }
  assert.equal((await get('burrowdash.wasm', 'br')).headers['content-type'], 'application/wasm');
});

// Chromium DevTools' presets for mobile networks (bytes per second, milliseconds).
const networks = [
  { name: '4G', latency: 165, downloadThroughput: 9e6 * 0.9 / 8, uploadThroughput: 1.5e6 * 0.9 / 8, goalMs: 1500 },
  { name: 'Slow 4G', latency: 562.5, downloadThroughput: 1.6e6 * 0.9 / 8, uploadThroughput: 750e3 * 0.9 / 8, goalMs: 4000 },
];

test('the numbers for the closing note at 390 x 844 (reported, not judged)', async () => {
  const mb = (n) => (n / 1048576).toFixed(2);
  const files = fs.readdirSync(site).filter((f) => !/\.(br|gz)$/.test(f));
  const size = (f, ext) => (fs.existsSync(path.join(site, f + ext)) ? fs.statSync(path.join(site, f + ext)) : fs.statSync(path.join(site, f))).size;
  const weigh = (ext) => files.reduce((n, f) => n + size(f, ext), 0);
  const parts = files.map((f) => `${f} ${(size(f, '.br') / 1024).toFixed(0)} KB`).join(', ');
  console.log(`web weight: ${mb(weigh(''))} MB, ${mb(weigh('.gz'))} MB gzip, ${mb(weigh('.br'))} MB brotli (brotli: ${parts})`);

  // First frame on a first visit (no service worker yet, nothing cached) over each network, a few
  // loads each: one load on a shared machine says little.
  const loads = Number(process.env.BURROWDASH_WEB_LOADS || 5);
  for (const n of networks) {
    const times = [];
    let sent = '?';
    let steps = null;
    for (let i = 0; i < loads; i++) {
      const { context, page } = await phone({ ...p, options: { serviceWorkers: 'block' } });
      try {
        const cdp = await context.newCDPSession(page);
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: n.latency,
          downloadThroughput: n.downloadThroughput, uploadThroughput: n.uploadThroughput });
        page.on('response', (r) => {
          if (r.url().endsWith('burrowdash.wasm')) sent = r.headers()['content-encoding'] || 'none';
        });
        await open(page);
        const got = await page.evaluate(() => ({ ms: window.burrowdash.firstFrameMs, marks: window.burrowdash.marks }));
        times.push(got.ms);
        if (times.length === Math.ceil(loads / 2)) steps = got.marks;
      } finally {
        await context.close();
      }
    }
    times.sort((a, b) => a - b);
    const ms = (t) => t.toFixed(0);
    console.log(`web first frame on ${n.name}: min ${ms(times[0])}, median ${ms(times[Math.floor(times.length / 2)])}, ` +
      `max ${ms(times[times.length - 1])} ms after navigation over ${loads} loads (goal < ${n.goalMs} ms; ` +
      `the program sent as ${sent}; one load's steps: ${JSON.stringify(steps)})`);
  }

  // Frame rate while running upright (browser frames drawn), and memory over five levels.
  const { context, page } = await phone(p);
  try {
    await open(page);
    await page.evaluate(() => {
      window.drawn = 0;
      const count = () => { window.drawn++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    await tap(page, 'TapZone', p.dpr);
    await until(page, 'state RunFlow', 'Running', 10000);
    const [d0, t0] = [await page.evaluate(() => window.drawn), Date.now()];
    await page.waitForTimeout(5000);
    const fps = (await page.evaluate(() => window.drawn) - d0) / ((Date.now() - t0) / 1000);
    const memory = [];
    for (let level = 1; level <= 5; level++) {
      if (level > 1) {
        await q(page, 'call Level saveLevelPlusUn');
        await q(page, 'reload');
        await frames(page, 5);
        await tap(page, 'TapZone', p.dpr);
      }
      await q(page, 'clock virtual');
      await frames(page, 180);
      await q(page, 'clock real');
      memory.push(await page.evaluate(() => ({ js: performance.memory ? performance.memory.usedJSHeapSize : 0,
        wasm: window.burrowdash.wasmBytes() })));
    }
    console.log(`web running upright: ${fps.toFixed(1)} fps; memory over 5 levels: JS heap ` +
      `${memory.map((m) => mb(m.js)).join(', ')} MB, wasm ${memory.map((m) => mb(m.wasm)).join(', ')} MB`);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});
