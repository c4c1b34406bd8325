// A small static server for the page: the right types (WebAssembly needs its
// own), gzip where the browser takes it, only files under the site folder.
// `node serve.mjs SITE [PORT]` prints the URL; tests import startServer.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

// Files that are compressed once and kept, keyed by path and modification time.
const gzipped = new Map();

async function body(path, info) {
  const key = `${path}:${info.mtimeMs}:${info.size}`;
  let entry = gzipped.get(path);
  if (!entry || entry.key !== key) {
    const raw = await readFile(path);
    entry = { key, raw, gz: gzipSync(raw, { level: 6 }) };
    gzipped.set(path, entry);
  }
  return entry;
}

// Resolves once listening; `port` 0 picks a free one. Gives { url, close }.
export function startServer(site, port = 0) {
  const root = resolve(site);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      let rel;
      try {
        rel = decodeURIComponent(url.pathname);
      } catch {
        res.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad address');
        return;
      }
      if (rel.endsWith('/')) rel += 'index.html';
      const path = normalize(join(root, rel));
      if (path !== root && !path.startsWith(root + sep)) {
        res.writeHead(403).end('forbidden');
        return;
      }
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      const info = await stat(path).catch(() => null);
      if (!info || !info.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const { raw, gz } = await body(path, info);
      const useGzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const data = useGzip ? gz : raw;
      const headers = {
        'Content-Type': TYPES[extname(path)] || 'application/octet-stream',
        'Content-Length': data.length,
        'Cache-Control': 'no-cache',
        Vary: 'Accept-Encoding',
      };
      if (useGzip) headers['Content-Encoding'] = 'gzip';
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : data);
    } catch (e) {
      res.writeHead(500).end(String(e));
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      const { port: p } = server.address();
      ok({ url: `http://127.0.0.1:${p}/`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const site = process.argv[2];
  const port = Number(process.argv[3] ?? 8080);
  if (!site) {
    console.error('usage: node serve.mjs SITE [PORT]');
    process.exit(2);
  }
  const { url } = await startServer(site, port).catch((e) => {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  });
  console.log(`Stopline is served at ${url} (Ctrl+C stops)`);
}
