'use strict';
// The page's icons, drawn from the game's own art: its night-blue ground,
// a row of two teal platforms with the hole between them, and the white
// ball dropping through it (the colours of game/scenes/UiKit.h and
// WorldTemplates.cpp). Written as PNGs (and a favicon.ico holding one) by
// web/finish-page.cjs.
const zlib = require('zlib');

const background = [0x14, 0x14, 0x1f];
const platform = [0x2e, 0xc4, 0xb6];
const ball = [0xf4, 0xf4, 0xf8];

// Distance from (x, y) to a rounded bar from (x0, y) to (x1, y) of half height r.
function inBar(x, y, x0, x1, cy, r) {
  const cx = Math.min(Math.max(x, x0 + r), x1 - r);
  return Math.hypot(x - cx, y - cy) <= r;
}

// The picture at `size` pixels; `inset` is the share of each side left to
// the ground (a maskable icon keeps its drawing in the middle 80 %), and
// `round` rounds the ground's corners (0: a full square, as a maskable icon
// must be).
function draw(size, {inset = 0.12, round = 0.22} = {}) {
  const samples = 4;  // per axis: edges are smooth
  const pixels = Buffer.alloc(size * size * 4);
  const art = (u, v) => {  // u, v in [0, 1] of the drawing's square
    const r = 0.055;
    if (Math.hypot(u - 0.5, v - 0.36) <= 0.105) return ball;
    if (inBar(u, v, 0.02, 0.36, 0.62, r) || inBar(u, v, 0.64, 0.98, 0.62, r)) return platform;
    if (inBar(u, v, 0.02, 0.22, 0.86, r) || inBar(u, v, 0.50, 0.98, 0.86, r)) return platform.map((c, i) => (c + background[i]) >> 1);
    return background;
  };
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const sum = [0, 0, 0, 0];
      for (let sy = 0; sy < samples; ++sy) {
        for (let sx = 0; sx < samples; ++sx) {
          const px = (x + (sx + 0.5) / samples) / size, py = (y + (sy + 0.5) / samples) / size;
          // The rounded square of the ground.
          const k = round / 2;
          const qx = Math.min(Math.max(px, k), 1 - k), qy = Math.min(Math.max(py, k), 1 - k);
          if (round > 0 && Math.hypot(px - qx, py - qy) > k) continue;
          const u = (px - inset) / (1 - 2 * inset), v = (py - inset) / (1 - 2 * inset);
          const c = u >= 0 && u <= 1 && v >= 0 && v <= 1 ? art(u, v) : background;
          sum[0] += c[0]; sum[1] += c[1]; sum[2] += c[2]; sum[3] += 255;
        }
      }
      const n = samples * samples, o = (y * size + x) * 4;
      const a = sum[3] / n;
      for (let i = 0; i < 3; ++i) pixels[o + i] = a > 0 ? Math.round(sum[i] / n * 255 / a) : 0;
      pixels[o + 3] = Math.round(a);
    }
  }
  return pixels;
}

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}
// An 8-bit RGBA PNG of `size` × `size` pixels.
function encodePng(size, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; header[9] = 6;  // 8 bits, RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows, {level: 9})), chunk('IEND', Buffer.alloc(0))]);
}
// An .ico holding one PNG (as browsers read them).
function encodeIco(size, png) {
  const head = Buffer.alloc(22);
  head.writeUInt16LE(0, 0); head.writeUInt16LE(1, 2); head.writeUInt16LE(1, 4);
  head[6] = size >= 256 ? 0 : size; head[7] = size >= 256 ? 0 : size;
  head.writeUInt16LE(1, 10); head.writeUInt16LE(32, 12);
  head.writeUInt32LE(png.length, 14); head.writeUInt32LE(22, 18);
  return Buffer.concat([head, png]);
}

// name → bytes of every icon file the page has.
function icons() {
  const files = {};
  for (const size of [192, 512]) files[`icon-${size}.png`] = encodePng(size, draw(size));
  files['icon-maskable-512.png'] = encodePng(512, draw(512, {inset: 0.2, round: 0}));
  files['favicon.ico'] = encodeIco(32, encodePng(32, draw(32, {inset: 0.06, round: 0.25})));
  files['apple-touch-icon.png'] = encodePng(180, draw(180, {inset: 0.14, round: 0}));
  return files;
}

module.exports = {icons, background};
