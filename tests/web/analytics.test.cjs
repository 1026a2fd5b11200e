// The page delivers its progression events to a real analytics server: levels played in headless
// Chromium reach the events table through the page's ingest route (web/serve.cjs) with fetch, a
// beacon carries what waits as the page is hidden, and every event is in the table once with
// nothing left in the outbox; SHARE USAGE DATA off sends nothing, and a page without the setting
// sends nothing. The ingest route itself forwards only the clients' insert, with the token.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const { s, site, shots, phones, phone, open, q, until, tap } = require('./support.cjs');
const { LocalAnalyticsServer, unavailable } = require('./analytics-server.cjs');
const { createServer, readIngestSettings } = require('../../web/serve.cjs');

const p = { ...phones[0], dpr: 1 };  // a small canvas: the levels here are played for their events
const skip = unavailable() || false;
const kToken = 'test-token-7f3a';

let store;        // the analytics server
let site2;        // the page served with its ingest route pointed at the server
const gate = { refuse: null, posts: [] };  // what the ingest route saw, and a test's refusal

before(async () => {
  if (skip) return;
  store = new LocalAnalyticsServer();
  await store.start();
  const ingest = { url: store.url, token: kToken, tokenHeader: 'X-Analytics-Token' };
  site2 = createServer(site, (req, res) => {
    if (!req.url.startsWith('/ingest')) return false;
    const beacon = req.headers['sec-fetch-mode'] === 'no-cors';
    gate.posts.push({ beacon, encoding: req.headers['content-encoding'] || null, at: Date.now() });
    // A refusal is a status (true: 503).
    const refused = gate.refuse && gate.refuse(beacon);
    if (refused) {
      res.writeHead(refused === true ? 503 : refused, { 'Content-Type': 'text/plain' }).end('refused for the test\n');
      return true;
    }
    return false;
  }, { ingest });
  await new Promise((ok) => site2.listen(0, '127.0.0.1', ok));
  site2.baseUrl = `http://127.0.0.1:${site2.address().port}/`;
});

after(async () => {
  if (site2) site2.close();
  if (store) await store.stop();
});

// --- helpers -------------------------------------------------------------------------------------

const sender = (page) => page.evaluate(() => ({ state: window.burrowdash.analytics.state(),
  stats: window.burrowdash.analytics.stats(), waiting: window.burrowdash.analytics.waiting() }));
const queuedIds = (page) => page.evaluate(() => window.burrowdash.analytics.queued().map((e) => e.event_id));
const install = (page) => page.evaluate(() => {
  const rows = window.burrowdash.analytics.queued();
  return rows.length ? rows[0].install_id : null;
});

async function eventually(what, check, timeout = 60000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await check();
    if (last === true) return;
    await new Promise((ok) => setTimeout(ok, 200));
  }
  assert.fail(`${what}: still not so after ${timeout} ms (${JSON.stringify(last)})`);
}

// One attempt at the level from the menu: the tap starts the run; `end` is the way it ends, as the
// run's flow hears it: 'fail' (an obstacle with an empty stack) or 'finish' (the finish line, then
// the kick, the count and the commit). Back on the menu of the next attempt (its Start recorded).
async function attempt(page, end) {
  await until(page, 'state RunFlow', 'Ready', 30000);
  await tap(page, 'TapZone', p.dpr);
  await until(page, 'state RunFlow', 'Running', 10000);
  assert.equal(await q(page, `event RunFlow ${end}`), '');
  const last = end === 'fail' ? 'Failed' : 'Won';
  await until(page, 'state RunFlow', last, 120000);
  assert.equal(await q(page, `event RunFlow ${end === 'fail' ? 'retry' : 'next'}`), '');
  await until(page, 'state RunFlow', 'Ready', 30000);
}

// The install's rows in the table: counted once each (FINAL), and as stored (repeats included).
async function tableFor(installId) {
  const rows = (await store.query(`SELECT event_id, status, level, ifNull(toString(score), 'null'), platform ` +
    `FROM events FINAL WHERE install_id = '${installId}' FORMAT TabSeparated`)).trim().split('\n').filter(Boolean)
    .map((l) => { const [id, status, level, score, platform] = l.split('\t'); return { id, status, level, score, platform }; });
  const raw = Number(await store.query(`SELECT count() FROM events WHERE install_id = '${installId}'`));
  return { rows, raw };
}

