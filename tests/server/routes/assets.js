'use strict';

// Images the seed points at (covers, band and venue pictures, flyers): every
// name answers the same small red PNG, so image views have something to load.

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGO4w8AARwzEcQBzgw3BtC9vrgAAAABJRU5ErkJggg==',
  'base64',
);

const routes = [
  {
    method: 'GET',
    path: '/images/:name',
    auth: 'none',
    body: null,
    handle(req) {
      if (!req.params.name.endsWith('.png')) {
        return { status: 404, body: { error: 'Bild nicht gefunden' } };
      }
      return { status: 200, body: PNG, headers: { 'content-type': 'image/png' } };
    },
  },
];

module.exports = { routes, PNG };
