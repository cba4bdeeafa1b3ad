'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const { useDouble } = require('./double_process');
const { crc32 } = require('./png');
const { COLOURS } = require('./routes/maps');

const double = useDouble();
const { api, control } = double;

// The chunks of a PNG file, each checked against its CRC.
function pngChunks(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const chunks = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const typeAndData = bytes.subarray(at + 4, at + 8 + length);
    assert.equal(bytes.readUInt32BE(at + 8 + length), crc32(typeAndData));
    chunks.push({ type: typeAndData.subarray(0, 4).toString('latin1'), data: typeAndData.subarray(4) });
    at += 12 + length;
  }
  return chunks;
}

test('the map style has a background, one raster source of 256 px tiles up to zoom 14 and a label layer from the double', async () => {
  const answer = await api('GET', '/api/map-style');
  assert.equal(answer.status, 200);
  assert.equal(answer.headers['access-control-allow-origin'], '*');
  const style = answer.json;
  assert.equal(style.version, 8);
  assert.deepEqual(style.layers.map((layer) => layer.type), ['background', 'raster', 'symbol']);
  assert.deepEqual(Object.keys(style.sources), ['tiles', 'world']);
  assert.equal(style.sprite, `${double.base}/map-sprite/sprite`);
  assert.equal(style.glyphs, `${double.base}/map-glyphs/{fontstack}/{range}.pbf`);
  const { tiles, tileSize, maxzoom, type } = style.sources.tiles;
  assert.deepEqual([type, tileSize, maxzoom], ['raster', 256, 14]);
  assert.deepEqual(tiles, [`${double.base}/map-tiles/{z}/{x}/{y}.png`]);
});

test('a tile is a 256 px PNG of the two checker colours with a grid line along its top and left edge', async () => {
  const response = await fetch(`${double.base}/map-tiles/3/4/2.png`);
  assert.equal(response.status, 200);
  assert.equal(response.headers.get('content-type'), 'image/png');
  assert.equal(response.headers.get('access-control-allow-origin'), '*');
  const chunks = pngChunks(Buffer.from(await response.arrayBuffer()));
  assert.deepEqual(chunks.map((chunk) => chunk.type), ['IHDR', 'IDAT', 'IEND']);
  const header = chunks[0].data;
  assert.deepEqual([header.readUInt32BE(0), header.readUInt32BE(4), header[8], header[9]], [256, 256, 8, 2]);

  const pixels = zlib.inflateSync(chunks[1].data);
  const rowLength = 1 + 256 * 3;
  assert.equal(pixels.length, rowLength * 256);
  const colourAt = (x, y) => [...pixels.subarray(y * rowLength + 1 + x * 3, y * rowLength + 4 + x * 3)];
  assert.deepEqual(colourAt(0, 100), COLOURS.grid);
  assert.deepEqual(colourAt(100, 0), COLOURS.grid);
  assert.deepEqual(colourAt(10, 10), COLOURS.dark);
  assert.deepEqual(colourAt(40, 10), COLOURS.light);
  assert.deepEqual(colourAt(40, 40), COLOURS.dark);
});

test('a test can break the style until the next reset', async () => {
  await control('POST', 'map-style', { status: 200, raw: 'kein JSON' });
  const broken = await api('GET', '/api/map-style');
  assert.deepEqual([broken.status, broken.text], [200, 'kein JSON']);
  assert.equal(broken.headers['access-control-allow-origin'], '*');
  await control('POST', 'map-style', {});
  assert.equal((await api('GET', '/api/map-style')).status, 500);

  await control('POST', 'reset');
  assert.equal((await api('GET', '/api/map-style')).json.version, 8);
});

test('tiles outside the world or beyond zoom 14 are not found', async () => {
  for (const urlPath of ['/map-tiles/3/8/0.png', '/map-tiles/3/0/8.png', '/map-tiles/15/0/0.png', '/map-tiles/1/0/0.jpg', '/map-tiles/a/0/0.png', '/map-tiles/-1/0/0.png']) {
    const answer = await api('GET', urlPath);
    assert.equal(answer.status, 404, urlPath);
  }
  const good = await api('GET', '/map-tiles/14/16383/16383.png');
  assert.equal(good.status, 200);
  assert.deepEqual(await control('GET', 'contract-failures'), []);
});

test('the sprite and glyph ranges of the style are served', async () => {
  const json = await api('GET', '/map-sprite/sprite@2x.json');
  assert.deepEqual(json.json, { square: { x: 0, y: 0, width: 8, height: 8, pixelRatio: 2 } });
  const sheet = await fetch(`${double.base}/map-sprite/sprite.png`);
  assert.equal(sheet.headers.get('content-type'), 'image/png');
  assert.deepEqual(pngChunks(Buffer.from(await sheet.arrayBuffer())).map((chunk) => chunk.type), ['IHDR', 'IDAT', 'IEND']);
  const glyphs = await fetch(`${double.base}/map-glyphs/Open%20Sans%20Regular/0-255.pbf`);
  assert.equal(glyphs.status, 200);
  assert.equal((await glyphs.arrayBuffer()).byteLength, 0);
  assert.equal((await api('GET', '/map-sprite/other.json')).status, 404);
  assert.equal((await api('GET', '/map-glyphs/Open%20Sans%20Regular/abc.pbf')).status, 404);
});

test('a test can switch off the CORS headers of every map answer until the next reset', async () => {
  const paths = ['/api/map-style', '/map-tiles/3/4/2.png', '/map-sprite/sprite.json', '/map-sprite/sprite.png',
    '/map-glyphs/Open%20Sans%20Regular/0-255.pbf'];
  const allowed = async () => Promise.all(paths.map(async (urlPath) =>
    (await fetch(`${double.base}${urlPath}`)).headers.get('access-control-allow-origin')));
  assert.deepEqual(await allowed(), paths.map(() => '*'));
  await control('POST', 'map-cors', { send: false });
  assert.deepEqual(await allowed(), paths.map(() => null));
  await control('POST', 'reset');
  assert.deepEqual(await allowed(), paths.map(() => '*'));
});
