'use strict';

// Starts the double as its own process and talks plain HTTP to it, for the double's own tests.

const { before, after, beforeEach } = require('node:test');
const { spawn } = require('node:child_process');
const { once } = require('node:events');
const http = require('node:http');
const path = require('node:path');

function startDouble(args = [], stdin = 'pipe') {
  const child = spawn(process.execPath, [path.join(__dirname, 'server.js'), '--port', '0', ...args], {
    stdio: [stdin, 'pipe', 'pipe'],
  });
  const output = { stdout: '', stderr: '' };
  child.stdout.on('data', (chunk) => (output.stdout += chunk));
  child.stderr.on('data', (chunk) => (output.stderr += chunk));
  const exited = once(child, 'exit');
  return new Promise((resolve, reject) => {
    child.stdout.on('data', () => {
      const match = /^PORT=(\d+)\n/.exec(output.stdout);
      if (match) {
        resolve({ child, exited, output, base: `http://127.0.0.1:${match[1]}` });
      }
    });
    exited.then(([code]) => reject(new Error(`double exited with ${code}: ${output.stderr}`)));
  });
}

// Plain node:http, so a test can send what fetch refuses (a GET with a body).
function call(base, method, urlPath, { body, raw, headers = {} } = {}) {
  const allHeaders = { ...headers };
  let payload = raw;
  if (body !== undefined) {
    payload = JSON.stringify(body);
    allHeaders['content-type'] ??= 'application/json';
  }
  if (payload !== undefined) {
    allHeaders['content-length'] = Buffer.byteLength(payload);
  }
  return new Promise((resolve, reject) => {
    const request = http.request(new URL(urlPath, base), { method, headers: allHeaders }, (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => (text += chunk));
      response.on('end', () => {
        let json = null;
        try {
          json = JSON.parse(text);
        } catch {
          json = null;
        }
        resolve({ status: response.statusCode, headers: response.headers, text, json });
      });
    });
    request.on('error', reject);
    request.end(payload);
  });
}

// One double for a whole test file, reset before each test. The handle's `base` is set once
// the double listens; `api` sends an app request, `control` a /__test/ request and answers its JSON.
function useDouble() {
  const double = {
    base: null,
    api: (method, urlPath, options) => call(double.base, method, urlPath, options),
    control: async (method, name, body) => (await double.api(method, `/__test/${name}`, { body })).json,
  };
  let started = null;
  before(async () => {
    started = await startDouble(['--exit-on-stdin-close']);
    double.base = started.base;
  });
  after(async () => {
    started.child.kill('SIGTERM');
    await started.exited;
  });
  beforeEach(() => double.control('POST', 'reset'));
  return double;
}

module.exports = { startDouble, call, useDouble };
