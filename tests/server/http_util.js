'use strict';

// Small helpers shared by the app routes and the control routes.

const MAX_BODY_BYTES = 20 * 1024 * 1024;

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        reject(new Error('request body too large'));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

// An answer is { status, body, headers, raw }: a Buffer body goes out as it is,
// `raw` as a text with a JSON content type (to serve broken JSON on purpose),
// anything else as JSON. A missing body sends an empty answer.
// A `stream` answer writes its own body: `stream(res)` gets the response after the status
// and headers went out (no content-length unless the headers name one).
function send(res, answer) {
  const status = answer.status ?? 200;
  const headers = { ...(answer.headers ?? {}) };
  if (typeof answer.stream === 'function') {
    res.writeHead(status, headers);
    answer.stream(res);
    return;
  }
  let payload = '';
  if (Buffer.isBuffer(answer.body)) {
    payload = answer.body;
  } else if (typeof answer.raw === 'string') {
    payload = answer.raw;
    headers['content-type'] ??= 'application/json';
  } else if (answer.body !== undefined) {
    payload = JSON.stringify(answer.body);
    headers['content-type'] ??= 'application/json; charset=utf-8';
  }
  headers['content-length'] = Buffer.byteLength(payload);
  res.writeHead(status, headers);
  res.end(payload);
}

function parseJson(text) {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch (error) {
    return { ok: false, error: error.message };
  }
}

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

module.exports = { readBody, send, parseJson, isPlainObject };
