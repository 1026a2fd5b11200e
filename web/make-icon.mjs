// Draws the home-screen icon (a track running into the distance with a stack of cubes on it) and
// writes it as PNG at the sizes the manifest names, with the manifest, into the site directory.
//   node make-icon.mjs SITE_DIR MANIFEST
import { writeFileSync, copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function png(size, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bit depth
  header[9] = 6;  // RGBA
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0;  // no filter
    rgba.copy(raw, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

// The picture in unit coordinates (0..1, y down): the colour at a point, later shapes on top.
const cubes = [[0.50, 0.70, '#3fb6f0'], [0.50, 0.61, '#f05a5a'], [0.50, 0.52, '#7ad25b'], [0.50, 0.43, '#ffd23f']];
function hex(c) { return [1, 3, 5].map(i => parseInt(c.slice(i, i + 2), 16)); }
function colourAt(x, y) {
  // Sky to sunset.
  let c = [240 - 60 * y, 138 + 20 * y, 36 + 40 * y];
  // The track: a trapezoid from the bottom edge to the horizon.
  const horizon = 0.28;
  if (y > horizon) {
    const t = (y - horizon) / (1 - horizon);
    const half = 0.06 + 0.40 * t;
    if (Math.abs(x - 0.5) < half) {
      c = [38, 52, 74];
      const stripe = Math.abs(x - 0.5) < 0.012 + 0.02 * t && Math.floor(Math.pow(t, 0.5) * 9) % 2 === 0;
      if (stripe) c = [230, 235, 240];
    }
  }
  // The stack of cubes, each with a lighter top.
  for (const [cx, cy, col] of cubes) {
    const s = 0.085;
    if (Math.abs(x - cx) < s && Math.abs(y - cy) < s * 0.5) c = hex(col);
    if (Math.abs(x - cx) < s && y < cy - s * 0.5 && y > cy - s * 0.75) c = hex(col).map(v => Math.min(255, v + 50));
  }
  return c;
}

function draw(size) {
  const rgba = Buffer.alloc(size * size * 4);
  const n = 4;  // 4 x 4 samples per pixel
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const c = colourAt((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size);
          for (let k = 0; k < 3; k++) sum[k] += c[k];
        }
      }
      const o = (py * size + px) * 4;
      for (let k = 0; k < 3; k++) rgba[o + k] = Math.round(sum[k] / (n * n));
      rgba[o + 3] = 255;
    }
  }
  return png(size, rgba);
}

const [site, manifest] = process.argv.slice(2);
for (const size of [192, 512]) writeFileSync(join(site, `icon-${size}.png`), draw(size));
copyFileSync(manifest, join(site, 'manifest.webmanifest'));
