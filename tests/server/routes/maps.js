'use strict';

// The map style every map loads, with raster tiles drawn here, so maps work offline: a dark
// two-tone checker with a grid line along each tile's top and left edge. The map runs in a web
// page of the program's own origin, so both answers allow every origin, as map servers do.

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

function reset() {
  brokenStyle = null;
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

const ANY_ORIGIN = { 'access-control-allow-origin': '*' };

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
        return { ...brokenStyle, headers: ANY_ORIGIN };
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
        },
        layers: [
          { id: 'background', type: 'background', paint: { 'background-color': COLOURS.background } },
          { id: 'tiles', type: 'raster', source: 'tiles' },
        ],
      };
      return { status: 200, body: style, headers: ANY_ORIGIN };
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
      const headers = { ...ANY_ORIGIN, 'content-type': 'image/png', 'cache-control': 'max-age=3600' };
      return { status: 200, body: tilePng(), headers };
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
};

module.exports = { routes, control, reset, COLOURS };
