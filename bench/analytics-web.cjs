// The page's analytics sender, measured in headless Chromium (the browser stage's setup): a
// backlog of events waits while the ingest route refuses, then drains into a real analytics
// server. Prints the sender's main-thread time per frame while it posts (the page's one thread is
// the game's), the read of one batch of 100, a batch of 100 on the wire, and the drain rate.
//
//   NODE_PATH=build-web/node/node_modules node bench/analytics-web.cjs [EVENTS]   (default 1000)
'use strict';
const path = require('node:path');
const { chromium } = require('playwright-core');
const root = path.resolve(__dirname, '..');
const { createServer } = require(path.join(root, 'web/serve.cjs'));
const { LocalAnalyticsServer } = require(path.join(root, 'tests/web/analytics-server.cjs'));

(async () => {
  const events = Number(process.argv[2] || 1000);
  const store = new LocalAnalyticsServer();
  await store.start();
  let refuse = true;
  const posts = [];
  const server = createServer(path.join(root, 'build-web/site'), (req, res) => {
    if (!req.url.startsWith('/ingest')) return false;
    if (refuse) { res.writeHead(503).end(); return true; }
    posts.push(Date.now());
    return false;
  }, { ingest: { url: store.url, token: '', tokenHeader: 'X-Analytics-Token' } });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const browser = await chromium.launch({ executablePath: process.env.BURROWDASH_CHROMIUM || '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox'] });
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
      isMobile: true, hasTouch: true });
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=5&nocache`);
    await page.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
    await page.waitForFunction(() => window.burrowdash.analytics.state().config === 'ready', null, { timeout: 30000 });
    const read = await page.evaluate((n) => {
      for (let i = 0; i < n; i++) window.burrowdash.query('call GameStatus GAStart');
      const t = [];
      for (let i = 0; i < 50; i++) {
        const t0 = performance.now();
        Module.ccall('bd_web_outbox_batches', 'string', ['number', 'number'], [100, 100]);
        t.push(performance.now() - t0);
      }
      t.sort((a, b) => a - b);
      return t[25];
    }, events);
    const before = await page.evaluate(() => ({ stats: window.burrowdash.analytics.stats(),
      frames: Number(window.burrowdash.query('framecount')), at: performance.now() }));
    // The server takes them now; the sender's next try (after its backoff) starts the drain.
    refuse = false;
    await page.waitForFunction(() => window.burrowdash.analytics.waiting() === 0, null, { timeout: 300000, polling: 100 });
    const after = await page.evaluate(() => ({ stats: window.burrowdash.analytics.stats(),
      frames: Number(window.burrowdash.query('framecount')), at: performance.now() }));
    const drainMs = posts[posts.length - 1] - posts[0];
    const frames = after.frames - before.frames;
    const mainMs = after.stats.mainMs - before.stats.mainMs;
    const drainFrames = Math.max(1, Math.round(frames * drainMs / (after.at - before.at)));
    const sent = after.stats.delivered - before.stats.delivered;
    const bytes = (after.stats.bytes - before.stats.bytes) / Math.max(1, after.stats.posts - before.stats.posts);
    console.log(`events delivered          ${sent} in ${posts.length} posts`);
    console.log(`read of a batch of 100    ${read.toFixed(2)} ms (median of 50, main thread)`);
    console.log(`on the wire per post      ${(bytes / 1024).toFixed(1)} KB gzipped (batches of up to 100)`);
    console.log(`drain                     ${drainMs} ms, ${(sent / Math.max(1, drainMs) * 1000).toFixed(0)} events/s`);
    console.log(`sender's main thread      ${mainMs.toFixed(1)} ms over ~${drainFrames} frames of the drain: ` +
      `${(mainMs / drainFrames).toFixed(3)} ms a frame`);
    const rows = Number(await store.query('SELECT count() FROM events FINAL'));
    console.log(`rows in the table (FINAL) ${rows}`);
  } finally {
    await browser.close();
    server.close();
    await store.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
