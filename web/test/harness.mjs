// The page in a real headless browser: the site served from 127.0.0.1, every
// console line and page error collected, waits for lines the game prints.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from '../serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const root = join(here, '..', '..');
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
        const w = { re, ok };
        waiters.push(w);
        setTimeout(() => {
          const i = waiters.indexOf(w);
          if (i >= 0) {
            waiters.splice(i, 1);
            fail(new Error(`no console line like ${re} in ${timeoutMs} ms; last lines:\n${lines.slice(-25).join('\n')}`));
          }
        }, timeoutMs);
      });
    },
  };
}
