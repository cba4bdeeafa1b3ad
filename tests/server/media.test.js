'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { useDouble } = require('./double_process');
const { TOKENS } = require('./seed');

const double = useDouble();

const BOUNDARY = 'lumtra-test-boundary';

function form(parts) {
  const chunks = parts.map(({ disposition, contentType, data }) => {
    const headers = [`Content-Disposition: ${disposition}`];
    if (contentType) {
      headers.push(`Content-Type: ${contentType}`);
    }
    return Buffer.concat([Buffer.from(`--${BOUNDARY}\r\n${headers.join('\r\n')}\r\n\r\n`), data, Buffer.from('\r\n')]);
  });
  return Buffer.concat([...chunks, Buffer.from(`--${BOUNDARY}--\r\n`)]);
}

function upload(body, { token = TOKENS.alice, contentType = `multipart/form-data; boundary=${BOUNDARY}` } = {}) {
  const headers = { 'content-type': contentType };
  if (token) {
    headers.authorization = `Bearer ${token}`;
  }
  return fetch(`${double.base}/api/media/upload`, { method: 'POST', headers, body });
}

const contractFailures = () => double.control('GET', 'contract-failures');

test('an upload is stored, summarised in the request log and served back under its url', async () => {
  const bytes = Buffer.from([0, 1, 2, 255, 13, 10, 45, 45]);
  const answer = await upload(
    form([{ disposition: 'form-data; name="file"; filename="Über %22a%22.bin"', contentType: 'application/octet-stream', data: bytes }]),
  );
  assert.equal(answer.status, 200);
  const json = await answer.json();
  assert.deepEqual(
    { ok: json.ok, fileName: json.fileName, fileSize: json.fileSize, mimeType: json.mimeType },
    { ok: true, fileName: 'Über %22a%22.bin', fileSize: bytes.length, mimeType: 'application/octet-stream' },
  );

  const served = await fetch(json.url);
  assert.equal(served.status, 200);
  assert.deepEqual(Buffer.from(await served.arrayBuffer()), bytes);

  const [entry] = await double.control('GET', 'requests?path=/api/media/upload');
  assert.equal(entry.body.file.filename, 'Über %22a%22.bin');
  assert.equal(entry.body.file.size, bytes.length);
  assert.equal(entry.rawBody, '');
  assert.deepEqual(await contractFailures(), []);
});

test('uploads that break the contract are refused and listed', async () => {
  const file = { disposition: 'form-data; name="file"; filename="a.jpg"', contentType: 'image/jpeg', data: Buffer.from('x') };
  const cases = [
    { body: form([file]), options: { token: null }, status: 401, reason: /missing Authorization/ },
    { body: form([{ ...file, disposition: 'form-data; name="avatar"; filename="a.jpg"' }]), status: 400, reason: /unknown part key\(s\): avatar/ },
    { body: form([]), status: 400, reason: /missing part key\(s\): file/ },
    { body: form([{ ...file, disposition: 'form-data; name="file"' }]), status: 400, reason: /no file name/ },
    { body: form([{ ...file, contentType: null }]), status: 400, reason: /no content type/ },
    { body: form([file, file]), status: 400, reason: /sent twice/ },
    { body: JSON.stringify({ file: 'x' }), options: { contentType: 'application/json' }, status: 400, reason: /expected multipart/ },
    { body: form([file]).subarray(0, 60), status: 400, reason: /closing boundary/ },
  ];
  for (const { body, options, status, reason } of cases) {
    const answer = await upload(body, options);
    assert.equal(answer.status, status, String(reason));
    const failures = await contractFailures();
    assert.match(failures.at(-1).reason, reason);
  }
  assert.equal((await contractFailures()).length, cases.length);
});

test('static media files: a PNG, a text per name, a 404, and no Authorization accepted', async () => {
  const png = await fetch(`${double.base}/media/files/pic.PNG`);
  assert.equal(png.headers.get('content-type'), 'image/png');
  assert.equal((await fetch(`${double.base}/media/files/clip.mp4?x=1`).then((r) => r.text())), 'file clip.mp4');
  assert.equal((await fetch(`${double.base}/media/files/missing.mp4`)).status, 404);
  const sized = await fetch(`${double.base}/media/sized/70000/big.bin`);
  assert.deepEqual([sized.headers.get('content-length'), (await sized.arrayBuffer()).byteLength], ['70000', 70000]);
  const unannounced = await fetch(`${double.base}/media/sized/5/big.bin?unannounced`);
  assert.deepEqual([unannounced.headers.get('content-length'), await unannounced.text()], [null, 'ZZZZZ']);
  const withToken = await fetch(`${double.base}/media/files/a.bin`, { headers: { authorization: `Bearer ${TOKENS.alice}` } });
  assert.equal(withToken.status, 400);
});

test('broken media files: 404, 500, a reset before any answer and a slow PNG', async () => {
  assert.equal((await fetch(`${double.base}/media/broken/404/a.png`)).status, 404);
  assert.equal((await fetch(`${double.base}/media/broken/500/a.png?v=2`)).status, 500);
  await assert.rejects(fetch(`${double.base}/media/broken/reset/a.png`));
  const slow = await fetch(`${double.base}/media/broken/slow/a.png`);
  assert.equal(slow.headers.get('content-type'), 'image/png');
  const bytes = Buffer.from(await slow.arrayBuffer());
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG');
});
