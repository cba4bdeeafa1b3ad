'use strict';

// The /__test/ routes through which tests steer the double and read what it
// saw. JSON in and out; these requests are never recorded as app requests.

const { readBody, send, parseJson, isPlainObject } = require('./http_util');

class BadControlRequest extends Error {}

function expectKeys(body, allowed) {
  const unknown = Object.keys(body).filter((key) => !allowed.includes(key));
  if (unknown.length > 0) {
    throw new BadControlRequest(`unknown key(s): ${unknown.join(', ')}`);
  }
}

function expectText(body, key, { optional = false } = {}) {
  const value = body[key];
  if (value === undefined && optional) {
    return undefined;
  }
  if (typeof value !== 'string' || value === '') {
    throw new BadControlRequest(`"${key}" must be a non-empty string`);
  }
  return value;
}

function expectWhole(body, key, fallback, min, max = Number.MAX_SAFE_INTEGER) {
  const value = body[key] ?? fallback;
  if (!Number.isInteger(value) || value < min || value > max) {
    throw new BadControlRequest(`"${key}" must be a whole number from ${min} to ${max}`);
  }
  return value;
}

function nextAnswer({ state, body }) {
  expectKeys(body, ['method', 'path', 'status', 'body', 'raw', 'headers', 'delayMs', 'times', 'held']);
  const path = expectText(body, 'path');
  if (!path.startsWith('/') || path.includes('?')) {
    throw new BadControlRequest('"path" is the request path as the app sends it, without a query');
  }
  if (body.raw !== undefined && (typeof body.raw !== 'string' || 'body' in body)) {
    throw new BadControlRequest('"raw" is a string and excludes "body"');
  }
  const headers = body.headers ?? {};
  if (!isPlainObject(headers) || Object.values(headers).some((value) => typeof value !== 'string')) {
    throw new BadControlRequest('"headers" maps header names to strings');
  }
  if (body.held !== undefined && typeof body.held !== 'boolean') {
    throw new BadControlRequest('"held" is true or false');
  }
  const answer = {
    method: expectText(body, 'method', { optional: true })?.toUpperCase(),
    path,
    status: expectWhole(body, 'status', 200, 100, 599),
    body: body.body,
    raw: body.raw,
    headers,
    delayMs: expectWhole(body, 'delayMs', 0, 0),
    times: expectWhole(body, 'times', 1, 1),
    held: body.held === true,
  };
  state.queueNextAnswer(answer);
  return { queued: state.nextAnswers.length };
}

async function emit({ io, body }) {
  expectKeys(body, ['event', 'data', 'userId']);
  const event = expectText(body, 'event');
  const userId = expectText(body, 'userId', { optional: true });
  const target = userId === undefined ? io : io.to(`user:${userId}`);
  const sockets = await target.fetchSockets();
  if ('data' in body) {
    target.emit(event, body.data);
  } else {
    target.emit(event);
  }
  return { delivered: sockets.length };
}

const HANDLERS = {
  'POST /__test/reset': async (ctx) => {
    ctx.state.reset();
    for (const area of ctx.areas) {
      await area.reset?.(ctx);
    }
    return { ok: true };
  },
  'GET /__test/requests': ({ state, url }) => {
    const only = url.searchParams.get('path');
    return only === null ? state.requests : state.requests.filter((entry) => entry.path === only);
  },
  'GET /__test/contract-failures': ({ state }) => state.contractFailures,
  'POST /__test/contract-failures/clear': ({ state }) => {
    state.contractFailures = [];
    return { ok: true };
  },
  'POST /__test/next-answer': nextAnswer,
  'POST /__test/release-held': ({ state }) => ({ released: state.releaseHeld() }),
  'POST /__test/tokens': ({ state, body }) => {
    expectKeys(body, ['token', 'userId']);
    state.addToken(expectText(body, 'token'), expectText(body, 'userId'));
    return { ok: true };
  },
  'POST /__test/emit': emit,
  'POST /__test/drop-sockets': async ({ io }) => {
    const sockets = await io.fetchSockets();
    io.disconnectSockets(true);
    return { dropped: sockets.length };
  },
  'GET /__test/sockets': async ({ io }) => {
    const sockets = await io.fetchSockets();
    return sockets.map((socket) => ({ id: socket.id, userId: socket.data.userId, auth: socket.handshake.auth }));
  },
};

async function handleControl(req, res, ctx) {
  const url = new URL(req.url, 'http://double.invalid');
  const key = `${req.method} ${url.pathname}`;
  const handler = HANDLERS[key] ?? ctx.areas.find((area) => area.control[key])?.control[key];
  if (!handler) {
    send(res, { status: 404, body: { error: `no control route ${req.method} ${url.pathname}` } });
    return;
  }
  try {
    const rawBody = (await readBody(req)).toString('utf8');
    let body = {};
    if (rawBody.length > 0) {
      const parsed = parseJson(rawBody);
      if (!parsed.ok || !isPlainObject(parsed.value)) {
        throw new BadControlRequest('the body must be a JSON object');
      }
      body = parsed.value;
    }
    send(res, { status: 200, body: await handler({ ...ctx, url, body }) });
  } catch (error) {
    const status = error instanceof BadControlRequest ? 400 : 500;
    send(res, { status, body: { error: error.message } });
  }
}

module.exports = { handleControl, BadControlRequest, expectKeys, expectText, expectWhole };
