// The browser build in headless Chromium, by touch, on phone viewports: the page starts, a tap
// starts the run, a drag steers as far as the same touches do in the desktop build, progress and
// purchases survive a reload, damaged stored records are recovered, and the HUD and the menu stay
// on the screen. Run by scripts/test.sh (node --test); needs scripts/web.sh's site and the desktop
// build's binary.
//
//   BURROWDASH_SITE=build-web/site BURROWDASH_BINARY=build/burrowdash node --test tests/web/
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const { s, site, binary, shots, chromiumPath, phones, phone, tab, open, q, until, frames, stored, cssPoint,
  tap, runnerX, checkOnScreen } = require('./support.cjs');

// --- tests ---------------------------------------------------------------------------------------

test('a tap starts the run, a drag steers as on the desktop, the finish stores level 2', async () => {
  const p = phones[0];
  const { context, page } = await phone(p);
  try {
    await open(page);
    assert.equal(await q(page, 'screensize'), `${p.width * p.dpr} ${p.height * p.dpr}`, 'canvas at the device pixel ratio');
    assert.equal(await q(page, 'state RunFlow'), 'Ready');
    assert.equal(await q(page, 'text StartLevelText'), '1');

    // Frames of exactly 1/60 s while steering, as in the desktop's scripted run, so that the
    // distance depends on the touches alone.
    await q(page, 'clock virtual');
    await tap(page, 'TapZone', p.dpr);
    await until(page, 'state RunFlow', 'Running', 10000);

    const start = await cssPoint(page, 'TapZone', p.dpr);
    const [x0, y0] = [Math.round(start.x) - 40, Math.round(start.y)];
    const moves = [12, 12, 12, 12, 12];  // CSS pixels, one move per frame
    const cdp = await context.newCDPSession(page);
    const touch = (type, x) => cdp.send('Input.dispatchTouchEvent',
      { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y: y0, id: 1 }] });
    await touch('touchStart', x0);
    await frames(page, 2);
    const before = runnerX(await q(page, 'position Runner'));
    let x = x0;
    for (const dx of moves) {
      x += dx;
      await touch('touchMove', x);
      await frames(page, 2);
    }
    await touch('touchEnd', x);
    await frames(page, 2);
    const moved = runnerX(await q(page, 'position Runner')) - before;

    // The same touches in device pixels, through the desktop build's driver.
    const px = (v) => v * p.dpr;
    let script = `tap TapZone\nframes 3\ntouch began ${px(x0)} ${px(y0)}\nframes 2\nposition Runner\n`;
    let dx = x0;
    for (const m of moves) {
      dx += m;
      script += `touch moved ${px(dx)} ${px(y0)}\nframes 2\n`;
    }
    script += `touch ended ${px(dx)} ${px(y0)}\nframes 2\nposition Runner\n`;
    const desk = spawnSync(binary, ['--headless', '--data-dir', fs.mkdtempSync('/tmp/bd-web-'),
      '--screen', `${p.width * p.dpr}x${p.height * p.dpr}`, '--script', '-'], { input: script, encoding: 'utf8' });
    assert.equal(desk.status, 0, desk.stderr);
    const [d0, d1] = desk.stdout.trim().split('\n').map(runnerX);
    assert.ok(Math.abs(d1 - d0) > 0.5, `the desktop run steered only ${d1 - d0}`);
    assert.ok(Math.abs(moved - (d1 - d0)) < 1e-3, `the page steered ${moved}, the desktop ${d1 - d0}`);

    await page.screenshot({ path: path.join(shots, `running-${p.name}.png`) });
    await checkOnScreen(page, p, 'the run');

    // A level played to the end screen, straight ahead as the desktop's scripted finish does: a
    // stack fed at the start carries the runner through the obstacles (seed 5; one frame of 1/60 s
    // per animation frame, so that the run does not hang on this machine's frame rate). The next
    // level is stored and kept.
    await open(page, `${s.baseUrl}?seed=5`);
    await q(page, 'clock virtual');
    await tap(page, 'TapZone', p.dpr);
    await until(page, 'state RunFlow', 'Running', 10000);
    for (let i = 0; i < 10; i++) {
      assert.equal(await q(page, 'event StackFeeder feed'), '');
      await frames(page, 1);
    }
    await until(page, 'active Canvas/EndScreen', 'true', 240000);
    await q(page, 'clock real');
    // The flow commits the level with the diamonds earned, once the kick has flown.
    await page.waitForFunction(() => (JSON.parse(window.burrowdash.query('prefs')).Diamsus || 0) > 0,
      null, { timeout: 30000, polling: 200 });
    await page.screenshot({ path: path.join(shots, `end-${p.name}.png`) });
    await stored(page);
    const prefs = JSON.parse(await q(page, 'prefs'));
    await page.reload();
    await page.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
    assert.equal(await q(page, 'text StartLevelText'), '2', 'the level after a reload');
    assert.deepEqual(JSON.parse(await q(page, 'prefs')), prefs, 'the diamonds earned after a reload');
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('a purchase survives a reload', async () => {
  const p = phones[1];
  const { context, page } = await phone(p);
  try {
    await open(page);
    // Enough diamonds for the kick upgrade, then the purchase: by its button where the menu has
    // one, else by the operation the button calls.
    await q(page, 'call DiamsText ScoreDiamsouInc 1000');
    await q(page, 'call DiamsText SaveDiams');
    const before = JSON.parse(await q(page, 'prefs'));
    const hasButton = () => q(page, 'ui').then((t) => JSON.parse(t).some((e) => e.kind === 'button' && e.name === 'KickButton'));
    const end = Date.now() + 5000;
    while (!(await hasButton()) && Date.now() < end) await page.waitForTimeout(100);
    if (await hasButton()) {
      await tap(page, 'KickButton', p.dpr);
      await page.waitForFunction((k) => JSON.parse(window.burrowdash.query('prefs')).Kicklvl === k,
        (before.Kicklvl || 1) + 1, { timeout: 10000, polling: 100 });
    } else {
      console.log('no KickButton on the menu: buying through the operation it calls');
      await q(page, 'call GameStatus SaveKicklvl');
    }
    const bought = JSON.parse(await q(page, 'prefs'));
    assert.equal(bought.Kicklvl, (before.Kicklvl || 1) + 1, JSON.stringify(bought));
    assert.ok(bought.Diamsus < before.Diamsus, 'the upgrade was paid for');
    await stored(page);
    await page.reload();
    await page.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
    assert.deepEqual(JSON.parse(await q(page, 'prefs')), bought);
    // A reload straight after a commit keeps the store whole: the state before it or after it.
    await q(page, 'call DiamsText ScoreDiamsouInc 7');
    await q(page, 'call DiamsText SaveDiams');
    const next = JSON.parse(await q(page, 'prefs'));
    await page.reload();
    await page.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
    const kept = JSON.parse(await q(page, 'prefs'));
    assert.ok([JSON.stringify(bought), JSON.stringify(next)].includes(JSON.stringify(kept)), JSON.stringify(kept));
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('damaged stored records are recovered as on the desktop', async () => {
  const p = phones[0];
  const { context, page } = await phone(p);
  try {
    await open(page);
    await q(page, 'call Level saveLevelPlusUn');  // level 2 stored
    await q(page, 'call DiamsText ScoreDiamsouInc 70');
    await q(page, 'call DiamsText SaveDiams');
    await stored(page);
    // Garbage in place of the save file and the preference store; a record of the wrong shape in
    // place of the analytics outbox.
    await page.evaluate(() => new Promise((ok, fail) => {
      const req = indexedDB.open('/data');
      req.onerror = () => fail(req.error);
      req.onsuccess = () => {
        const tx = req.result.transaction(['FILE_DATA'], 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        const junk = (n) => ({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(n).fill(0x5a) });
        files.put(junk(37), '/data/Burrowdash.dat');
        files.put(junk(4096), '/data/prefs.db');
        files.delete('/data/prefs.db-wal');
        files.put({ timestamp: new Date(), contents: 'not a file' }, '/data/analytics.db');
        tx.oncomplete = () => { req.result.close(); ok(); };
        tx.onerror = () => fail(tx.error);
      };
    }));
    await page.reload();
    await page.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
    assert.equal(await q(page, 'text StartLevelText'), '1', 'a damaged save starts at level 1');
    const prefs = JSON.parse(await q(page, 'prefs'));
    assert.ok(!prefs.Diamsus, `a damaged store starts clean: ${JSON.stringify(prefs)}`);
    // Moved aside and restored from the copy taken at the last level end (before the diamonds).
    assert.ok(page.lines.some((l) => l.includes('prefs.db') && l.includes('is damaged') && l.includes('moved to')), page.lines.join('\n'));
    assert.ok(page.lines.some((l) => l.includes('"/data/analytics.db" is not a file')), page.lines.join('\n'));
    assert.deepEqual(page.problems, []);
    // It plays on and keeps what it stores next.
    await tap(page, 'TapZone', p.dpr);
    await until(page, 'state RunFlow', 'Running', 10000);
  } finally {
    await context.close();
  }
});

test('a second tab takes over the storing; the first keeps nothing of its own and plays on from the second\'s', async () => {
  const p = phones[0];
  const { context, page: first } = await phone(p);
  try {
    await open(first);
    await q(first, 'call Level saveLevelPlusUn');  // level 2 stored by the first tab
    await stored(first);
    assert.equal(await first.evaluate(() => window.burrowdash.writer()), true);

    // The player opens the game again in a new tab and buys there: that tab stores.
    const second = await tab(context);
    await open(second);
    await first.waitForFunction(() => !window.burrowdash.writer(), null, { timeout: 10000 });
    assert.equal(await second.evaluate(() => window.burrowdash.writer()), true);
    assert.equal(await q(second, 'text StartLevelText'), '2', 'the second tab starts from what the first stored');
    await q(second, 'call DiamsText ScoreDiamsouInc 1000');
    await q(second, 'call DiamsText SaveDiams');
    await q(second, 'call Level saveLevelPlusUn');  // level 3
    await stored(second);
    const bought = JSON.parse(await q(second, 'prefs'));
    assert.equal(bought.Diamsus, 1000, JSON.stringify(bought));

    // The old tab writes too (a switch, diamonds, a level end): none of it is stored.
    const syncs = await first.evaluate(() => window.burrowdash.syncs);
    await q(first, 'call DiamsText ScoreDiamsouInc 5');
    await q(first, 'call DiamsText SaveDiams');
    await q(first, 'call Level saveLevelPlusUn');
    await frames(first, 10);
    await stored(first);
    assert.equal(await first.evaluate(() => window.burrowdash.syncs), syncs, 'the old tab uploaded its copy');
    assert.ok(first.lines.some((l) => l.includes('this tab no longer stores the progress')), first.lines.join('\n'));
    assert.match(await first.textContent('#elsewhere'), /open in another tab/);
    await first.screenshot({ path: path.join(shots, `second-tab-notice-${p.name}.png`) });

    // What is stored is the second tab's.
    await second.reload();
    await second.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
    assert.deepEqual(JSON.parse(await q(second, 'prefs')), bought, 'the purchase made in the second tab');
    assert.equal(await q(second, 'text StartLevelText'), '3');

    // Played again, the old tab first loads what the other stored, then stores from there.
    await Promise.all([first.waitForNavigation(), first.evaluate(() => window.burrowdash.playHere())]);
    await first.waitForFunction(() => window.burrowdash && window.burrowdash.firstFrameMs !== null, null, { timeout: 60000 });
    assert.equal(await first.evaluate(() => window.burrowdash.writer()), true);
    await second.waitForFunction(() => !window.burrowdash.writer(), null, { timeout: 10000 });
    assert.deepEqual(JSON.parse(await q(first, 'prefs')), bought);
    assert.equal(await q(first, 'text StartLevelText'), '3');
    assert.equal(await first.evaluate(() => document.getElementById('elsewhere')), null);
    assert.deepEqual(first.problems, []);
    assert.deepEqual(second.problems, []);
  } finally {
    await context.close();
  }
});

test('the HUD and the menu lie inside phone viewports', async () => {
  for (const p of phones) {
    const { context, page } = await phone(p);
    try {
      await open(page);
      await frames(page, 5);
      await page.screenshot({ path: path.join(shots, `menu-${p.name}.png`) });
      const ui = await checkOnScreen(page, p, 'the menu');
      assert.ok(ui.some((e) => e.name === 'StartLevelText'), 'the level label is drawn');
      // No scrolling or zooming: the page is exactly the viewport.
      const extent = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]);
      assert.deepEqual(extent, [p.width, p.height]);
      // Turned sideways, the canvas follows the window and the UI stays on it.
      const side = { ...p, width: p.height, height: p.width, name: `${p.height}x${p.width}` };
      await page.setViewportSize({ width: side.width, height: side.height });
      await page.waitForFunction((want) => window.burrowdash.query('screensize') === want,
        `${Math.round(side.width * p.dpr)} ${Math.round(side.height * p.dpr)}`, { timeout: 10000 });
      // Turned, a phone shows the hint over the held game; played sideways all the same, the
      // menu lies on the wide screen.
      await page.waitForFunction(() => !document.getElementById('turn').hidden, null, { timeout: 5000 });
      await page.click('#turn-anyway');
      await q(page, 'resume');
      await frames(page, 3);
      await page.screenshot({ path: path.join(shots, `menu-${side.name}.png`) });
      await checkOnScreen(page, side, 'the turned menu');
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  }
});

test('without WebGL 2 the page says so instead of starting', async () => {
  const plain = await chromium.launch({ executablePath: chromiumPath, args: ['--disable-webgl'] });
  try {
    const page = await (await plain.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true })).newPage();
    await page.goto(s.baseUrl);
    await page.waitForFunction(() => document.getElementById('status').className === 'error', null, { timeout: 20000 });
    assert.match(await page.textContent('#status-text'), /needs WebGL 2/);
    assert.equal(await page.evaluate(() => typeof window.Module), 'undefined', 'the program is not loaded');
  } finally {
    await plain.close();
  }
});
