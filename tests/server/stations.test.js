'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const { useDouble } = require('./double_process');

const double = useDouble();
const { control } = double;

// Opens a stream and gathers what arrives within `forMs`, then goes away; `ended` says whether
// the double ended the stream first.
function listen(urlPath, forMs, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get(new URL(urlPath, double.base), { headers }, (response) => {
      const chunks = [];
      const arrivals = [];
      let ended = false;
      const started = Date.now();
      response.on('data', (chunk) => {
        chunks.push(chunk);
        arrivals.push({ at: Date.now() - started, size: chunk.length });
      });
      response.on('end', () => (ended = true));
      setTimeout(() => {
        request.destroy();
        resolve({ status: response.statusCode, headers: response.headers, bytes: Buffer.concat(chunks), arrivals, ended });
      }, forMs);
    });
    request.on('error', (error) => (error.code === 'ECONNRESET' ? null : reject(error)));
  });
}

const bytesBy = (arrivals, ms) => arrivals.filter((entry) => entry.at <= ms).reduce((sum, entry) => sum + entry.size, 0);

test('a stream is an MP3 tone: a burst, then real time, until the client goes', async () => {
  const stream = await listen('/listen/radio-kalvory/radio.mp3?t=1700000000000', 1500, { 'user-agent': 'lumtra/1.0.0 (Macintosh)' });
  assert.equal(stream.status, 200);
  assert.equal(stream.headers['content-type'], 'audio/mpeg');
  // MPEG-1 Layer III frame sync at the start.
  assert.equal(stream.bytes[0], 0xff);
  assert.equal(stream.bytes[1] & 0xe0, 0xe0);
  // Three seconds at 16000 bytes per second at once, then about 16000 per second.
  assert.ok(bytesBy(stream.arrivals, 300) >= 48000, `burst ${bytesBy(stream.arrivals, 300)}`);
  const paced = stream.bytes.length - 48000;
  assert.ok(paced > 8000 && paced < 32000, `paced ${paced}`);
  assert.equal(stream.ended, false);

  const [request] = await control('GET', 'requests?path=/listen/radio-kalvory/radio.mp3');
  assert.equal(request.headers['user-agent'], 'lumtra/1.0.0 (Macintosh)');
  assert.equal(request.query.t, '1700000000000');
  await new Promise((resolve) => setTimeout(resolve, 100));
  const [after] = await control('GET', 'requests?path=/listen/radio-kalvory/radio.mp3');
  assert.equal(after.clientClosed, true);
});

test('each station stream can be missing, silent or ended', async () => {
  await control('POST', 'stations/stream', { station: 'kellerfunk', mode: 'missing' });
  await control('POST', 'stations/stream', { station: 'bruchwelle', mode: 'silent' });
  await control('POST', 'stations/stream', { station: 'radio-kalvory', mode: 'end', afterMs: 300 });

  const missing = await listen('/listen/kellerfunk/radio.mp3', 300);
  assert.equal(missing.status, 404);
  const silent = await listen('/listen/bruchwelle/radio.mp3?sid=1&t=5', 500);
  assert.deepEqual([silent.status, silent.bytes.length, silent.ended], [200, 0, false]);
  const ended = await listen('/listen/radio-kalvory/radio.mp3', 800);
  assert.equal(ended.ended, true);
  assert.ok(ended.bytes.length >= 48000);

  await control('POST', 'reset');
  assert.equal((await listen('/listen/kellerfunk/radio.mp3', 300)).status, 200);
  assert.equal((await listen('/listen/nowhere/radio.mp3', 300)).status, 404);
});

test('stream controls refuse what they do not know', async () => {
  const refused = [
    { station: 'kellerfunk', mode: 'loud' },
    { station: 'kellerfunk', mode: 'end' },
    { station: 'kellerfunk', mode: 'silent', afterMs: 5 },
  ];
  for (const body of refused) {
    const answer = await double.api('POST', '/__test/stations/stream', { body });
    assert.equal(answer.status, 400, JSON.stringify(body));
  }
});
