// The page around the game: checks for WebGL 2, downloads the game with a
// progress bar, keeps the settings folder in the browser's database, starts
// audio on the first touch or click, and turns the address's options into
// the game's flags.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const fill = $('fill');
  const bar = $('bar');
  const statusLine = $('status');

  function problem(text) {
    $('loader').hidden = true;
    $('problem').hidden = false;
    $('problem-text').textContent = text;
  }

  function webgl2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  if (!webgl2()) {
    problem('Stopline needs WebGL 2, which this browser does not offer (or has turned off). ' +
            'Try a current Chrome, Firefox, Safari or Edge, and check that hardware acceleration is on.');
    return;
  }

  // Address options become game flags; only these are taken, each as its own argument.
  function gameArguments() {
    const q = new URLSearchParams(location.search);
    const args = ['--data-dir', '/data'];
    const w = Math.max(64, Math.round(window.innerWidth)), h = Math.max(64, Math.round(window.innerHeight));
    args.push('--size', `${w}x${h}`);
    if (q.get('autopilot') === '1') args.push('--autopilot');
    const flags = { bus: '--bus', mission: '--mission', missions: '--missions', quit: '--quit-after', scene: '--scene' };
    for (const [name, flag] of Object.entries(flags)) {
      const v = q.get(name);
      if (v !== null && v !== '') args.push(flag, v);
    }
    if (q.get('timings') === '1') args.push('--timings');
    return args;
  }

  // Progress over both downloads, by the sizes the build wrote down.
  const loaded = { wasm: 0, data: 0 };
  let sizes = { wasm: 0, data: 0 };
  function showProgress(what) {
    const total = sizes.wasm + sizes.data;
    const done = loaded.wasm + loaded.data;
    const pct = total > 0 ? Math.min(100, Math.floor((100 * done) / total)) : 0;
    fill.style.width = pct + '%';
    bar.setAttribute('aria-valuenow', String(pct));
    statusLine.textContent = what || `Loading… ${pct}%`;
  }

  async function download(file, key) {
    const res = await fetch(file);
    if (!res.ok) throw new Error(`${file}: ${res.status} ${res.statusText}`);
    if (!res.body) {
      const buf = await res.arrayBuffer();
      loaded[key] = buf.byteLength;
      showProgress();
      return buf;
    }
    const reader = res.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.byteLength;
      loaded[key] = got;
      showProgress();
    }
    const out = new Uint8Array(got);
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.byteLength;
    }
    return out.buffer;
  }

  // IndexedDB-backed settings folder. Syncs never overlap: one asked for while
  // another runs goes right after it.
  const persistRoot = '/persist';
  let syncing = false, again = false;
  let idle = [];
  function persistFiles() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('settings could not be kept in the browser: ' + err);
      if (again) {
        again = false;
        persistFiles();
      } else {
        for (const done of idle.splice(0)) done();
      }
    });
  }
  // Resolves once no copy to the database is under way (tests, leaving the page).
  window.stoplineStorageIdle = () => (syncing ? new Promise((done) => idle.push(done)) : Promise.resolve());

  // Browsers start sound only from a user's gesture.
  function resumeAudio() {
    const ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
    if (ctx && ctx.state !== 'suspended') {
      for (const t of ['pointerdown', 'touchend', 'keydown']) window.removeEventListener(t, resumeAudio, true);
    }
  }
  for (const t of ['pointerdown', 'touchend', 'keydown']) window.addEventListener(t, resumeAudio, true);

  const fullscreen = $('fullscreen');
  if (document.fullscreenEnabled || document.webkitFullscreenEnabled) {
    fullscreen.addEventListener('click', () => {
      const el = document.documentElement;
      if (document.fullscreenElement || document.webkitFullscreenElement) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      } else {
        (el.requestFullscreen || el.webkitRequestFullscreen).call(el);
      }
      canvas.focus();
    });
  }

  window.Module = {
    canvas,
    arguments: gameArguments(),
    print: (text) => console.log(text),
    printErr: (text) => {
      // The game's own log lines go to stderr; only its errors are errors.
      if (/^\[error\]|^stopline:/.test(text)) console.error(text);
      else console.log(text);
    },
    preRun: [
      () => {
        ENV.XDG_DATA_HOME = persistRoot;
        FS.mkdir(persistRoot);
        FS.mount(IDBFS, {}, persistRoot);
        addRunDependency('settings');
        FS.syncfs(true, (err) => {
          if (err) console.warn('saved settings could not be read from the browser: ' + err);
          removeRunDependency('settings');
        });
      },
    ],
    postRun: [
      () => {
        $('loader').hidden = true;
        fullscreen.hidden = !(document.fullscreenEnabled || document.webkitFullscreenEnabled);
        canvas.focus();
      },
    ],
    persistFiles,
    onGameExit: (code) => console.log(`stopline: finished with exit code ${code}`),
    onAbort: (what) => problem('The game stopped: ' + what),
  };

  async function start() {
    try {
      sizes = await (await fetch('files.json')).json();
      const [wasm, data] = await Promise.all([download('stopline.wasm', 'wasm'), download('stopline.data', 'data')]);
      showProgress('Starting…');
      Module.wasmBinary = wasm;
      Module.getPreloadedPackage = () => data;
      const script = document.createElement('script');
      script.src = 'stopline.js';
      script.onerror = () => problem('The game could not be loaded (stopline.js).');
      document.body.appendChild(script);
    } catch (e) {
      problem('The game could not be downloaded: ' + e.message);
    }
  }
  start();
})();
