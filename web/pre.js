// Runs inside the module before the game starts (linked with --pre-js).
//
// Storage: the data directory /data lives in the browser's IndexedDB (emscripten's IDBFS). It is
// loaded before main runs, and every frame (or hook call) that changed a file under it is followed
// by one sync to IndexedDB, started before the browser runs anything else. A sync is one IndexedDB
// transaction over the files that changed, so a reload or a closed tab keeps either the state
// before that frame or the state after it, never a mix; what a frame committed is durable once its
// sync completes, a few milliseconds later.
//
// One writer: every tab of the page holds the whole data folder in memory, so a second tab that
// stored its copy would put back its old progress over the first one's. Only one tab stores: the
// one opened (or come back to) last, the tab the player is using. It takes the writer's place
// from any other (the Web Locks API's steal; a BroadcastChannel message where the page has no
// locks) before it loads the stored files. A tab that lost the place stores nothing more, says so
// on the screen, and on a tap (or when it is shown again) reloads: it loads the stored files, the
// other tab's progress included, before it writes anything.
var bdPage = (typeof window !== 'undefined' && window.burrowdash) || {};
Module['canvas'] = Module['canvas'] || document.getElementById('canvas');
// The program's lines are for developers: console.debug (hidden by default) unless the address
// has ?debug, when they are warnings again.
var bdDebug = typeof location !== 'undefined' && /[?&]debug\b/.test(location.search);
Module['print'] = function (text) { (bdDebug ? console.log : console.debug)(text); };
Module['printErr'] = function (text) { (bdDebug ? console.warn : console.debug)(text); };

// Sound: a phone's browser lets a page's audio start only from a user gesture, and a touchstart
// is not one (its touchend is). The game's audio is resumed on every touchend, pointerup, click
// and keydown until it runs; whether it runs and how loud it has been are in
// window.burrowdash.audio() for the page's tests.
(function () {
  var heard = { peak: 0, loudBlocks: 0 };
  var gestures = ['touchend', 'pointerup', 'click', 'keydown'];
  function context() { return Module['SDL2'] && Module['SDL2'].audioContext; }
  // The mixer's output, measured as the browser takes it: the loudest sample so far.
  function listen() {
    var out = Module['SDL2'] && Module['SDL2'].audio && Module['SDL2'].audio.scriptProcessorNode;
    if (!out || out.bdHeard || typeof out.onaudioprocess !== 'function') return;
    var fill = out.onaudioprocess;
    out.bdHeard = true;
    out.onaudioprocess = function (e) {
      fill.call(this, e);
      var data = e.outputBuffer.getChannelData(0), peak = 0;
      for (var i = 0; i < data.length; i += 4) { var v = data[i] < 0 ? -data[i] : data[i]; if (v > peak) peak = v; }
      if (peak > 0.001) heard.loudBlocks++;
      if (peak > heard.peak) heard.peak = peak;
    };
  }
  function resume() {
    var ctx = context();
    listen();
    if (!ctx || ctx.state === 'running') return;
    var tried = ctx.resume();
    if (tried && tried.then) tried.then(listen, function () {});
  }
  // Listening while the audio does not run: at the start, and again if the phone suspends it
  // (a call, another app's sound).
  function follow() {
    var ctx = context();
    var running = ctx && ctx.state === 'running';
    if (ctx) console.debug('burrowdash: sound ' + ctx.state);
    if (running) listen();
    gestures.forEach(function (type) {
      if (running) document.removeEventListener(type, resume, true);
      else document.addEventListener(type, resume, true);
    });
  }
  follow();
  var watch = setInterval(function () {
    var ctx = context();
    if (!ctx) return;
    clearInterval(watch);
    ctx.addEventListener('statechange', follow);
    follow();
  }, 250);
  bdPage.audio = function () {
    var ctx = context();
    return { state: ctx ? ctx.state : 'none', peak: heard.peak, loudBlocks: heard.loudBlocks };
  };
})();

