'use strict';

// The map style every map loads, with raster tiles drawn here, so maps work offline: a dark
// two-tone checker with a grid line along each tile's top and left edge, plus a sprite and a label
// layer over the whole world whose glyph ranges hold no glyphs, so every map loads both and
// draws nothing of them. Every map answer allows every origin, as map
// servers do, unless a test switches that off to play a server that sends no CORS headers.

const { BadControlRequest, expectKeys, expectWhole } = require('../control');
const { encodePng } = require('../png');

const TILE_SIZE = 256;
const MAX_ZOOM = 14;
const CHECKER = 32;
const COLOURS = {
  background: '#000000',
  dark: [0x1b, 0x2a, 0x38],
  light: [0x24, 0x37, 0x46],
  grid: [0x41, 0x60, 0x7a],
};

// A broken style that tests set up (status and raw body), until the next reset.
let brokenStyle = null;
// Whether map answers carry CORS headers, until the next reset.
let sendCors = true;

function reset() {
  brokenStyle = null;
  sendCors = true;
}

const ANY_ORIGIN = { 'access-control-allow-origin': '*' };

function cors() {
  return sendCors ? ANY_ORIGIN : {};
}

let tile = null;
function tilePng() {
  tile ??= encodePng(TILE_SIZE, TILE_SIZE, (x, y) => {
    if (x === 0 || y === 0) {
      return COLOURS.grid;
    }
    return (Math.floor(x / CHECKER) + Math.floor(y / CHECKER)) % 2 === 0 ? COLOURS.dark : COLOURS.light;
  });
  return tile;
}

// The sprite: one 8 px white square.
const SPRITE_SIZE = 8;
let sprite = null;
function spritePng() {
  sprite ??= encodePng(SPRITE_SIZE, SPRITE_SIZE, () => [0xff, 0xff, 0xff]);
  return sprite;
}

const INTEGER = /^\d{1,5}$/;

function tileAddress(params) {
  const yMatch = /^(\d{1,5})\.png$/.exec(params.y);
  if (!INTEGER.test(params.z) || !INTEGER.test(params.x) || !yMatch) {
    return null;
  }
  const [z, x, y] = [Number(params.z), Number(params.x), Number(yMatch[1])];
  const count = 2 ** z;
  return z <= MAX_ZOOM && x < count && y < count ? { z, x, y } : null;
}

const routes = [
  {
    method: 'GET',
    path: '/api/map-style',
    auth: 'none',
    body: null,
    handle(req, ctx) {
      if (brokenStyle) {
        return { ...brokenStyle, headers: cors() };
      }
      const style = {
        version: 8,
        name: 'Lumtra Testkarte',
        sources: {
          tiles: {
            type: 'raster',
            tiles: [`${ctx.baseUrl}/map-tiles/{z}/{x}/{y}.png`],
            tileSize: TILE_SIZE,
            maxzoom: MAX_ZOOM,
            attribution: 'Lumtra Testkarte',
          },
          world: {
            type: 'geojson',
            data: {
              type: 'Feature',
              geometry: { type: 'Polygon', coordinates: [[[-180, -85], [180, -85], [180, 85], [-180, 85], [-180, -85]]] },
              properties: {},
            },
          },
        },
        sprite: `${ctx.baseUrl}/map-sprite/sprite`,
        glyphs: `${ctx.baseUrl}/map-glyphs/{fontstack}/{range}.pbf`,
        layers: [
          { id: 'background', type: 'background', paint: { 'background-color': COLOURS.background } },
          { id: 'tiles', type: 'raster', source: 'tiles' },
          { id: 'labels', type: 'symbol', source: 'world', layout: { 'text-field': 'Lumtra' } },
        ],
      };
      return { status: 200, body: style, headers: cors() };
    },
  },
  {
    // The last segment is "<y>.png".
    method: 'GET',
    path: '/map-tiles/:z/:x/:y',
    auth: 'none',
    body: null,
    handle(req) {
      if (!tileAddress(req.params)) {
        return { status: 404, body: { error: 'Kachel nicht gefunden' } };
      }
      const headers = { ...cors(), 'content-type': 'image/png', 'cache-control': 'max-age=3600' };
      return { status: 200, body: tilePng(), headers };
    },
  },
  {
    // "sprite.json" or "sprite.png", at the map's pixel ratio "sprite@2x...".
    method: 'GET',
    path: '/map-sprite/:file',
    auth: 'none',
    body: null,
    handle(req) {
      const match = /^sprite(@2x)?\.(json|png)$/.exec(req.params.file);
      if (!match) {
        return { status: 404, body: { error: 'Sprite nicht gefunden' } };
      }
      if (match[2] === 'png') {
        return { status: 200, body: spritePng(), headers: { ...cors(), 'content-type': 'image/png' } };
      }
      const square = { x: 0, y: 0, width: SPRITE_SIZE, height: SPRITE_SIZE, pixelRatio: match[1] ? 2 : 1 };
      return { status: 200, body: { square }, headers: cors() };
    },
  },
  {
    // A range of 256 code points of a font stack; the double's ranges hold no glyphs.
    method: 'GET',
    path: '/map-glyphs/:fontstack/:range',
    auth: 'none',
    body: null,
    handle(req) {
      if (!/^\d{1,5}-\d{1,5}\.pbf$/.test(req.params.range)) {
        return { status: 404, body: { error: 'Zeichen nicht gefunden' } };
      }
      return {
        status: 200,
        body: Buffer.alloc(0),
        headers: { ...cors(), 'content-type': 'application/x-protobuf' },
      };
    },
  },
];

const control = {
  // From now on the style answers `status` with the text `raw` (default: 500 and an error).
  'POST /__test/map-style': ({ body }) => {
    expectKeys(body, ['status', 'raw']);
    if (body.raw !== undefined && typeof body.raw !== 'string') {
      throw new BadControlRequest('"raw" must be a string');
    }
    brokenStyle = { status: expectWhole(body, 'status', 500, 100, 599), raw: body.raw ?? '{"error":"kaputt"}' };
    return { ok: true };
  },
  // {"send": false}: from now on no map answer carries a CORS header.
  'POST /__test/map-cors': ({ body }) => {
    expectKeys(body, ['send']);
    if (typeof body.send !== 'boolean') {
      throw new BadControlRequest('"send" is true or false');
    }
    sendCors = body.send;
    return { ok: true };
  },
};

module.exports = { routes, control, reset, COLOURS };
