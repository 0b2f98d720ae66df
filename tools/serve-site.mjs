// Serves a static folder on 127.0.0.1, compressed as a real host would serve it (gzip when
// the browser asks for it). `node tools/serve-site.mjs FOLDER [PORT]` prints the address;
// port 0 (the default) takes a free one. Tests and the bench import serveSite(): what it
// returns also lists the requests it answered, and lets a test take the host off the network
// (`offline`), lose a file (`missing`) or hold files back until it lets them go (`hold`), the
// same way for every browser. Its `cacheControl` is the header every answer carries (a host
// that lets browsers keep files for an hour, say).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8',
  '.jpg': 'image/jpeg', '.png': 'image/png', '.svg': 'image/svg+xml', '.bmp': 'image/bmp',
  '.wav': 'audio/wav', '.bin': 'application/octet-stream',
};
const COMPRESSED = new Set(['.jpg', '.png']);  // gain nothing from gzip

export function serveSite(folder, port = 0, { cacheControl = 'no-cache' } = {}) {
  const root = resolve(folder);
  const site = { requests: [], offline: false, missing: new Set(), holds: [] };
  // The files whose path `matches` are answered only once the test calls release().
  site.hold = (matches) => {
    const held = { matches, released: false };
    held.go = new Promise((resolve) => { held.release = () => { held.released = true; resolve(); }; });
    site.holds.push(held);
    return held;
  };
  const server = createServer(async (req, res) => {
    if (site.offline) { req.socket.destroy(); return; }
    try {
      let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      site.requests.push({ path, headers: req.headers });
      if (path.endsWith('/')) path += 'index.html';
      for (const held of site.holds) if (held.matches(path)) await held.go;
      if (site.missing.has(path)) throw new Error('missing');
      const file = normalize(join(root, path));
      if (!file.startsWith(root + sep)) throw new Error('outside');
      const info = await stat(file);
      if (!info.isFile()) throw new Error('not a file');
      const ext = extname(file);
      const modified = info.mtime.toUTCString();
      // Finer than the date's whole second: a file rewritten within it is still told apart.
      const tag = `"${info.size.toString(16)}-${Math.round(info.mtimeMs * 1000).toString(16)}"`;
      // A browser revalidating what it has gets no body again, as from any static host.
      const inm = req.headers['if-none-match'];
      if (inm ? inm === tag : req.headers['if-modified-since'] === modified) {
        res.writeHead(304, { ETag: tag, 'Last-Modified': modified, 'Cache-Control': cacheControl });
        res.end();
        return;
      }
      let body = await readFile(file);
      const headers = { 'Content-Type': TYPES[ext] || 'application/octet-stream', 'Cache-Control': cacheControl,
                        ETag: tag, 'Last-Modified': modified };
      if (!COMPRESSED.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        body = gzipSync(body, { level: 9 });
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('Not found');
    }
  });
  return new Promise((ready, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ready(Object.assign(site, {
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
    })));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port] = process.argv.slice(2);
  const site = await serveSite(folder || 'build-web/site', Number(port || 0));
  console.log(`Brindlewick is served at ${site.url} (Ctrl+C stops it)`);
}
