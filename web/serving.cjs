'use strict';
// How the page's files are served, as production serves them: the right
// type for each (application/wasm, so the code compiles while it streams),
// the copy compressed at build time when the browser takes it (X.br for
// brotli, else X.gz for gzip, beside X; Content-Encoding and Vary say so),
// and caching that never keeps an old version: every answer is revalidated
// (an ETag, answered 304 when unchanged), and the service worker keeps the
// copy for offline play. Used by `scripts/web serve` and the page tests.
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.cjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.ico': 'image/x-icon', '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8', '.ttf': 'font/ttf',
};
const encodings = [['br', '.br'], ['gzip', '.gz']];

// The encoding to send for an Accept-Encoding header: br, gzip or none
// (q=0 refuses one).
function acceptedEncodings(header) {
  const accepted = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map(p => p.trim()).find(p => p.startsWith('q='));
    if (q && Number(q.slice(2)) === 0) continue;
    if (name) accepted.add(name);
  }
  return accepted;
}

function fileIn(folder, urlPath) {
  let name;
  try { name = decodeURIComponent(urlPath); } catch (e) { return null; }
  if (name.includes('\0')) return null;
  if (name === '/' || name === '') name = '/dropshaft.html';
  const root = path.resolve(folder);
  const file = path.resolve(root, '.' + path.posix.normalize('/' + name));
  if (!file.startsWith(root + path.sep)) return null;
  try { if (!fs.statSync(file).isFile()) return null; } catch (e) { return null; }
  return file;
}

// Answers one request for a file of `folder`; false when there is none.
function serveFile(folder, req, res) {
  const url = new URL(req.url, 'http://localhost');
  const file = fileIn(folder, url.pathname);
  if (!file || (req.method !== 'GET' && req.method !== 'HEAD')) return false;
  const type = types[path.extname(file)] || 'application/octet-stream';
  const accepted = acceptedEncodings(req.headers['accept-encoding']);
  let sent = file, encoding = null;
  for (const [name, suffix] of encodings) {
    if (accepted.has(name) && fs.existsSync(file + suffix)) { sent = file + suffix; encoding = name; break; }
  }
  const stat = fs.statSync(sent);
  const etag = '"' + crypto.createHash('sha1').update(`${sent}:${stat.size}:${stat.mtimeMs}`).digest('hex').slice(0, 20) + '"';
  const headers = {
    'Content-Type': type, 'Cache-Control': 'no-cache', 'ETag': etag, 'Vary': 'Accept-Encoding',
    'X-Content-Type-Options': 'nosniff',
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  if (req.headers['if-none-match'] === etag) {
    res.writeHead(304, headers);
    res.end();
    return true;
  }
  headers['Content-Length'] = stat.size;
  res.writeHead(200, headers);
  if (req.method === 'HEAD') res.end();
  else fs.createReadStream(sent).pipe(res);
  return true;
}

// Serves `folder` on 127.0.0.1 (port 0: a free one); resolves to {server, origin}.
function serveFolder(folder, port = 0) {
  const server = http.createServer((req, res) => {
    if (!serveFile(folder, req, res)) {
      res.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-cache'});
      res.end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({server, origin: `http://127.0.0.1:${server.address().port}`}));
  });
}

module.exports = {serveFolder, serveFile, acceptedEncodings, types};

if (require.main === module) {
  const folder = process.argv[2];
  const port = Number(process.argv[3] || 8015);
  serveFolder(folder, port).then(({origin}) => console.log(`${origin}/dropshaft.html`),
                                 e => { console.error(`web: cannot serve on port ${port}: ${e.message}`); process.exit(1); });
}
