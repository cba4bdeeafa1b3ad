'use strict';

// Media a scripted participant sends: a 440 Hz tone as Opus packets and a test picture as VP8
// frames, encoded once by ffmpeg and then sent in a loop. Without ffmpeg the tone falls back to
// Opus silence and the picture to nothing.

const { execFile } = require('node:child_process');

// One 20-ms Opus frame of silence.
const OPUS_SILENCE = Buffer.from([0xf8, 0xff, 0xfe]);

function run(args) {
  return new Promise((resolve) => {
    execFile('ffmpeg', args, { encoding: 'buffer', maxBuffer: 64 * 1024 * 1024 }, (error, stdout) =>
      resolve(error ? null : stdout),
    );
  });
}

// The packets of an Ogg stream, in order.
function oggPackets(data) {
  const packets = [];
  let pending = [];
  let offset = 0;
  while (offset + 27 <= data.length && data.toString('latin1', offset, offset + 4) === 'OggS') {
    const segments = data[offset + 26];
    const table = data.subarray(offset + 27, offset + 27 + segments);
    let body = offset + 27 + segments;
    for (const size of table) {
      pending.push(data.subarray(body, body + size));
      body += size;
      if (size < 255) {
        packets.push(Buffer.concat(pending));
        pending = [];
      }
    }
    offset = body;
  }
  return packets;
}

// The frames of an IVF file, each { data, key }.
function ivfFrames(data) {
  const frames = [];
  if (data.length < 32 || data.toString('latin1', 0, 4) !== 'DKIF') {
    return frames;
  }
  let offset = data.readUInt16LE(6);
  while (offset + 12 <= data.length) {
    const size = data.readUInt32LE(offset);
    const frame = data.subarray(offset + 12, offset + 12 + size);
    frames.push({ data: frame, key: (frame[0] & 0x01) === 0 });
    offset += 12 + size;
  }
  return frames;
}

let tonePromise = null;
const pictures = new Map();

// 20-ms Opus packets of a tone, two seconds long.
function tonePackets() {
  tonePromise ??= run([
    '-hide_banner', '-loglevel', 'error', '-f', 'lavfi', '-i', 'sine=frequency=440:duration=2',
    '-ac', '1', '-ar', '48000', '-c:a', 'libopus', '-frame_duration', '20', '-f', 'ogg', 'pipe:1',
  ]).then((ogg) => {
    // The first two packets are the stream's head and tags.
    const packets = ogg ? oggPackets(ogg).slice(2) : [];
    return packets.length > 0 ? packets : [OPUS_SILENCE];
  });
  return tonePromise;
}

// The test picture: as a camera sends it.
const PICTURE = { width: 640, height: 480, fps: 20 };

// VP8 frames of the test picture in `size` (the camera's by default), two seconds long, a key
// frame every second.
function pictureFrames({ width, height } = PICTURE) {
  const { fps } = PICTURE;
  const key = `${width}x${height}`;
  if (!pictures.has(key)) {
    const frames = run([
      '-hide_banner', '-loglevel', 'error', '-f', 'lavfi', '-i', `testsrc=size=${key}:rate=${fps}:duration=2`,
      // Grain, so that every part of the picture has detail: the pattern's bars are flat colour.
      // The same grain in every frame: grain that changes per frame is more than the bit rate
      // carries, so only the key frames would show it.
      '-vf', 'noise=alls=24',
      '-c:v', 'libvpx', '-b:v', '800k', '-g', `${fps}`, '-deadline', 'realtime', '-f', 'ivf', 'pipe:1',
    ]);
    pictures.set(key, frames.then((ivf) => (ivf ? ivfFrames(ivf) : [])));
  }
  return pictures.get(key);
}

module.exports = { tonePackets, pictureFrames, PICTURE, OPUS_SILENCE };
