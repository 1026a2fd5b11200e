// Runs inside the module before the game starts (linked with --pre-js, after pre.js).
//
// Delivers the progression events the game keeps in its outbox (analytics.db in the page's
// storage) to the analytics server, between the browser's frames. The endpoint is the page's
// setting: analytics.json beside the page (the page's server writes it, web/serve.cjs), which names
// the same-origin ingest route the batches go to; no such file, nothing is sent. A batch of at most
// 100 of the oldest events goes as one `INSERT INTO events FORMAT JSONEachRow` with
// fetch(keepalive), gzip-compressed where the browser can, and leaves the outbox only after a 2xx.
// Anything else backs off: 1 s doubling to 300 s, each wait drawn between half and all of that, so
// that pages that failed together do not come back together; each kind of failure is one console
// line per visit. When the page is hidden (the player switched away; a phone may close the tab
// without a word) what waits goes once more as beacons. A beacon has no answer, so its events stay
// in the outbox and are posted again later with the same ids, which the table counts once.
// The player's SHARE USAGE DATA off cuts a post in flight and sends nothing.
//
// The page has one thread, which the game's frames share: a batch is read from the outbox in the
// browser's idle time between frames, and while a backlog drains the sender spends at most about
// 1 % of that thread (after a batch that took t ms to read, the next waits 100 t).
(function () {
  'use strict';
  var page = (typeof window !== 'undefined' && window.burrowdash) || {};
  var kConfigUrl = 'analytics.json';
  var kQuery = 'INSERT INTO events FORMAT JSONEachRow';
  var kMaxBatch = 100;
  var kBackoffBaseMs = 1000;
  var kBackoffCapMs = 300000;
  var kTimeoutMs = 20000;
  // The browser lets beacons and keepalive posts in flight carry 64 KiB between them.
  var kBeaconBytes = 60000;
  var kBeaconEvents = 300;
  // The most one post or beacon carries on the wire (rows are ASCII: a character is a byte).
  var kWireBytes = 16000;
  var kShareOfThread = 0.01;

  var endpoint = null;      // the insert's URL, once the page's setting names the route
  var config = 'unknown';   // 'asking', 'none' (nothing is sent) or 'ready'
  var sharing = false;      // the player's choice, as the game last told it
  var started = false;
  var inFlight = null;      // the post's AbortController
  var timer = null;         // the next try ({id}): soon after a delivery, or at the end of a backoff
  var failures = 0;         // in a row
  var batchSize = kMaxBatch;
  var told = {};
  var stats = { posts: 0, delivered: 0, failures: 0, beacons: 0, beaconed: 0, bytes: 0, beaconBytes: 0, mainMs: 0 };
  // The last post's batch as it went, compressed: a beacon of the same batch sends these bytes.
  var packed = null;
  var lastReadMs = 0;       // the main thread's time the last batch took to read and remove

  function call(name, types, args) {
    return Module['ccall'](name, types[0], types.slice(1), args);
  }
  // The oldest waiting events as batches of `per` rows, at most `most` events.
  function outbox(most, per) {
    var got = JSON.parse(call('bd_web_outbox_batches', ['string', 'number', 'number'], [most, per]));
    if (got.error) throw new Error(got.error);
    return got;
  }
  function take(most, per) { return outbox(most, per).batches; }
  // `f()`, its main-thread time counted.
  function timed(f) {
    var t0 = performance.now();
    try {
      return f();
    } finally {
      var ms = performance.now() - t0;
      stats.mainMs += ms;
      lastReadMs += ms;
    }
  }
  // In the browser's idle time between frames where it has some soon (a busy phone may have none:
  // then as a task between two frames after a tenth of a second).
  var idle = typeof requestIdleCallback === 'function'
    ? function (f) { requestIdleCallback(f, { timeout: 100 }); } : function (f) { f(); };
  function store() { if (page.storeNow) page.storeNow(); }
  function tellOnce(kind, line) {
    if (told[kind]) return;
    told[kind] = true;
    console.warn('burrowdash: analytics: ' + line + ' (told once)');
  }
  function shown(url) { return String(url).replace(/[?#].*$/, ''); }

  function schedule(ms) {
    if (timer !== null) return;
    var mine = timer = {};
    mine.id = setTimeout(function () {
      idle(function () {
        if (timer !== mine) return;  // replaced meanwhile
        timer = null;
        pump();
      });
    }, ms);
  }
  // A stored event or a show of the page: post now, unless a backoff is running (that is what it
  // is for) or a post is in flight (its answer takes the next one).
  function wake() {
    if (config === 'ready' && sharing && !inFlight) schedule(0);
  }

  function failed(kind, detail, count) {
    failures++;
    stats.failures++;
    tellOnce(kind, count > 0
      ? 'cannot deliver ' + count + ' events to ' + shown(endpoint) + ': ' + detail +
        '; they stay in the outbox and are sent again later'
      : detail);
    var full = Math.min(kBackoffCapMs, kBackoffBaseMs * Math.pow(2, failures - 1));
    if (timer !== null) { clearTimeout(timer.id); timer = null; }
    schedule(full / 2 + Math.random() * full / 2);
  }

  function askConfig() {
    config = 'asking';
    fetch(kConfigUrl, { cache: 'no-store', credentials: 'same-origin' }).then(function (res) {
      if (res.status === 404) {
        config = 'none';
        console.debug('burrowdash: analytics: no ' + kConfigUrl + ' beside the page; no events are sent');
        return;
      }
      if (!res.ok) throw new Error('the server answered ' + res.status);
      return res.json().then(function (j) {
        var url = j && typeof j.url === 'string' ? new URL(j.url, location.href) : null;
        var batch = j && j.maxBatch !== undefined ? j.maxBatch : kMaxBatch;
        if (!url || !/^https?:$/.test(url.protocol) || !(batch >= 1 && batch <= kMaxBatch && batch % 1 === 0)) {
          config = 'none';
          tellOnce('config', kConfigUrl + ' is not {"url": "...", "maxBatch": 1 to 100}; no events are sent');
          return;
        }
        url.searchParams.set('query', kQuery);
        endpoint = url.href;
        batchSize = batch;
        config = 'ready';
        failures = 0;
        wake();
      }, function () {
        config = 'none';
        tellOnce('config', kConfigUrl + ' is not JSON; no events are sent');
      });
    }).catch(function (e) {
      // Offline, most likely: asked again after a backoff, as a post would be.
      config = 'unknown';
      failures++;
      tellOnce('config-net', 'cannot read ' + kConfigUrl + ' (' + (e && e.message || e) + '); asking again later');
      var full = Math.min(kBackoffCapMs, kBackoffBaseMs * Math.pow(2, failures - 1));
      setTimeout(function () { if (config === 'unknown') askConfig(); }, full / 2 + Math.random() * full / 2);
    });
  }

  // The rows gzip-compressed where the browser can (a batch of 100 is about a quarter as large).
  function encode(rows) {
    if (typeof CompressionStream !== 'function') return Promise.resolve({ body: rows, gzip: false });
    var zipped = new Blob([rows]).stream().pipeThrough(new CompressionStream('gzip'));
    return new Response(zipped).arrayBuffer().then(function (bytes) {
      return { body: bytes, gzip: true };
    }, function () { return { body: rows, gzip: false }; });
  }

  function pump() {
    if (config !== 'ready' || !sharing || inFlight) return;
    var batch;
    lastReadMs = 0;
    try {
      batch = timed(function () { return take(batchSize, batchSize)[0]; });
    } catch (e) {
      failed('outbox', 'the outbox cannot be read (' + (e && e.message || e) + '); nothing is sent until it can', 0);
      return;
    }
    if (!batch) return;  // nothing waits: the next stored event wakes the sender
    var controller = new AbortController();
    inFlight = controller;
    var late = null;
    encode(batch.rows).then(function (enc) {
      if (controller.signal.aborted) throw controller.signal.reason;
      var headers = { 'Content-Type': 'application/x-ndjson' };
      if (enc.gzip) headers['Content-Encoding'] = 'gzip';
      stats.posts++;
      stats.bytes += enc.gzip ? enc.body.byteLength : new Blob([enc.body]).size;
      packed = enc.gzip ? { through: batch.through, count: batch.count, body: enc.body } : null;
      late = setTimeout(function () { controller.abort('timeout'); }, kTimeoutMs);
      return fetch(endpoint, { method: 'POST', body: enc.body, headers: headers, keepalive: true,
        credentials: 'same-origin', cache: 'no-store', signal: controller.signal });
    }).then(function (res) {
      return res.text().then(function (text) { return { status: res.status, text: text }; },
        function () { return { status: res.status, text: '' }; });
    }).then(function (answer) {
      clearTimeout(late);
      inFlight = null;
      // Cut because the player turned sharing off; if it is on again since, the sender goes on.
      if (controller.signal.aborted) { wake(); return; }
      if (answer.status < 200 || answer.status > 299) {
        var detail = 'the server answered ' + answer.status;
        var says = answer.text.replace(/\s+/g, ' ').trim().slice(0, 120);
        if (says) detail += ' (' + says + ')';
        if (answer.status === 413 && batchSize > 1) {
          // Larger than the server (or a proxy before it) takes: smaller batches from now on.
          batchSize = Math.max(1, Math.floor(batchSize / 2));
          detail += ', sending smaller batches';
        }
        failed('status ' + answer.status, detail, batch.count);
        return;
      }
      var left = timed(function () { return call('bd_web_outbox_remove', ['number', 'number'], [batch.through]); });
      store();
      if (left < 0) {
        // Delivered but still here: posted again, and the table counts it once.
        failed('remove', 'delivered, but not removed from the outbox', batch.count);
        return;
      }
      stats.delivered += batch.count;
      failures = 0;
      if (left > 0 && sharing) schedule(lastReadMs / kShareOfThread);
    }, function (e) {
      clearTimeout(late);
      inFlight = null;
      if (controller.signal.reason === 'timeout') {
        failed('timeout', 'no answer within ' + kTimeoutMs / 1000 + ' s', batch.count);
      } else if (!controller.signal.aborted) {
        failed('network', 'no answer from the server (' + (e && e.message || e) + ')', batch.count);
      } else {
        wake();  // cut because the player turned sharing off, as above
      }
    });
  }

  // The page is going out of sight: what waits goes as beacons, which the browser delivers even
  // if the tab is closed now. The events stay in the outbox (a beacon has no answer). A beacon
  // goes at once, with no time for the browser's compressor, which only answers later: the oldest
  // batch goes compressed when the last post (refused, most likely) carried the same one, the rest
  // as plain lines. A beacon cannot name its encoding; the ingest route knows gzip by its first
  // bytes, which a line of JSON never starts with.
  function beacon() {
    if (config !== 'ready' || !sharing || typeof navigator === 'undefined' || !navigator.sendBeacon) return;
    var batches;
    try {
      batches = timed(function () { return take(kBeaconEvents, batchSize); });
    } catch (e) {
      return;
    }
    var bodies = [];
    for (var i = 0; i < batches.length; i++) {
      var same = packed && packed.through === batches[i].through && packed.count === batches[i].count;
      if (same) bodies.push({ body: packed.body, count: batches[i].count });
      else bodies = bodies.concat(plainPieces(batches[i].rows));
    }
    var bytes = 0;
    for (var j = 0; j < bodies.length; j++) {
      var blob = new Blob([bodies[j].body], { type: 'text/plain;charset=UTF-8' });
      if (bytes + blob.size > kBeaconBytes) break;
      if (!navigator.sendBeacon(endpoint, blob)) break;
      bytes += blob.size;
      stats.beacons++;
      stats.beaconed += bodies[j].count;
      stats.beaconBytes += blob.size;
    }
  }

  // A plain batch cut into pieces of whole lines, each within a post's size on the wire (a full
  // batch of plain lines is about 21 KB). The events stay in the outbox either way.
  function plainPieces(rows) {
    var pieces = [], piece = '', count = 0;
    var lines = rows.split('\n');
    for (var i = 0; i < lines.length; i++) {
      if (!lines[i]) continue;
      var line = lines[i] + '\n';
      if (piece && piece.length + line.length > kWireBytes) {
        pieces.push({ body: piece, count: count });
        piece = '';
        count = 0;
      }
      piece += line;
      count++;
    }
    if (piece) pieces.push({ body: piece, count: count });
    return pieces;
  }

  // From the game (src/app/web/WebAnalytics.cpp): at the start, after each stored event, and when
  // the player changes SHARE USAGE DATA. Inside a frame: the post waits for a timer of its own.
  Module['analyticsChanged'] = function (on) {
    sharing = !!on;
    if (!sharing && inFlight) inFlight.abort('not sharing');
    if (!started) {
      started = true;
      askConfig();
      return;
    }
    wake();
  };

  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') beacon(); else wake();
    });
  }

  // For the page's tests: the sender's state and counts, and the events waiting in the outbox.
  page.analytics = {
    state: function () {
      return { config: config, endpoint: endpoint, sharing: sharing, inFlight: !!inFlight, failures: failures,
        batch: batchSize, waiting: timer !== null };
    },
    stats: function () { return JSON.parse(JSON.stringify(stats)); },
    waiting: function () { return outbox(0, 1).waiting; },
    queued: function () {
      var rows = [];
      take(1000, 100).forEach(function (b) {
        b.rows.split('\n').forEach(function (l) { if (l) rows.push(JSON.parse(l)); });
      });
      return rows;
    }
  };
})();