function hide(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Back from hidden the game waits behind "TAP TO RESUME", as after any lost focus: a tap resumes.
async function resume(page) {
  if (!/paused yes/.test(await q(page, 'audio'))) return;
  await tap(page, 'PauseScreen/Panel', p.dpr);
  await page.waitForFunction(() => /paused no/.test(window.burrowdash.query('audio')), null, { timeout: 10000 });
}

// --- tests ---------------------------------------------------------------------------------------

test('levels played in the page land in the table once each, a beacon on hide included, with the outbox empty',
  { skip }, async () => {
    const { context, page } = await phone(p);
    try {
      await open(page, `${site2.baseUrl}?seed=5`);
      await eventually('the page reads its setting', async () => (await sender(page)).state.config === 'ready');
      // The offline copy is in charge from here on: the posts go past it.
      await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 30000 });

      // Two failed attempts and a completed level, delivered as they happen.
      await attempt(page, 'fail');
      await attempt(page, 'fail');
      await attempt(page, 'finish');
      await eventually('the outbox empties', async () => {
        const st = await sender(page);
        return (st.waiting === 0 && !st.state.inFlight) || st;
      });
      const posted = gate.posts.filter((g) => !g.beacon);
      assert.ok(posted.length >= 1 && posted.every((g) => g.encoding === 'gzip'), 'the posts are gzip-compressed');

      // The server goes away for the page's posts, but takes beacons: an attempt waits in the outbox.
      gate.refuse = (beacon) => !beacon;
      await attempt(page, 'fail');
      // A post refused after the attempt's last event: it carried them all.
      const failed = (await sender(page)).stats.failures;
      await eventually('a post refused', async () => (await sender(page)).stats.failures > failed || (await sender(page)).stats);
      const waiting = await queuedIds(page);
      assert.ok(waiting.length >= 2, `the attempt's events wait in the outbox: ${waiting.length}`);
      const me = await install(page);
      assert.ok(me, 'the waiting events carry the install id');

      // Hidden: the beacon delivers them, and they stay in the outbox (a beacon has no answer).
      await hide(page, true);
      await eventually('the beacon\'s events in the table', async () => {
        const ids = new Set((await tableFor(me)).rows.map((r) => r.id));
        return waiting.every((id) => ids.has(id)) || [...ids].length;
      }, 30000);
      const afterBeacon = await sender(page);
      assert.ok(afterBeacon.stats.beacons >= 1 && afterBeacon.stats.beaconed >= waiting.length, JSON.stringify(afterBeacon.stats));
      const plain = (await page.evaluate(() => window.burrowdash.analytics.queued())).reduce((n, r) => n + JSON.stringify(r).length + 1, 0);
      assert.ok(afterBeacon.stats.beaconBytes < plain, `the beacon went compressed: ${afterBeacon.stats.beaconBytes} bytes, ${plain} plain`);
      assert.deepEqual((await queuedIds(page)).slice(0, waiting.length), waiting, 'the beaconed events stay in the outbox');

      // Back: the server takes posts again, and the sender posts the same events once more after
      // its backoff; the table still counts each once.
      gate.refuse = null;
      await hide(page, false);
      await eventually('the outbox empties again', async () => {
        const st = await sender(page);
        return (st.waiting === 0 && !st.state.inFlight) || st;
      }, 120000);
      await page.screenshot({ path: path.join(shots, 'analytics-delivered.png') });

      const { rows, raw } = await tableFor(me);
      const ids = rows.map((r) => r.id);
      assert.equal(new Set(ids).size, ids.length, 'each event once after FINAL');
      for (const id of waiting) assert.ok(ids.includes(id), `the beaconed event ${id} is in the table`);
      // Each attempt is a Start as its menu shows and an end; the menu shown now has its Start too.
      const count = (status) => rows.filter((r) => r.status === status).length;
      assert.deepEqual({ starts: count('Start'), fails: count('Fail'), completes: count('Complete') },
        { starts: 5, fails: 3, completes: 1 }, JSON.stringify(rows));
      const complete = rows.find((r) => r.status === 'Complete');
      assert.ok(complete.level === 'Level 1' && complete.score !== 'null', `the completion with its score: ${JSON.stringify(complete)}`);
      assert.ok(rows.every((r) => r.platform === 'web'), 'the page\'s rows say so');
      assert.ok(raw >= rows.length, `stored ${raw} rows for ${rows.length} events`);
      assert.deepEqual(await page.evaluate(() => window.burrowdash.analytics.queued()), [], 'nothing left in the outbox');
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

test('a server that refuses: the posts back off with jitter, a 413 halves the batch, one line per kind, nothing lost',
  { skip }, async () => {
    // From the first post on: 503 twice, then a 413, then the server takes them.
    let tries = 0;
    gate.refuse = (beacon) => !beacon && (++tries <= 2 ? 503 : tries === 3 ? 413 : false);
    const from = gate.posts.length;
    const { context, page } = await phone(p);
    try {
      await open(page, `${site2.baseUrl}?seed=7`);
      // 120 more starts while the first post is refused: the menu's own operation, as the flow
      // calls it.
      await page.evaluate(() => { for (let i = 0; i < 120; i++) window.burrowdash.query('call GameStatus GAStart'); });
      const me = await install(page);  // nothing can be delivered yet
      await eventually('all delivered', async () => {
        const st = await sender(page);
        return (st.waiting === 0 && !st.state.inFlight && tries >= 4) || st;
      });
      const posts = gate.posts.slice(from).filter((g) => !g.beacon);
      // Refused, refused, too large, then 121 events in batches of 50.
      assert.equal(posts.length, 6, JSON.stringify(posts));
      const st = await sender(page);
      assert.equal(st.state.batch, 50, 'a 413 halves the batch');
      assert.deepEqual([st.stats.failures, st.stats.delivered], [3, 121]);
      // Each wait drawn between half and all of 1 s, 2 s, 4 s (a little slack for the timers).
      for (let i = 1; i <= 3; i++) {
        const gap = posts[i].at - posts[i - 1].at;
        const full = 1000 * 2 ** (i - 1);
        assert.ok(gap >= full / 2 - 50 && gap <= full + 400, `wait ${i}: ${gap} ms, not within [${full / 2}, ${full}]`);
      }
      const said = page.lines.filter((l) => /burrowdash: analytics: cannot deliver/.test(l));
      assert.equal(said.length, 2, `one line per kind of failure:\n${said.join('\n')}`);
      assert.match(said[0], /cannot deliver \d+ events to http:\/\/127\.0\.0\.1:\d+\/ingest: the server answered 503/);
      assert.match(said[1], /cannot deliver 100 events .* answered 413 .*sending smaller batches/);
      assert.ok(!said.join('').includes(kToken));
      const { rows } = await tableFor(me);
      assert.equal(rows.length, 121);
      assert.equal(new Set(rows.map((r) => r.id)).size, 121);
    } finally {
      gate.refuse = null;
      await context.close();
    }
  });

test('SHARE USAGE DATA off sends nothing and empties the outbox; without the setting nothing is sent',
  { skip }, async () => {
    const { context, page } = await phone(p);
    try {
      await open(page, `${site2.baseUrl}?seed=6`);
      await eventually('the page reads its setting', async () => (await sender(page)).state.config === 'ready');
      gate.refuse = () => true;  // events wait, so that the switch has something to throw away
      await attempt(page, 'fail');
      assert.ok((await sender(page)).waiting >= 2);
      // The player turns it off in the settings panel, by touch.
      await tap(page, 'Feel/MenuExtras/Gear', p.dpr);
      await until(page, 'active Settings/Panel', 'true', 10000);
      await tap(page, 'Settings/Panel/Usage', p.dpr);
      await page.waitForFunction(() => JSON.parse(window.burrowdash.query('prefs')).ShareUsageData === 0, null, { timeout: 10000 });
      await tap(page, 'Settings/Panel/Done', p.dpr);
      await until(page, 'active Settings/Panel', 'false', 10000);
      assert.equal((await sender(page)).waiting, 0, 'off empties the outbox');
      gate.refuse = null;
      const before = gate.posts.length;
      await attempt(page, 'fail');
      await page.waitForTimeout(3000);
      await hide(page, true);
      await page.waitForTimeout(1000);
      assert.equal(gate.posts.length, before, 'no post and no beacon while the player does not share');
      assert.equal((await sender(page)).waiting, 0, 'nothing recorded while off');
      await hide(page, false);
      await resume(page);
      // On again: the next attempt's events go.
      await tap(page, 'Feel/MenuExtras/Gear', p.dpr);
      await until(page, 'active Settings/Panel', 'true', 10000);
      await tap(page, 'Settings/Panel/Usage', p.dpr);
      await page.waitForFunction(() => JSON.parse(window.burrowdash.query('prefs')).ShareUsageData === 1, null, { timeout: 10000 });
      await tap(page, 'Settings/Panel/Done', p.dpr);
      const delivered = (await sender(page)).stats.delivered;
      await attempt(page, 'fail');
      await eventually('delivered after the switch is on again', async () => {
        const st = await sender(page);
        return (st.stats.delivered >= delivered + 2 && st.waiting === 0) || st;
      });
    } finally {
      await context.close();
    }

    // The page served without ingest settings: no analytics.json, nothing sent, the events kept.
    const seen = [];
    s.hook = (req) => { seen.push(`${req.method} ${req.url}`); return false; };
    const other = await phone(p);
    try {
      await open(other.page, `${s.baseUrl}?seed=6`);
      await eventually('the page finds no setting', async () => (await sender(other.page)).state.config === 'none');
      await attempt(other.page, 'fail');
      await hide(other.page, true);
      await other.page.waitForTimeout(2000);
      assert.deepEqual(seen.filter((l) => l.startsWith('POST')), [], 'nothing posted');
      assert.ok((await sender(other.page)).waiting >= 3, 'the events wait in the outbox');
    } finally {
      s.hook = null;
      await other.context.close();
    }
  });

test('the ingest route forwards only the clients\' insert, adds the token, and keeps it from the page', async () => {
  // A stand-in for the analytics server that records what reaches it and answers as told.
  const got = [];
  let reply = { status: 200, text: '' };
  const upstream = http.createServer((req, res) => {
    const parts = [];
    req.on('data', (d) => parts.push(d));
    req.on('end', () => {
      got.push({ url: req.url, headers: req.headers, body: Buffer.concat(parts) });
      res.writeHead(reply.status, { 'Content-Type': 'text/plain' }).end(reply.text);
    });
  });
  await new Promise((ok) => upstream.listen(0, '127.0.0.1', ok));
  const upUrl = `http://127.0.0.1:${upstream.address().port}/?database=default`;
  const route = createServer(site, null, { ingest: { url: upUrl, token: kToken, tokenHeader: 'X-Analytics-Token' } });
  await new Promise((ok) => route.listen(0, '127.0.0.1', ok));
  const base = `http://127.0.0.1:${route.address().port}`;
  const bare = createServer(site, null);
  await new Promise((ok) => bare.listen(0, '127.0.0.1', ok));
  const bareBase = `http://127.0.0.1:${bare.address().port}`;
  const insert = '/ingest?query=INSERT%20INTO%20events%20FORMAT%20JSONEachRow';
  const rows = '{"event_id":"a"}\n';
  try {
    const setting = await fetch(`${base}/analytics.json`);
    const text = await setting.text();
    assert.equal(setting.status, 200);
    assert.deepEqual(JSON.parse(text), { url: 'ingest' });
    assert.ok(!text.includes(kToken), 'the token never reaches the page');

    const cases = [
      { what: 'a batch', path: insert, body: rows, status: 200, forwarded: true },
      { what: 'a gzip batch', path: insert, body: zlib.gzipSync(rows), headers: { 'Content-Encoding': 'gzip' }, status: 200, forwarded: true },
      { what: 'a gzip beacon (no header)', path: insert, body: zlib.gzipSync(rows), status: 200, forwarded: true, gzip: true },
      { what: 'another statement', path: '/ingest?query=DROP%20TABLE%20events', body: '', status: 400 },
      { what: 'no statement', path: '/ingest', body: rows, status: 400 },
      { what: 'a GET', path: insert, method: 'GET', status: 405 },
      { what: 'another encoding', path: insert, body: rows, headers: { 'Content-Encoding': 'br' }, status: 415 },
      { what: 'a batch too large', path: insert, body: 'x'.repeat((1 << 20) + 1), status: 413 },
      { what: 'the server failing', path: insert, body: rows, reply: { status: 500, text: 'Code: 27' }, status: 500, forwarded: true, says: 'Code: 27' },
    ];
    for (const c of cases) {
      got.length = 0;
      reply = c.reply || { status: 200, text: '' };
      const res = await fetch(base + c.path, { method: c.method || 'POST', body: c.method === 'GET' ? undefined : c.body, headers: c.headers });
      const says = await res.text();
      assert.equal(res.status, c.status, `${c.what}: ${says}`);
      if (c.says) assert.ok(says.includes(c.says), `${c.what}: the server's words are passed on`);
      assert.equal(got.length, c.forwarded ? 1 : 0, `${c.what}: forwarded or not`);
      if (!c.forwarded) continue;
      const u = new URL(got[0].url, 'http://x');
      assert.equal(u.searchParams.get('query'), 'INSERT INTO events FORMAT JSONEachRow', c.what);
      assert.equal(u.searchParams.get('database'), 'default', `${c.what}: the setting's own parameters stay`);
      assert.equal(got[0].headers['x-analytics-token'], kToken, `${c.what}: the token is added`);
      assert.deepEqual(got[0].body, Buffer.from(c.body), `${c.what}: the body as sent`);
      assert.equal(got[0].headers['content-encoding'], c.gzip ? 'gzip' : c.headers ? c.headers['Content-Encoding'] : undefined, c.what);
    }
    await new Promise((ok) => upstream.close(ok));
    const down = await fetch(base + insert, { method: 'POST', body: rows });
    assert.equal(down.status, 502, 'no server behind the route');

    // Served without the settings, the page is told nothing and the route is not there.
    assert.equal((await fetch(`${bareBase}/analytics.json`)).status, 404);
    assert.equal((await fetch(bareBase + insert, { method: 'POST', body: rows })).status, 404);
  } finally {
    route.close();
    bare.close();
    upstream.close();
  }

  // A settings file that is wrong is told with its name and line.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bd-ingest-'));
  const bad = [
    ['{\n  "url": "http://127.0.0.1:8123/",\n  "tokne": "x"\n}\n', ':3: unknown setting "tokne"'],
    ['{\n  "url": "ftp://x/"\n}\n', ':2: "url" must start with http://'],
    ['{\n  "url": "http://x/",\n  "token": 5\n}\n', ':3: "token" must be a string'],
    ['{"url": "http://x/",,}', ':1: not JSON'],
    ['{\n  "url": "http://x/",\n\n  "maxBatch": 500\n}\n', ':4: "maxBatch" must be a whole number from 1 to 100'],
  ];
  for (const [text, want] of bad) {
    const file = path.join(dir, 'ingest.json');
    fs.writeFileSync(file, text);
    assert.throws(() => readIngestSettings(file), (e) => e.message.startsWith(file) && e.message.includes(want),
      `${JSON.stringify(text)} is told as ${want}`);
  }
  // The desktop's file as it is: the page is told its batch size, never its token.
  const good = path.join(dir, 'ingest.json');
  fs.writeFileSync(good, JSON.stringify({ url: 'http://127.0.0.1:1/', token: kToken, maxBatch: 20 }));
  const told = createServer(site, null, { ingest: readIngestSettings(good) });
  await new Promise((ok) => told.listen(0, '127.0.0.1', ok));
  try {
    const res = await fetch(`http://127.0.0.1:${told.address().port}/analytics.json`);
    assert.deepEqual(await res.json(), { url: 'ingest', maxBatch: 20 });
  } finally {
    told.close();
  }
  fs.rmSync(dir, { recursive: true, force: true });
});
