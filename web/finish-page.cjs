'use strict';
// The last step of the page's build, after the link:
//   node web/finish-page.cjs BUILD-WEB/app
// writes the files' sizes into dropshaft.html (its loading bar is over all
// the bytes), then a compressed copy of every file worth compressing beside
// it (X.br, X.gz), which web/serving.cjs sends to browsers that take them.
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const folder = path.resolve(process.argv[2] || '.');
const page = path.join(folder, 'dropshaft.html');
const loaded = ['dropshaft.js', 'dropshaft.wasm', 'dropshaft.data'];
const compressible = ['.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.svg', '.txt'];

function brotli(bytes) {
  return zlib.brotliCompressSync(bytes, {params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}});
}
function gzip(bytes) { return zlib.gzipSync(bytes, {level: 9}); }

// Writes X.br and X.gz beside X; returns the smaller size.
function compress(file) {
  const bytes = fs.readFileSync(file);
  const br = brotli(bytes), gz = gzip(bytes);
  fs.writeFileSync(file + '.br', br);
  fs.writeFileSync(file + '.gz', gz);
  return Math.min(br.length, gz.length);
}

const sizes = {};
for (const name of loaded) {
  const file = path.join(folder, name);
  sizes[name] = {bytes: fs.statSync(file).size, wire: compress(file)};
}
const html = fs.readFileSync(page, 'utf8');
const marker = '/*DROPSHAFT_SIZES*/null';
if (!html.includes(marker)) throw new Error(`${page} has no ${marker} to fill in`);
fs.writeFileSync(page, html.replace(marker, JSON.stringify(sizes)));

for (const name of fs.readdirSync(folder)) {
  const file = path.join(folder, name);
  if (loaded.includes(name) || !compressible.includes(path.extname(name)) || !fs.statSync(file).isFile()) continue;
  compress(file);
}
const total = Object.values(sizes).reduce((sum, s) => sum + s.wire, 0);
console.log(`web: ${(total / 1e6).toFixed(2)} MB on the wire (${loaded.map(n => `${n} ${(sizes[n].wire / 1e6).toFixed(2)} MB`).join(', ')})`);
