// The page around the game: no WebGL 2, screens of every shape, fullscreen,
// and a damaged settings store in the browser's database.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { gameStarted, openBrowser, openPage, sleep } from '../harness.mjs';

let env;
before(async () => {
  env = await openBrowser();
});
after(async () => {
  await env?.close();
});

const canvasSize = (page) =>
  page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: Math.round(r.width), cssH: Math.round(r.height) };
  });

describe('the page', () => {
  test('without WebGL 2 it says so and loads nothing', async () => {
    const context = await env.browser.newContext();
    await context.addInitScript(() => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
      };
    });
    const fetched = [];
    context.on('request', (r) => fetched.push(new URL(r.url()).pathname));
    const p = await openPage(env, '', { context });
    await p.page.waitForSelector('#problem', { state: 'visible', timeout: 10000 });
    assert.match(await p.page.textContent('#problem-text'), /needs WebGL 2/);
    assert.ok(await p.page.isHidden('#loader'));
    await sleep(500);
    assert.ok(!fetched.some((f) => /stopline\.(wasm|data|js)$/.test(f)), fetched.join(' '));
    await context.close();
  });

  test('the picture fills the page at its pixel ratio, turned upright and back', async () => {
    const context = await env.browser.newContext({ viewport: { width: 800, height: 450 }, deviceScaleFactor: 2 });
    const p = await openPage(env, '', { context });
    await gameStarted(p);
    await sleep(500);
    assert.deepEqual(await canvasSize(p.page), { w: 1600, h: 900, cssW: 800, cssH: 450 });
    for (const [w, h] of [[450, 800], [1000, 500]]) {
      await p.page.setViewportSize({ width: w, height: h });
      let got;
      for (let i = 0; i < 20; ++i) {
        await sleep(250);
        got = await canvasSize(p.page);
        if (got.w === 2 * w && got.h === 2 * h) break;
      }
      assert.deepEqual(got, { w: 2 * w, h: 2 * h, cssW: w, cssH: h }, `${w}x${h}`);
    }
    assert.deepEqual(p.errors, []);
    await context.close();
  });

  test('the fullscreen button takes the page to fullscreen and back', async () => {
    const p = await openPage(env, '', { width: 640, height: 360 });
    await gameStarted(p);
    assert.ok(await p.page.isVisible('#fullscreen'));
    await p.page.click('#fullscreen');
    await p.page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 5000 });
    await p.page.click('#fullscreen');
    await p.page.waitForFunction(() => !document.fullscreenElement, null, { timeout: 5000 });
    await p.context.close();
  });
});

describe('settings in the browser database', () => {
  test('a damaged store is set aside at the next start, and the aside copy is kept too', async () => {
    const p = await openPage(env, '', { width: 640, height: 360 });
    await gameStarted(p);
    await p.page.evaluate(async () => {
      // The running game saves as it starts up; stopped, it cannot mend the damage before the reload.
      Module.pauseMainLoop();
      FS.mkdirTree('/persist/stopline');
      FS.writeFile('/persist/stopline/settings.json', '{"version": 1, "values": {"unlocked": ');
      Module.persistFiles();
      await window.stoplineStorageIdle();
    });
    await p.page.reload();
    await gameStarted(p);
    const line = await p.waitForLine(/settings file .* is damaged/, 30000);
    assert.match(line, /moved aside/);
    await p.page.evaluate(() => window.stoplineStorageIdle());
    // The next page sees the aside copy in the database, and no damaged store.
    await p.page.reload();
    await gameStarted(p);
    // Each damage gets its own time-stamped copy beside the store.
    const files = await p.page.evaluate(() => {
      const dir = '/persist/stopline';
      const aside = FS.readdir(dir).find((n) => n.startsWith('settings.json.bad'));
      return {
        bad: !!aside,
        badText: aside ? FS.readFile(`${dir}/${aside}`, { encoding: 'utf8' }) : '',
        store: FS.analyzePath(`${dir}/settings.json`).exists
          ? FS.readFile(`${dir}/settings.json`, { encoding: 'utf8' }) : '',
      };
    });
    assert.ok(files.bad, 'the damaged store was not kept aside');
    assert.match(files.badText, /"unlocked": $/);
    assert.ok(!files.store.includes('"unlocked": \n') && !/"unlocked": $/.test(files.store), files.store);
    await p.context.close();
  });
});
