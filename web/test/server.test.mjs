// The page's static server: types, compression, and nothing outside its folder.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { gunzipSync } from 'node:zlib';
import { startServer } from '../serve.mjs';

let dir, server;
before(async () => {
  const base = mkdtempSync(join(tmpdir(), 'stopline-serve-'));
  dir = join(base, 'site');
  mkdirSync(dir);
  writeFileSync(join(base, 'secret.txt'), 'outside');
  writeFileSync(join(dir, 'index.html'), '<!doctype html><title>t</title>');
  writeFileSync(join(dir, 'game.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  writeFileSync(join(dir, 'game.data'), Buffer.alloc(100000, 7));
  server = await startServer(dir, 0);
});
after(async () => {
  await server.close();
  rmSync(join(dir, '..'), { recursive: true, force: true });
});

// Raw request, so paths reach the server exactly as written.
function get(path, headers = {}) {
  return new Promise((ok, fail) => {
    const u = new URL(server.url);
    const req = request({ host: u.hostname, port: u.port, path, headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', fail);
    req.end();
  });
}

test('files go out with their types, the folder with its index page', async () => {
  const cases = [
    ['/game.wasm', 'application/wasm'],
    ['/index.html', 'text/html; charset=utf-8'],
    ['/', 'text/html; charset=utf-8'],
    ['/game.data', 'application/octet-stream'],
  ];
  for (const [path, type] of cases) {
    const r = await get(path);
    assert.equal(r.status, 200, path);
    assert.equal(r.headers['content-type'], type, path);
  }
  assert.deepEqual([...(await get('/game.wasm')).body], [0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
});

test('a browser that takes gzip gets it, compressed and whole', async () => {
  const r = await get('/game.data', { 'Accept-Encoding': 'gzip, br' });
  assert.equal(r.headers['content-encoding'], 'gzip');
  assert.ok(r.body.length < 2000, `not compressed: ${r.body.length} bytes`);
  assert.deepEqual(gunzipSync(r.body), Buffer.alloc(100000, 7));
  assert.equal((await get('/game.data')).headers['content-encoding'], undefined);
});

test('nothing outside the folder is served, and missing files are 404', async () => {
  for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt']) {
    const r = await get(path);
    assert.ok(r.status === 403 || r.status === 404, `${path}: ${r.status}`);
    assert.ok(!r.body.toString().includes('outside'), path);
  }
  assert.equal((await get('/nothing.js')).status, 404);
  assert.equal((await get('/%zz')).status, 400);
});
