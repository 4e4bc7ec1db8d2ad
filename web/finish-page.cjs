'use strict';
// The last step of the page's build, after the link:
//   node web/finish-page.cjs BUILD-WEB/app FONT
// copies the whole font beside the page (dropshaft-font.ttf, fetched after
// the first frame: the data file holds only its first glyphs), writes the
// files' sizes into dropshaft.html (its loading bar is over all the bytes
// the first frame waits for), the icons, the manifest and the service
// worker (with this build's version: a hash of its files), then a
// compressed copy of every file worth compressing beside it (X.br, X.gz),
// which web/serving.cjs sends to browsers that take them.
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {icons, background} = require('./icons.cjs');

const folder = path.resolve(process.argv[2] || '.');
const page = path.join(folder, 'dropshaft.html');
const loaded = ['dropshaft.js', 'dropshaft.wasm', 'dropshaft.data'];
const compressible = ['.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.svg', '.txt', '.ttf'];
const wholeFont = 'dropshaft-font.ttf';
if (process.argv[3]) fs.copyFileSync(process.argv[3], path.join(folder, wholeFont));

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

// What makes the page installable: its icons and manifest.
const drawn = icons();
for (const [name, bytes] of Object.entries(drawn)) fs.writeFileSync(path.join(folder, name), bytes);
const hex = c => '#' + c.map(v => v.toString(16).padStart(2, '0')).join('');
const manifest = {
  name: 'Dropshaft', short_name: 'Dropshaft', description: 'Steer a falling ball down an endless shaft of platforms.',
  id: './dropshaft.html', start_url: './dropshaft.html', scope: './', display: 'standalone', orientation: 'portrait',
  background_color: hex(background), theme_color: hex(background),
  icons: [
    {src: 'icon-192.png', sizes: '192x192', type: 'image/png', purpose: 'any'},
    {src: 'icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any'},
    {src: 'icon-maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable'},
  ],
};
fs.writeFileSync(path.join(folder, 'dropshaft.webmanifest'), JSON.stringify(manifest, null, 1) + '\n');

// The service worker keeps every file of this build; its version changes
// with any of them.
const offline = ['dropshaft.html', ...loaded, 'dropshaft.webmanifest', ...Object.keys(drawn)];
if (fs.existsSync(path.join(folder, wholeFont))) offline.push(wholeFont);
const hash = crypto.createHash('sha256');
for (const name of offline) hash.update(name).update(fs.readFileSync(path.join(folder, name)));
const worker = fs.readFileSync(path.join(__dirname, 'sw.js'), 'utf8')
  .replace('/*DROPSHAFT_VERSION*/', hash.digest('hex').slice(0, 16))
  .replace('/*DROPSHAFT_FILES*/[]', JSON.stringify(offline));
fs.writeFileSync(path.join(folder, 'sw.js'), worker);

for (const name of fs.readdirSync(folder)) {
  const file = path.join(folder, name);
  if (loaded.includes(name) || !compressible.includes(path.extname(name)) || !fs.statSync(file).isFile()) continue;
  compress(file);
}
const total = Object.values(sizes).reduce((sum, s) => sum + s.wire, 0);
console.log(`web: ${(total / 1e6).toFixed(2)} MB on the wire (${loaded.map(n => `${n} ${(sizes[n].wire / 1e6).toFixed(2)} MB`).join(', ')})`);
