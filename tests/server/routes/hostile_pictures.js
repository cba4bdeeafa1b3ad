'use strict';

// Pictures a member could post to hurt every reader: a body that never ends and a small PNG
// that decodes to a huge image. Only the program's limits keep them out.

const { encodePng, encodeUniformPng } = require('../png');

const MIB = 1024 * 1024;
const ENDLESS_BYTES = 800 * MIB;
const HUGE_SIDE = 5600;

let huge = null;

// 5600 × 5600 of one grey: about 90 KB on the wire, 120 MiB decoded.
function hugePng() {
  huge ??= encodePng(HUGE_SIDE, HUGE_SIDE, () => [128, 128, 128]);
  return huge;
}

// Squares of one grey by side: 4000 decodes whole to just under the picture limit (61 MiB), 8000
// far past it (244 MiB); each is a few hundred KB on the wire.
const SQUARE_SIDES = [4000, 8000];
const squares = new Map();

function squarePng(side) {
  if (!squares.has(side)) {
    squares.set(side, encodeUniformPng(side, side, [96, 96, 96]));
  }
  return squares.get(side);
}

// A PNG signature, then 800 MiB of zeros without a length, as fast as the client takes them.
function sendEndless(res) {
  const block = Buffer.alloc(MIB);
  block.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  let sent = 0;
  const more = () => {
    while (sent < ENDLESS_BYTES && !res.destroyed) {
      sent += block.length;
      if (!res.write(block)) {
        res.once('drain', more);
        return;
      }
    }
    if (!res.destroyed) {
      res.end();
    }
  };
  more();
}

const routes = [
  {
    method: 'GET',
    path: '/hostile/endless.png',
    auth: 'none',
    body: null,
    handle() {
      return { status: 200, headers: { 'content-type': 'image/png' }, stream: sendEndless };
    },
  },
  {
    method: 'GET',
    path: '/hostile/huge.png',
    auth: 'none',
    body: null,
    handle() {
      return { status: 200, headers: { 'content-type': 'image/png', 'cache-control': 'no-store' }, body: hugePng() };
    },
  },
  {
    // `copy` names copies of one square, so that a viewer decodes each on its own.
    method: 'GET',
    path: '/hostile/square/:side/:copy',
    auth: 'none',
    body: null,
    handle(request) {
      const side = Number(request.params.side);
      if (!SQUARE_SIDES.includes(side)) {
        return { status: 404, body: { error: 'no such square' } };
      }
      return { status: 200, headers: { 'content-type': 'image/png', 'cache-control': 'no-store' }, body: squarePng(side) };
    },
  },
];

module.exports = { routes };
