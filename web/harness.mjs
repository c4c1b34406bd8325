// The page in a real headless browser: the site served from 127.0.0.1, every
// console line and page error collected, waits for lines the game prints.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const root = join(here, '..');
export const site = process.env.STOPLINE_WEB_SITE || join(root, 'build-web', 'site');

export function browserPath() {
  if (process.env.STOPLINE_BROWSER) return process.env.STOPLINE_BROWSER;
  const files = execFileSync('dpkg', ['-L', 'chromium-headless-shell'], { encoding: 'utf8' }).split('\n');
  const bin = files.find((f) => /\/bin\/chromium-headless-shell$/.test(f)) ||
              files.find((f) => /\/chrome-headless-shell$|\/headless_shell$/.test(f));
  if (!bin || !existsSync(bin)) throw new Error('chromium-headless-shell is not installed (scripts/web.sh installs it)');
  return bin;
}

export async function openBrowser() {
  const server = await startServer(site, 0);
  const browser = await chromium.launch({
    executablePath: browserPath(),
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=user-gesture-required'],
  });
  return {
    url: server.url,
    browser,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// A page with its console lines in `lines` and its errors in `errors`.
export async function openPage(env, query = '', { width = 960, height = 540, touch = false, context } = {}) {
  const ctx = context || (await env.browser.newContext({ viewport: { width, height }, hasTouch: touch, deviceScaleFactor: 1 }));
  const page = await ctx.newPage();
  const lines = [];
  const errors = [];
  const waiters = [];
  page.on('console', (m) => {
    const text = m.text();
    lines.push(text);
    if (m.type() === 'error') errors.push(text);
    for (const w of waiters.slice()) {
      if (w.re.test(text)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.ok(text);
      }
    }
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  const opened = Date.now();
  await page.goto(env.url + query);
  return {
    page,
    context: ctx,
    lines,
    errors,
    opened,
    // The first console line matching `re` (already printed or still to come).
    waitForLine(re, timeoutMs) {
      const had = lines.find((l) => re.test(l));
      if (had) return Promise.resolve(had);
      return new Promise((ok, fail) => {
        const w = { re };
        const timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(w), 1);
          fail(new Error(`no console line like ${re} in ${timeoutMs} ms; last lines:\n${lines.slice(-25).join('\n')}`));
        }, timeoutMs);
        w.ok = (text) => {
          clearTimeout(timer);
          ok(text);
        };
        waiters.push(w);
      });
    },
  };
}


// Decodes a PNG in the page and reads `rect` of it (all when null).
async function readPixels(page, b64, rect) {
  return page.evaluate(
    async ({ b64, rect }) => {
      const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
      const r = rect || { x: 0, y: 0, width: img.width, height: img.height };
      const c = new OffscreenCanvas(r.width, r.height);
      const g = c.getContext('2d');
      g.drawImage(img, -r.x, -r.y);
      return Array.from(g.getImageData(0, 0, r.width, r.height).data);
    },
    { b64, rect },
  );
}

// Colour statistics of a PNG: distinct colours (5 bits a channel) and the share
// of the commonest one.
export async function pictureStats(page, png) {
  const d = await readPixels(page, png.toString('base64'), null);
  const counts = new Map();
  for (let i = 0; i < d.length; i += 4) {
    const k = ((d[i] >> 3) << 10) | ((d[i + 1] >> 3) << 5) | (d[i + 2] >> 3);
    counts.set(k, (counts.get(k) || 0) + 1);
  }
  let most = 0;
  for (const n of counts.values()) most = Math.max(most, n);
  return { colours: counts.size, commonestShare: most / (d.length / 4) };
}

// Share of the pixels that differ clearly between two PNGs of the same size.
export async function pictureChange(page, a, b) {
  const p = await readPixels(page, a.toString('base64'), null);
  const q = await readPixels(page, b.toString('base64'), null);
  let changed = 0;
  for (let i = 0; i < p.length; i += 4) {
    const d = Math.abs(p[i] - q[i]) + Math.abs(p[i + 1] - q[i + 1]) + Math.abs(p[i + 2] - q[i + 2]);
    if (d > 48) ++changed;
  }
  return changed / (p.length / 4);
}

// The colour at (x, y) of a PNG.
export async function pixelAt(page, png, x, y) {
  const [r, g, b] = await readPixels(page, png.toString('base64'), { x, y, width: 1, height: 1 });
  return { r, g, b };
}

// The game's green buttons (DEPART, the gas pedal).
export const isGreen = ({ r, g, b }) => g > 110 && g > r + 40 && g > b + 30;

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The game has started once the page hides its loading screen.
export async function gameStarted(p, timeoutMs = 120000) {
  await p.page.waitForSelector('#loader', { state: 'hidden', timeout: timeoutMs });
}
