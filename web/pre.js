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
Module['print'] = function (text) { console.log(text); };
Module['printErr'] = function (text) { console.warn(text); };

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
  bdPage.storageErrors = [];
  bdPage.writer = function () { return writer; };

  // The notice of a tab that no longer stores, over the game; a tap plays here instead.
  function showDisplaced() {
    if (document.getElementById('elsewhere')) return;
    var note = document.createElement('div');
    note.id = 'elsewhere';
    note.setAttribute('role', 'alert');
    note.textContent = 'Burrowdash is open in another tab, so progress made here is not saved. Tap to play here.';
    note.style.cssText = 'position:fixed;left:0;right:0;top:0;padding:18px 16px;background:#f08a24;color:#fff;' +
        'font:600 18px/1.35 sans-serif;text-align:center;z-index:10;box-shadow:0 2px 8px rgba(0,0,0,.35)';
    note.addEventListener('click', playHere);
    note.addEventListener('touchend', function (e) { e.preventDefault(); playHere(); });
    document.body.appendChild(note);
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

  function persist() {
    if (!writer) { dirty = false; return; }  // never the copy of a tab that is not the writer
    if (inFlight || !dirty) return;
    inFlight = true;
    dirty = false;
    FS.syncfs(false, function (err) {
      inFlight = false;
      if (err) {
        // Kept for the next frame's try; the files themselves are still in memory.
        bdPage.storageErrors.push(String(err && err.message || err));
        console.warn('burrowdash: cannot store the progress in the browser (' + (err && err.message || err) + '); trying again');
        dirty = true;
      } else {
        bdPage.syncs++;
      }
      if (dirty) setTimeout(persist, 0);
    });
  }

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

  Module['preRun'] = (Module['preRun'] || []).concat([function () {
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
    if (document.visibilityState === 'hidden') persist();
    // Back to a tab that another one displaced: the player means to play here.
    if (document.visibilityState === 'visible' && displaced) playHere();
  });
})();