(function () {
  var dataDir = '/data';
  var dirty = false;
  var inFlight = false;
  var writer = false;    // this tab stores the data folder
  var displaced = false; // another tab took the writer's place from this one
  var writerName = 'burrowdash-data-writer';
  var tabId = String(Date.now()) + '-' + String(Math.random()).slice(2);
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(writerName) : null;
  bdPage.syncs = 0;
  bdPage.storageErrors = [];  // the latest few refusals
  bdPage.storageFailures = 0; // refusals in a row
  bdPage.writer = function () { return writer; };

  // A notice over the game, along its top edge.
  function showNotice(id, message, onTap) {
    if (document.getElementById(id)) return;
    var note = document.createElement('div');
    note.id = id;
    note.className = 'notice';
    note.setAttribute('role', 'alert');
    note.textContent = message;
    if (onTap) {
      note.addEventListener('click', onTap);
      note.addEventListener('touchend', function (e) { e.preventDefault(); onTap(); });
    }
    document.body.appendChild(note);
  }
  function hideNotice(id) {
    var note = document.getElementById(id);
    if (note) note.parentNode.removeChild(note);
  }
  // The notice of a tab that no longer stores, over the game; a tap plays here instead.
  function showDisplaced() {
    hideNotice('unsaved');
    showNotice('elsewhere', 'Burrowdash is open in another tab, so progress made here is not saved. Tap to play here.', playHere);
  }
  // Playing here again starts over from what is stored, the other tab's progress included.
  function playHere() { location.reload(); }
  bdPage.playHere = playHere;

  function stepDown(why) {
    if (!writer) return;
    writer = false;
    displaced = true;
    dirty = false;
    console.warn('burrowdash: ' + why + '; this tab no longer stores the progress');
    showDisplaced();
  }

  // Takes the writer's place, then calls `done` (once).
  function claimWriter(done) {
    var called = false;
    function granted() {
      writer = true;
      if (channel) channel.postMessage({ writer: tabId });
      if (!called) { called = true; done(); }
    }
    if (channel) {
      channel.onmessage = function (e) {
        if (e.data && e.data.writer && e.data.writer !== tabId) stepDown('the game was opened in another tab');
      };
    }
    if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
      navigator.locks.request(writerName, { steal: true }, function () {
        granted();
        return new Promise(function () {});  // held for as long as the tab lives
      }).catch(function () {
        // Stolen by a newer tab; or the page may not use locks at all (then the channel alone).
        if (called) stepDown('the game was opened in another tab'); else granted();
      });
    } else {
      granted();  // no locks here: the channel's message alone tells the other tabs
    }
  }

  function touches(path) {
    return typeof path === 'string' && path.indexOf(dataDir + '/') === 0;
  }
  function watchWrites() {
    var write = FS.write, rename = FS.rename, unlink = FS.unlink, truncate = FS.truncate,
        ftruncate = FS.ftruncate;
    FS.write = function (stream) {
      if (stream && touches(stream.path)) dirty = true;
      return write.apply(this, arguments);
    };
    FS.rename = function (from, to) {
      if (touches(from) || touches(to)) dirty = true;
      return rename.apply(this, arguments);
    };
    FS.unlink = function (path) {
      if (touches(path)) dirty = true;
      return unlink.apply(this, arguments);
    };
    FS.truncate = function (path) {
      if (touches(path)) dirty = true;
      return truncate.apply(this, arguments);
    };
    FS.ftruncate = function () { dirty = true; return ftruncate.apply(this, arguments); };
  }

  // A browser may refuse to store (private mode, a full disk, storage turned off): the files stay
  // in memory and are stored again after a wait that doubles from a quarter of a second to half a
  // minute, so that a refusing browser is asked a few times a minute, not every frame. The player
  // is told once; the notice goes when a store succeeds again.
  var failures = 0;
  var retry = null;
  var kMaxErrorsKept = 20;
  function refused(err) {
    var why = String(err && err.message || err);
    failures++;
    bdPage.storageFailures = failures;
    if (bdPage.storageErrors.length >= kMaxErrorsKept) bdPage.storageErrors.shift();
    bdPage.storageErrors.push(why);
    if (failures === 1) {
      console.warn('burrowdash: the browser refused to store the progress (' + why + '); trying again now and then');
      showNotice('unsaved', 'This browser is not letting Burrowdash save right now. Play on: your progress ' +
          'is saved as soon as it allows. (Tap to hide)', function () { hideNotice('unsaved'); bdPage.storeNow(); });
    }
    var wait = Math.min(30000, 250 * Math.pow(2, failures - 1));
    retry = setTimeout(function () { retry = null; persist(); }, wait);
  }
  function stored() {
    if (failures) console.warn('burrowdash: the progress is stored again');
    failures = 0;
    hideNotice('unsaved');
    bdPage.syncs++;
  }

  function persist() {
    if (!writer) { dirty = false; return; }  // never the copy of a tab that is not the writer
    if (inFlight || !dirty || retry !== null) return;
    inFlight = true;
    dirty = false;
    FS.syncfs(false, function (err) {
      inFlight = false;
      if (err) {
        dirty = true;  // kept for the next try; the files themselves are still in memory
        refused(err);
        return;
      }
      stored();
      if (dirty) setTimeout(persist, 0);
    });
  }
  bdPage.storeNow = function () {  // after the player's tap on the notice: try at once
    if (retry !== null) { clearTimeout(retry); retry = null; }
    persist();
  };

  // Drops the stored records that are not a file or a directory as the file system writes them
  // (another program's, or damaged), each with a line naming it, so that loading the rest cannot
  // stop half way. A file whose bytes are damaged is left to the game, which treats it as it
  // treats a damaged file on the desktop.
  function dropForeignRecords(done) {
    var req;
    try {
      req = indexedDB.open(dataDir);
    } catch (e) {
      return done();
    }
    req.onerror = function () { done(); };
    req.onupgradeneeded = function (e) { e.target.transaction.abort(); };  // nothing stored yet
    req.onsuccess = function () {
      var db = req.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return done(); }
      var tx = db.transaction(['FILE_DATA'], 'readwrite');
      tx.objectStore('FILE_DATA').openCursor().onsuccess = function (e) {
        var cursor = e.target.result;
        if (!cursor) return;
        var v = cursor.value;
        var ok = v && v.timestamp instanceof Date && typeof v.mode === 'number' &&
            (FS.isDir(v.mode) || (FS.isFile(v.mode) && ArrayBuffer.isView(v.contents)));
        if (!ok) {
          console.warn('burrowdash: the stored record "' + cursor.key + '" is not a file; it is dropped');
          bdPage.storageErrors.push('dropped ' + cursor.key);
          cursor.delete();
        }
        cursor.continue();
      };
      tx.oncomplete = tx.onerror = tx.onabort = function () { db.close(); done(); };
    };
  }

  // A store the browser refuses as it commits (a full disk: the transaction aborts) would leave
  // the file system's sync waiting for ever, and nothing would be stored again: the sync's
  // transaction ends it either way, stored or refused.
  function endSyncsWithTheirTransaction() {
    var reconcile = IDBFS.reconcile;
    IDBFS.reconcile = function (src, dst, callback) {
      var db = src.type === 'remote' ? src.db : dst.db;
      var settled = false;
      function once(err) { if (!settled) { settled = true; callback(err); } }
      var open = db.transaction;
      db.transaction = function () {
        var t = open.apply(db, arguments);
        t.addEventListener('abort', function () { once(t.error || new Error('the browser refused the store')); });
        return t;
      };
      try {
        return reconcile.call(this, src, dst, once);
      } finally {
        delete db.transaction;
      }
    };
  }

  Module['preRun'] = (Module['preRun'] || []).concat([function () {
    endSyncsWithTheirTransaction();
    FS.mkdir(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('burrowdash-data');
    claimWriter(function () { dropForeignRecords(function () { FS.syncfs(true, function (err) {
      if (err) {
        // A record the page cannot read is skipped (it is dropped at the next sync); the game
        // then finds that file missing and starts it afresh, as it does with a damaged file.
        bdPage.storageErrors.push(String(err && err.message || err));
        console.warn('burrowdash: some stored progress could not be read (' + (err && err.message || err) + '); it starts afresh');
      }
      watchWrites();
      dirty = true;  // writes the first state back, dropping records that could not be read
      removeRunDependency('burrowdash-data');
    }); }); });
  }]);

  Module['afterFrame'] = function (frame) {
    persist();
    if (frame === 1 && bdPage.onFirstFrame) bdPage.onFirstFrame();
  };
  bdPage.wasmBytes = function () { return wasmMemory.buffer.byteLength; };
  bdPage.pendingWrites = function () { return dirty || inFlight; };
  bdPage.query = function (line) {
    var out = Module.ccall('bd_web_query', 'string', ['string'], [line]);
    persist();  // a command may have written, as a frame may
    return out;
  };
  // A phone may close a hidden tab without a word: what is pending goes now.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') bdPage.storeNow();  // a wait for a refusing store too
    // Back to a tab that another one displaced: the player means to play here.
    if (document.visibilityState === 'visible' && displaced) playHere();
  });
})();
