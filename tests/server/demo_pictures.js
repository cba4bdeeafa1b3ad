'use strict';

// The demo's pictures, drawn from their names: record covers, flyers, band and venue photos and
// avatars, each in colours of its own, so the demo shows pictures instead of placeholders.
// Nothing is downloaded; every picture is made here once and kept.

const { encodePng } = require('./png');

const cache = new Map();

// A number from 0 to 1 for the name, the same every time.
function hashOf(name) {
  let hash = 2166136261;
  for (const char of name) {
    hash ^= char.codePointAt(0);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash / 2 ** 32;
}

function rgbOf(hue, saturation, lightness) {
  const k = (n) => (n + hue / 30) % 12;
  const a = saturation * Math.min(lightness, 1 - lightness);
  const f = (n) => lightness - a * Math.max(-1, Math.min(k(n) - 3, 9 - k(n), 1));
  return [f(0), f(8), f(4)].map((v) => Math.round(Math.max(0, Math.min(1, v)) * 255));
}

function mix(a, b, t) {
  return a.map((v, i) => Math.round(v + (b[i] - v) * t));
}

// A record cover: a vinyl with grooves on a coloured sleeve, its label in a second colour.
function cover(seed) {
  const hue = seed * 360;
  const sleeve = rgbOf(hue, 0.55, 0.35);
  const label = rgbOf((hue + 150) % 360, 0.7, 0.55);
  const size = 300;
  return encodePng(size, size, (x, y) => {
    const dx = x - size * 0.58;
    const dy = y - size / 2;
    const r = Math.hypot(dx, dy) / (size * 0.4);
    if (r < 0.28) {
      return r < 0.04 ? [20, 20, 20] : label;
    }
    if (r < 1) {
      const groove = 18 + 10 * (Math.sin(r * 90) > 0.6 ? 1 : 0) + 25 * Math.max(0, 1 - Math.abs(dx + dy) / (size * 0.2));
      return [groove, groove, groove];
    }
    return mix(sleeve, [10, 10, 10], y / size / 1.6);
  });
}

// A concert flyer: a dark sheet, a colour block with diagonal stripes, and bars of "text".
function flyer(seed) {
  const hue = seed * 360;
  const accent = rgbOf(hue, 0.85, 0.5);
  const paper = [236, 228, 210];
  const width = 360;
  const height = 510;
  return encodePng(width, height, (x, y) => {
    if (y < height * 0.45) {
      const stripe = Math.floor((x + y) / 24) % 2 === 0;
      return stripe ? accent : mix(accent, [0, 0, 0], 0.35);
    }
    const row = Math.floor((y - height * 0.5) / 34);
    const inRow = (y - height * 0.5) % 34 < 20;
    const length = width * (0.45 + 0.4 * ((seed * 7 + row * 0.37) % 1));
    if (row >= 0 && row < 4 && inRow && x > 28 && x < 28 + length) {
      return row === 0 ? accent : [30, 30, 30];
    }
    return paper;
  });
}

// A band on stage: dark room, spotlight cones in the band's colour, members as silhouettes.
function band(seed) {
  const light = rgbOf(seed * 360, 0.8, 0.55);
  const width = 400;
  const height = 260;
  const heads = [0.25, 0.5, 0.75].map((at, i) => ({ x: width * (at + (((seed * 10 + i) % 1) - 0.5) * 0.08), y: height * 0.52 }));
  return encodePng(width, height, (x, y) => {
    for (const head of heads) {
      const headHit = Math.hypot(x - head.x, y - head.y) < 16;
      const body = y > head.y + 12 && Math.abs(x - head.x) < 30 - (y - head.y) * 0.05;
      if (headHit || body) {
        return [8, 8, 8];
      }
    }
    let glow = 0;
    for (const head of heads) {
      const spread = (y / height) * 90 + 10;
      glow = Math.max(glow, Math.max(0, 1 - Math.abs(x - head.x) / spread) * (1 - y / height / 1.4));
    }
    return mix([14, 10, 18], light, glow * 0.8);
  });
}

// A venue at dusk: a sky fading to dark, a building with lit windows.
function venue(seed) {
  const sky = rgbOf(200 + seed * 80, 0.5, 0.45);
  const width = 400;
  const height = 260;
  return encodePng(width, height, (x, y) => {
    const left = width * 0.18;
    const right = width * 0.82;
    const top = height * (0.3 + seed * 0.15);
    if (x > left && x < right && y > top) {
      const wx = (x - left) % 40;
      const wy = (y - top) % 36;
      const lit = (Math.floor((x - left) / 40) * 3 + Math.floor((y - top) / 36) + Math.floor(seed * 7)) % 3 !== 0;
      if (wx > 10 && wx < 28 && wy > 10 && wy < 26 && y < height - 30) {
        return lit ? [250, 200, 90] : [40, 40, 50];
      }
      return [48, 42, 44];
    }
    return mix(sky, [12, 12, 24], y / height);
  });
}

// An avatar: a head and shoulders on a coloured ground.
function avatar(seed) {
  const ground = rgbOf(seed * 360, 0.55, 0.5);
  const skin = mix([240, 200, 170], [120, 80, 55], (seed * 13) % 1);
  const shirt = rgbOf((seed * 360 + 180) % 360, 0.3, 0.2);
  const size = 200;
  return encodePng(size, size, (x, y) => {
    if (Math.hypot(x - size / 2, y - size * 0.4) < size * 0.2) {
      return skin;
    }
    if (Math.hypot((x - size / 2) / 1.5, y - size * 1.02) < size * 0.4) {
      return shirt;
    }
    return ground;
  });
}

const KINDS = [
  [/^cover-/, cover],
  [/^flyer-/, flyer],
  [/^band-/, band],
  [/^(venue-|location-)/, venue],
];

// The PNG for a picture's file name; `folder` says where it was asked for ("avatars", "chats"
// or "images").
function demoPicture(folder, name) {
  const key = `${folder}/${name}`;
  if (!cache.has(key)) {
    const seed = hashOf(key);
    const draw = folder === 'images' ? (KINDS.find(([pattern]) => pattern.test(name))?.[1] ?? cover) : avatar;
    cache.set(key, draw(seed));
  }
  return cache.get(key);
}

module.exports = { demoPicture };
