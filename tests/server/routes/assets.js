'use strict';

// Images the seed points at (covers, band and venue pictures, flyers, and the avatars stored
// as paths on the station web site, /site/...): for the tests every name answers the same small
// red PNG, so image views have something to load; the demo draws a picture for each name. Like
// a web server's static files they may be cached for a minute.

const { demoPicture } = require('../demo_pictures');

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGO4w8AARwzEcQBzgw3BtC9vrgAAAABJRU5ErkJggg==',
  'base64',
);

// The seed's images are PNG; avatars uploaded on the double are stored as JPEG names.
const SEED_IMAGE = /\.png$/;
const UPLOAD = /\.(png|jpe?g)$/;

function picture(ctx, folder, name, pattern) {
  if (!pattern.test(name)) {
    return { status: 404, body: { error: 'Bild nicht gefunden' } };
  }
  return {
    status: 200,
    body: ctx.demo ? demoPicture(folder, name) : PNG,
    headers: { 'content-type': 'image/png', 'cache-control': 'public, max-age=60' },
  };
}

const routes = [
  {
    method: 'GET',
    path: '/images/:name',
    auth: 'none',
    body: null,
    handle: (req, ctx) => picture(ctx, 'images', req.params.name, SEED_IMAGE),
  },
  {
    // Flyers and other seed pictures as the station web site serves them: "/images/x.png"
    // stored, resolved below /site.
    method: 'GET',
    path: '/site/images/:name',
    auth: 'none',
    body: null,
    handle: (req, ctx) => picture(ctx, 'images', req.params.name, SEED_IMAGE),
  },
  {
    // The station web site's uploads: "/uploads/avatars/bernd.png" stored, resolved below /site.
    method: 'GET',
    path: '/site/uploads/:folder/:name',
    auth: 'none',
    body: null,
    handle: (req, ctx) => picture(ctx, req.params.folder, req.params.name, UPLOAD),
  },
];

module.exports = { routes, PNG };
