// Starts the game's module. The program (burrowdash.wasm, the scenes and the font inside it) and
// its glue script (burrowdash.js) download at once, side by side with this script (index.html
// preloads them), and the program compiles while it downloads. The loading indicator counts the
// bytes; a failed download says what happened and offers to try again, without reloading the page.
(function () {
  'use strict';
  // Written by scripts/web.sh: the build's version and the sizes of its files.
  var build = /*BUILD*/null;
  var status = document.getElementById('status');
  var text = document.getElementById('status-text');
  var retryButton = document.getElementById('retry');
  var page = window.burrowdash = { started: performance.now(), firstFrameMs: null, errors: [],
    version: build && build.version, marks: {} };
  // When the start's steps ended, in ms after navigation (the program downloaded, compiled, its
  // runtime up, the first frame): where a slow start spends its time.
  function mark(name) { if (!(name in page.marks)) page.marks[name] = Math.round(performance.now()); }
  var retryAction = null;

  function fail(message, retry) {
    status.className = 'error';
    text.textContent = message;
    page.errors.push(message);
    retryAction = retry || null;
    retryButton.hidden = !retry;
  }
  function loading(message) {
    status.className = '';
    text.textContent = message;
    retryButton.hidden = true;
  }
  retryButton.addEventListener('click', function () {
    var again = retryAction;
    retryAction = null;
    if (again) again();
  });

  // --- the program, downloaded and compiled as it comes ------------------------------------------
  var wasmUrl = 'burrowdash.wasm';
  var wasmSize = build ? build.sizes[wasmUrl] : 0;
  var mb = function (n) { return (n / 1048576).toFixed(1); };
  function progress(got) {
    page.wasmReceived = got;
    if (status.className === 'error') return;
    text.textContent = wasmSize ? 'Loading… ' + mb(Math.min(got, wasmSize)) + ' of ' + mb(wasmSize) + ' MB'
                                : 'Loading… ' + mb(got) + ' MB';
  }
  function downloadFailed(why) {
    return 'Burrowdash could not be downloaded (' + why + '). Check the connection and try again.';
  }
  // The program as a stream of bytes that counts what arrives.
  function download() {
    return fetch(wasmUrl, { credentials: 'same-origin' }).then(function (res) {
      if (!res.ok) throw { shown: downloadFailed('the server answered ' + res.status) };
      if (!res.body || typeof ReadableStream !== 'function') return res;
      var reader = res.body.getReader();
      var got = 0;
      var counted = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (part) {
            if (part.done) { mark('downloaded'); controller.close(); return; }
            got += part.value.byteLength;
            progress(got);
            controller.enqueue(part.value);
          });
        }
      });
      return new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
    }, function () {
      throw { shown: downloadFailed('the connection was lost') };
    });
  }
  function compile(res, imports) {
    if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(res, imports);
    return res.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
  }
  var wasmDownload = null;
  function startDownload() { wasmDownload = download(); wasmDownload.catch(function () {}); }
  function instantiate(imports, receive) {
    var started = wasmDownload || download();
    wasmDownload = null;
    started.then(function (res) { return compile(res, imports); }).then(function (made) {
      mark('compiled');
      receive(made.instance, made.module);
    }, function (e) {
      // A stream cut half way fails the compile: that is a download that failed, too.
      var shown = e && e.shown;
      if (!shown) {
        shown = e instanceof WebAssembly.CompileError || e instanceof WebAssembly.LinkError
          ? 'Burrowdash could not start (' + e.message + '). Try again, or reload the page.'
          : downloadFailed('the download was cut off');
      }
      fail(shown, function () { loading('Loading…'); instantiate(imports, receive); });
    });
  }
  startDownload();

  // --- can this browser play it? -----------------------------------------------------------------
  // The probe is the game's own context, made on its canvas with the attributes the program asks
  // for (no alpha, a depth buffer, no stencil, no multisampling: the game smooths its own edges):
  // the program then finds it made, while it is still downloading, instead of making a second one.
  var gl = null;
  try {
    gl = document.getElementById('canvas').getContext('webgl2',
      { alpha: false, depth: true, stencil: false, antialias: false });
  } catch (e) { gl = null; }
  if (!gl) {
    fail('Burrowdash needs WebGL 2, which this browser does not offer. ' +
         'Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.');
    return;
  }

  // No scrolling or zooming by touch, even where touch-action is not honoured.
  ['touchstart', 'touchmove', 'gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });

  // --- holding the game while it cannot be played ------------------------------------------------
  var held = {};  // reasons: 'sideways', 'graphics'
  function tellGame() {
    var any = page.held().length > 0;
    Module.ccall('bd_web_hold', null, ['number', 'number'], [any ? 1 : 0, held.graphics ? 1 : 0]);
  }
  function hold(reason, on) {
    if (!!held[reason] === on) return;
    held[reason] = on;
    if (page.running) tellGame();
  }
  page.held = function () { return Object.keys(held).filter(function (k) { return held[k]; }); };

  // Turned sideways, a phone shows the game as a narrow column with tiny text: the page asks for
  // the phone upright and pauses the game behind the hint (a tap on the hint reaches nothing).
  // A touch screen that really is wide (a tablet on a stand) may play anyway.
  var turn = document.getElementById('turn');
  var sidewaysOk = false;
  var wide = window.matchMedia('(orientation: landscape)');
  function touchScreen() {
    return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  }
  function followOrientation() {
    var sideways = wide.matches && touchScreen() && !sidewaysOk;
    turn.hidden = !sideways;
    hold('sideways', sideways);
  }
  document.getElementById('turn-anyway').addEventListener('click', function () {
    sidewaysOk = true;
    followOrientation();
  });
  if (wide.addEventListener) wide.addEventListener('change', followOrientation);
  window.addEventListener('resize', followOrientation);
  followOrientation();

  // A lost graphics context (the phone reclaimed the GPU) stops the game where it is; once the
  // browser gives the context back, the page starts again from the stored progress (the drawing
  // of a level lives in the lost context).
  var canvas = document.getElementById('canvas');
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    hold('graphics', true);
    loading('The graphics were lost; the game is paused until they come back.');
  });
  canvas.addEventListener('webglcontextrestored', function () {
    if (page.storeNow) page.storeNow();
    loading('Starting again…');
    setTimeout(function () { location.reload(); }, 100);
  });

  page.onFirstFrame = function () {
    page.firstFrameMs = performance.now();
    mark('firstFrame');
    page.running = true;
    console.debug('burrowdash: first frame after ' + page.firstFrameMs.toFixed(0) + ' ms');
    status.className = 'hidden';
    // Held before the game could hear it (started sideways): held now.
    if (page.held().length) tellGame();
  };
  // ?seed=N plays the levels of that seed (for tests and for sharing a layout), as --seed does.
  var seed = /[?&]seed=(\d+)/.exec(location.search);
  var args = ['--size', Math.max(16, innerWidth) + 'x' + Math.max(16, innerHeight)];
  if (seed) args.push('--seed', seed[1]);
  window.Module = {
    canvas: canvas,
    // The window's size in CSS pixels; the canvas then follows the window (and the device pixel
    // ratio) on every resize and turn of the phone.
    arguments: args,
    instantiateWasm: function (imports, receive) { instantiate(imports, receive); return {}; },
    onRuntimeInitialized: function () { mark('started'); },
    onAbort: function (what) { fail('The game stopped: ' + what + '. Reload the page to play on.'); },
    setStatus: function () {}  // the download's own progress is shown instead
  };
  window.addEventListener('error', function (e) { page.errors.push(String(e.message)); });

  // The glue script: preloaded by index.html, so this takes it from the browser's cache.
  function loadScript() {
    var script = document.createElement('script');
    script.src = 'burrowdash.js';
    script.onerror = function () {
      script.remove();
      fail(downloadFailed('its script did not arrive'), function () { loading('Loading…'); loadScript(); });
    };
    document.body.appendChild(script);
  }
  loadScript();

  // Offline play and updates: the service worker keeps this build's files (see sw.js).
  if ('serviceWorker' in navigator && location.protocol !== 'file:' && !/[?&]nocache\b/.test(location.search)) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.debug('burrowdash: no offline copy (' + e + ')');
      });
    });
  }
})();
