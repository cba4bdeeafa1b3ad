'use strict';

// The stations' now-playing services (AzuraCast layout) and their streams. The
// home station answers one station object; a partner server answers a list of
// all its stations, of which the app reads the first.

const { withBase } = require('../seed_build');

// Silent MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, mono): enough for a
// player to open the stream, decode and reach its end.
const FRAME_BYTES = 417;
const SILENT_FRAME = Buffer.alloc(FRAME_BYTES);
Buffer.from([0xff, 0xfb, 0x90, 0xc4]).copy(SILENT_FRAME);
const STREAM = Buffer.concat(Array(20).fill(SILENT_FRAME));

const nowPlaying = (key, httpPath) => ({
  method: 'GET',
  path: httpPath,
  auth: 'none',
  body: null,
  handle(req, ctx) {
    return { status: 200, body: withBase(ctx.state.data.nowPlaying[key], ctx.baseUrl) };
  },
});

function knownStreams(state) {
  return Object.values(state.data.nowPlaying)
    .flat()
    .map((entry) => entry.station.shortcode);
}

const routes = [
  nowPlaying('radio-kalvory', '/api/nowplaying/radio-kalvory'),
  nowPlaying('kellerfunk', '/kellerfunk/api/nowplaying'),
  nowPlaying('bruchwelle', '/bruchwelle/api/nowplaying'),
  {
    method: 'GET',
    path: '/listen/:station/radio.mp3',
    auth: 'none',
    query: { optional: ['t'] },
    body: null,
    handle(req, ctx) {
      if (!knownStreams(ctx.state).includes(req.params.station)) {
        return { status: 404, body: { error: 'Stream nicht gefunden' } };
      }
      return { status: 200, body: STREAM, headers: { 'content-type': 'audio/mpeg', 'cache-control': 'no-cache' } };
    },
  },
];

module.exports = { routes };
