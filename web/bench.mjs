// Browser build against the desktop binary, measured side by side in one run:
//   page open to the garage      against the desktop launch to the garage (goal: ≤ 3×)
//   driving frame median         against the desktop offscreen run at 1280×720 (goal: ≤ 2×),
//                                both the game's own figure and the page's frame interval
//   download (wasm + data + js)  compressed as the page's server sends it (goal: ≤ 25 MB)
// Both sides are the same autopilot drive of mission 1 through the game's own
// --timings figures. Prints one line per figure and exits 1 when a goal is missed.
// `node bench.mjs [runs]`, after scripts/web.sh --build-only.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { openBrowser, openPage, root, site } from './harness.mjs';

const runs = Number(process.argv[2] || 3);
const BUS = 'URBAN_NEW_YORK_BUS';
const DRIVE_S = 30;  // game seconds of the autopilot's drive

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const field = (line, name) => Number(new RegExp(`${name}=([0-9.]+)`).exec(line)?.[1]);

function desktop(args) {
  const dir = mkdtempSync(join(tmpdir(), 'stopline-bench-'));
  try {
    const r = spawnSync(join(root, 'build', 'bin', 'stopline'),
      ['--settings', join(dir, 's.json'), '--size', '1280x720', '--timings', ...args],
      { encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' }, timeout: 300000 });
    const line = (r.stdout || '').split('\n').find((l) => l.startsWith('TIMINGS '));
    if (!line) throw new Error(`the desktop game printed no TIMINGS line:\n${r.stdout}\n${r.stderr}`);
    return line;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The game's TIMINGS line, and with `frames` the page's own frame intervals
// from the departure on: what the player sees, the GPU process's work included.
async function web(env, query, frames = false) {
  const context = await env.browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
  await context.addInitScript(() => {
    window.benchFrames = [];
    let last = 0, on = false;
    window.benchStartFrames = () => { on = true; };
    const tick = (t) => {
      if (on && last) window.benchFrames.push(t - last);
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const p = await openPage(env, query, { context });
  try {
    if (frames) {
      await p.waitForLine(/\[autopilot\].*departure/, 300000);
      await p.page.evaluate(() => window.benchStartFrames());
    }
    const line = await p.waitForLine(/^TIMINGS /, 300000);
    if (p.errors.length) throw new Error(`console errors: ${p.errors.join('\n')}`);
    const intervals = frames ? await p.page.evaluate(() => window.benchFrames) : [];
    return { line, intervals };
  } finally {
    await context.close();
  }
}

const env = await openBrowser();
const figures = { desktopGarage: [], webGarage: [], desktopDrive: [], webDrive: [], webShown: [] };
try {
  for (let i = 0; i < runs; ++i) {
    figures.desktopGarage.push(field(desktop(['--quit-after', '6']), 'garage_s'));
    figures.webGarage.push(field((await web(env, '?timings=1&quit=6')).line, 'garage_s'));
  }
  const drive = `--autopilot --bus ${BUS} --mission 1 --quit-after ${DRIVE_S}`.split(' ');
  figures.desktopDrive.push(field(desktop(drive), 'driving_median_ms'));
  const w = await web(env, `?timings=1&autopilot=1&bus=${BUS}&mission=1&quit=${DRIVE_S}`, true);
  figures.webDrive.push(field(w.line, 'driving_median_ms'));
  figures.webShown.push(median(w.intervals));
} finally {
  await env.close();
}

let sent = 0, raw = 0;
for (const f of ['stopline.wasm', 'stopline.data', 'stopline.js']) {
  const bytes = readFileSync(join(site, f));
  raw += bytes.length;
  sent += gzipSync(bytes, { level: 6 }).length;
}

const MB = 1024 * 1024;
const rows = [
  ['garage_s', median(figures.webGarage), median(figures.desktopGarage), 3],
  ['driving_median_ms', median(figures.webDrive), median(figures.desktopDrive), 2],
];
let missed = 0;
// The game's own frame figure leaves out the browser's GPU process; the page's
// frame interval has it (and cannot go below the display's refresh).
rows.push(['shown_frame_ms', median(figures.webShown), median(figures.desktopDrive), 2]);
for (const [name, w, d, goal] of rows) {
  const ratio = w / d;
  const ok = ratio <= goal;
  missed += !ok;
  console.log(`WEB_BENCH ${name} web=${w.toFixed(3)} desktop=${d.toFixed(3)} ratio=${ratio.toFixed(2)} goal<=${goal} ${ok ? 'ok' : 'MISSED'}`);
}
const okSize = sent <= 25 * MB;
missed += !okSize;
console.log(`WEB_BENCH download_mb sent=${(sent / MB).toFixed(2)} raw=${(raw / MB).toFixed(2)} goal<=25 ${okSize ? 'ok' : 'MISSED'}`);
process.exit(missed ? 1 : 0);
