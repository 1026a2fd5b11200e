// Starts the game's module once the page can run it: WebGL 2 first (the game draws with it),
// then the program, with a loading indicator until its first frame is on the screen.
(function () {
  'use strict';
  var status = document.getElementById('status');
  var text = document.getElementById('status-text');
  var page = window.burrowdash = { started: performance.now(), firstFrameMs: null, errors: [] };

  function fail(message) {
    status.className = 'error';
    text.textContent = message;
    page.errors.push(message);
  }

  var probe = document.createElement('canvas');
  var gl = null;
  try { gl = probe.getContext('webgl2'); } catch (e) { gl = null; }
  if (!gl) {
    fail('Burrowdash needs WebGL 2, which this browser does not offer. ' +
         'Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.');
    return;
  }
  var lose = gl.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();

  // No scrolling or zooming by touch, even where touch-action is not honoured.
  ['touchstart', 'touchmove', 'gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });

  var canvas = document.getElementById('canvas');
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    fail('The graphics were lost. Reload the page to play on; your progress is kept.');
  });

  page.onFirstFrame = function () {
    page.firstFrameMs = performance.now();
    status.className = 'hidden';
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
    onAbort: function (what) { fail('The game stopped: ' + what + '. Reload the page to play on.'); },
    setStatus: function (s) { if (s) text.textContent = s.replace(/\(.*\)/, '').trim() || 'Loading…'; }
  };
  window.addEventListener('error', function (e) { page.errors.push(String(e.message)); });
  // The module reads window.burrowdash in its pre-run code (web/pre.js).
  var script = document.createElement('script');
  script.src = 'burrowdash.js';
  script.onerror = function () { fail('The game could not be loaded. Check the connection and reload.'); };
  document.body.appendChild(script);
})();
