// The browser build in a real headless browser: the garage, departing by a
// click, driving by touch, and the autopilot with progress kept across reloads.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { gameStarted, isGreen, openBrowser, openPage, pictureChange, pictureStats, pixelAt, sleep } from '../harness.mjs';

const W = 960, H = 540;
// Where the garage's DEPART button and the driving view's pedal and hand brake
// sit, as shares of the page (the layout scales with the screen).
const DEPART = { x: 780 / W, y: 384 / H };
const GAS = { x: 897 / W, y: 453 / H };
const HAND_BRAKE = { x: 480 / W, y: 502 / H };
// A first start shows how to drive over the garage, closed by its "Got it" button.
const GOT_IT = { x: 754 / W, y: 435 / H };
// The street left of the bus, clear of the panels: it slides past once the bus moves.
const STREET = { x: 0, y: 40, width: 400, height: 290 };
const at = (spot) => ({ x: Math.round(spot.x * W), y: Math.round(spot.y * H) });
const BUS = 'URBAN_NEW_YORK_BUS';

// Polls screenshots until `spot` shows the green of the game's buttons,
// clicking `dismiss` whenever that shows green instead.
async function untilGreen(page, spot, timeoutMs, dismiss = null) {
  const { x, y } = at(spot);
  const end = Date.now() + timeoutMs;
  for (;;) {
    const shot = await page.screenshot();
    if (isGreen(await pixelAt(page, shot, x, y))) return shot;
    if (dismiss) {
      const d = at(dismiss);
      if (isGreen(await pixelAt(page, shot, d.x, d.y))) await page.mouse.click(d.x, d.y);
    }
    if (Date.now() > end) return null;
    await sleep(500);
  }
}

let env;
before(async () => {
  env = await openBrowser();
});
after(async () => {
  await env?.close();
});

describe('playing in the page', () => {
  let p, garage;

  test('the page loads, the garage appears and the console shows no error', async () => {
    p = await openPage(env, '', { width: W, height: H, touch: true });
    await gameStarted(p);
    assert.equal(await p.page.getAttribute('#bar', 'aria-valuenow'), '100');
    // The loading screen gives way to the garage, its DEPART button green
    // once the first start's driving help is closed.
    garage = await untilGreen(p.page, DEPART, 90000, GOT_IT);
    assert.ok(garage, 'the garage with its DEPART button did not appear');
    assert.ok(!isGreen(await pixelAt(p.page, garage, at(GAS).x, at(GAS).y)), 'the garage shows a gas pedal');
    const s = await pictureStats(p.page, garage);
    assert.ok(s.colours > 60, `the garage looks blank: ${s.colours} colours`);
    assert.ok(s.commonestShare < 0.6, `the garage looks blank: ${s.commonestShare} in one colour`);
    assert.equal(await p.page.title(), 'Stopline');
    assert.ok(p.lines.some((l) => /OpenGL ES 3\.0/.test(l)), 'the game did not report a WebGL 2 context');
    assert.deepEqual(p.errors, []);
  });

  test('a click on DEPART starts the mission', async () => {
    const { x, y } = at(DEPART);
    await p.page.mouse.click(x, y);
    // The driving view comes up with its pedals, the garage gone.
    const driving = await untilGreen(p.page, GAS, 60000);
    assert.ok(driving, 'no gas pedal appeared after DEPART');
    const change = await pictureChange(p.page, garage, driving);
    assert.ok(change >= 0.4, `the picture stayed the garage (${(change * 100).toFixed(1)}% changed)`);
    assert.deepEqual(p.errors, []);
  });

  test('a touch held on the gas pedal moves the bus', async () => {
    await sleep(3000);  // the city settles in
    const street = () => p.page.screenshot({ clip: STREET });
    const still = await street();
    await sleep(2000);
    const untouched = await pictureChange(p.page, still, await street());
    assert.ok(untouched < 0.1, `the street moved with no one driving (${untouched})`);

    const cdp = await p.context.newCDPSession(p.page);
    // The bus waits at its first stop with the hand brake on: a tap releases it.
    const brake = at(HAND_BRAKE);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...brake, id: 1 }] });
    await sleep(150);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(500);
    const { x, y } = at(GAS);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await sleep(3500);
    const driving = await street();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const moved = await pictureChange(p.page, still, driving);
    assert.ok(moved > 0.2, `the street did not slide past under the held gas pedal (${moved})`);
    assert.deepEqual(p.errors, []);
    await p.context.close();
  });
});

describe('the autopilot in the page', () => {
  test('completes mission 1, and after a reload mission 2 is unlocked from the browser database', async () => {
    const p = await openPage(env, `?autopilot=1&bus=${BUS}&mission=1`, { width: 640, height: 360 });
    const result = await p.waitForLine(/^RESULT /, 600000);
    assert.match(result, new RegExp(`^RESULT bus=${BUS} mission=1 status=complete`));
    assert.deepEqual(p.errors, []);
    await p.page.evaluate(() => window.stoplineStorageIdle());

    // Reloaded in the same browser profile, the second mission can be played...
    const again = await openPage(env, `?autopilot=1&bus=${BUS}&mission=2&quit=6`, { context: p.context });
    const second = await again.waitForLine(/^RESULT /, 120000);
    assert.match(second, /mission=2 status=(?!locked)/, second);

    // ...while a fresh profile finds it locked.
    const fresh = await openPage(env, `?autopilot=1&bus=${BUS}&mission=2&quit=6`, { width: 640, height: 360 });
    assert.match(await fresh.waitForLine(/^RESULT /, 120000), /mission=2 status=locked/);
    assert.deepEqual([...p.errors, ...again.errors, ...fresh.errors], []);
  });
});
