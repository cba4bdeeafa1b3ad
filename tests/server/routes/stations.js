'use strict';

// The stations' now-playing services (AzuraCast layout) and their streams. The
// home station answers one station object; a partner server answers a list of
// all its stations, of which the app reads the first.
//
// A stream is an endless MP3 tone, paced like a radio: a burst of a few seconds
// so a player can start at once, then real time, until the client goes. Tests
// set per station how its stream behaves.

const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { withBase } = require('../seed_build');
const { BadControlRequest, expectKeys, expectText, expectWhole } = require('../control');

// 128 kbit/s: the tone's bytes per second.
const BYTE_RATE = 16000;
const BURST_SECONDS = 3;
const TICK_MS = 100;
const MODES = ['normal', 'missing', 'silent', 'end'];

// Made by ffmpeg in the background from the double's start on, and kept in the
// temporary folder for the doubles after it: whole MP3 frames without tags, so
// the tone loops without a seam in the frame sequence.
const TONE_FILE = path.join(os.tmpdir(), 'lumtra-double-tone-440hz-128k.mp3');
let tone = null;
function makeTone() {
  return new Promise((resolve, reject) => {
    const args = [
      '-hide_banner', '-loglevel', 'error',
      '-f', 'lavfi', '-i', 'sine=frequency=440:duration=4',
      '-ac', '1', '-ar', '44100', '-c:a', 'libmp3lame', '-b:a', '128k',
      '-write_xing', '0', '-id3v2_version', '0', '-f', 'mp3', 'pipe:1',
    ];
    execFile('ffmpeg', args, { encoding: 'buffer', maxBuffer: 1 << 20 }, (error, stdout) => {
      if (error) {
        reject(error);
        return;
      }
      const partial = `${TONE_FILE}.${process.pid}`;
      fs.promises
        .writeFile(partial, stdout)
        .then(() => fs.promises.rename(partial, TONE_FILE))
        .catch(() => {})
        .finally(() => resolve(stdout));
    });
  });
}
function toneBytes() {
  tone ??= fs.promises.readFile(TONE_FILE).catch(makeTone);
  tone.catch(() => (tone = null));
  return tone;
}

// How each station's stream behaves: { mode, afterMs } by shortcode.
const behaviour = new Map();

function reset() {
  behaviour.clear();
}

// Writes the tone from `start` on: the burst at once, then one tick's worth
// every tick, until the client goes or `endAfterMs` passed.
function pace(res, bytes, endAfterMs) {
  let offset = 0;
  const take = (count) => {
    const chunks = [];
    while (count > 0) {
      const piece = bytes.subarray(offset, offset + count);
      chunks.push(piece);
      count -= piece.length;
      offset = (offset + piece.length) % bytes.length;
    }
    return Buffer.concat(chunks);
  };
  res.write(take(BURST_SECONDS * BYTE_RATE));
  const timer = setInterval(() => res.write(take((BYTE_RATE * TICK_MS) / 1000)), TICK_MS);
  const ending = endAfterMs === undefined ? null : setTimeout(() => res.end(), endAfterMs);
  res.on('close', () => {
    clearInterval(timer);
    clearTimeout(ending);
  });
}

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
    query: { optional: ['t', 'sid'] },
    body: null,
    async handle(req, ctx) {
      const { mode, afterMs } = behaviour.get(req.params.station) ?? { mode: 'normal' };
      if (!knownStreams(ctx.state).includes(req.params.station) || mode === 'missing') {
        return { status: 404, body: { error: 'Stream nicht gefunden' } };
      }
      const headers = { 'content-type': 'audio/mpeg', 'cache-control': 'no-cache' };
      if (mode === 'silent') {
        return { status: 200, headers, stream: (res) => res.flushHeaders() };
      }
      const bytes = await toneBytes();
      return { status: 200, headers, stream: (res) => pace(res, bytes, mode === 'end' ? afterMs : undefined) };
    },
  },
];

const control = {
  // How a station's stream answers from now on: "normal", "missing" (404),
  // "silent" (headers, then nothing) or "end" (the tone, ended after `afterMs`).
  'POST /__test/stations/stream': ({ body }) => {
    expectKeys(body, ['station', 'mode', 'afterMs']);
    const station = expectText(body, 'station');
    const mode = expectText(body, 'mode');
    if (!MODES.includes(mode)) {
      throw new BadControlRequest(`"mode" must be one of ${MODES.join(', ')}`);
    }
    if ((mode === 'end') !== (body.afterMs !== undefined)) {
      throw new BadControlRequest('"afterMs" belongs to the mode "end" alone');
    }
    behaviour.set(station, { mode, afterMs: mode === 'end' ? expectWhole(body, 'afterMs', 0, 0) : undefined });
    return { ok: true };
  },
};

toneBytes().catch((error) => process.stderr.write(`[double] no stream tone: ${error.message}\n`));

module.exports = { routes, control, reset };
