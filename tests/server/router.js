'use strict';

// Matches app requests to the route tables in routes/ and holds every request
// to its route's contract before the handler sees it.

const fs = require('node:fs');
const path = require('node:path');
const { readBody, send, parseJson, isPlainObject } = require('./http_util');
const { parseMultipart, summarise } = require('./multipart');

const AUTH_MODES = new Set(['none', 'bearer', 'optional']);
const NO_KEYS = Object.freeze({ required: [], optional: [] });

function keyContract(contract, where) {
  if (!isPlainObject(contract)) {
    throw new Error(`${where}: expected { required, optional }`);
  }
  return { required: contract.required ?? [], optional: contract.optional ?? [] };
}

// body: null (none), { required, optional } (JSON keys),
// { multipart: { required, optional } } (form parts, for uploads) or
// { form: { required, optional } } (URL-encoded fields, as OAuth token endpoints take them).
function compileBody(body, where) {
  if (body === null) {
    return null;
  }
  if (isPlainObject(body) && 'multipart' in body) {
    return { multipart: keyContract(body.multipart, `${where} multipart`) };
  }
  if (isPlainObject(body) && 'form' in body) {
    return { form: keyContract(body.form, `${where} form`) };
  }
  return keyContract(body, where);
}

function compileRoute(route, where) {
  if (typeof route.method !== 'string' || typeof route.path !== 'string' || !route.path.startsWith('/')) {
    throw new Error(`${where}: a route needs a method and a path starting with "/"`);
  }
  if (!AUTH_MODES.has(route.auth)) {
    throw new Error(`${where} ${route.path}: auth must be one of ${[...AUTH_MODES].join(', ')}`);
  }
  if (!('body' in route)) {
    throw new Error(`${where} ${route.path}: say body: null for a route without a body`);
  }
  if (typeof route.handle !== 'function') {
    throw new Error(`${where} ${route.path}: handle is missing`);
  }
  const segments = route.path.split('/').slice(1);
  return {
    ...route,
    method: route.method.toUpperCase(),
    query: route.query ? keyContract(route.query, `${where} ${route.path} query`) : NO_KEYS,
    body: compileBody(route.body, `${where} ${route.path} body`),
    segments,
    staticCount: segments.filter((segment) => !segment.startsWith(':')).length,
  };
}

function loadAreas(routesDir) {
  return fs
    .readdirSync(routesDir)
    .filter((file) => file.endsWith('.js'))
    .sort()
    .map((file) => {
      const area = require(path.join(routesDir, file));
      if (!Array.isArray(area.routes)) {
        throw new Error(`routes/${file}: export { routes: [...] }`);
      }
      return {
        name: path.basename(file, '.js'),
        routes: area.routes.map((route) => compileRoute(route, `routes/${file}`)),
        socket: area.socket ?? null,
        control: area.control ?? {},
        reset: area.reset ?? null,
      };
    });
}

function matchSegments(route, segments) {
  if (route.segments.length !== segments.length) {
    return null;
  }
  const params = {};
  for (let i = 0; i < segments.length; i += 1) {
    const expected = route.segments[i];
    if (expected.startsWith(':')) {
      if (segments[i] === '') {
        return null;
      }
      try {
        params[expected.slice(1)] = decodeURIComponent(segments[i]);
      } catch {
        return null;
      }
    } else if (expected !== segments[i]) {
      return null;
    }
  }
  return params;
}

function checkAuth(mode, header, state) {
  if (header === undefined) {
    return mode === 'bearer' ? { status: 401, reason: 'missing Authorization header' } : { userId: null };
  }
  if (mode === 'none') {
    return { status: 400, reason: 'Authorization header sent to a route that takes none' };
  }
  const match = /^Bearer (\S+)$/.exec(header);
  if (!match) {
    return { status: 401, reason: 'Authorization header is not "Bearer <token>"' };
  }
  const userId = state.userIdForToken(match[1]);
  return userId ? { userId } : { status: 401, reason: 'unknown bearer token' };
}

function checkKeys(contract, keys, what) {
  const allowed = new Set([...contract.required, ...contract.optional]);
  const unknown = keys.filter((key) => !allowed.has(key));
  if (unknown.length > 0) {
    return `unknown ${what} key(s): ${unknown.join(', ')}`;
  }
  const missing = contract.required.filter((key) => !keys.includes(key));
  return missing.length > 0 ? `missing ${what} key(s): ${missing.join(', ')}` : null;
}

function checkQuery(contract, params) {
  const keys = [...new Set(params.keys())];
  const repeated = keys.find((key) => params.getAll(key).length > 1);
  if (repeated !== undefined) {
    return `query key repeated: ${repeated}`;
  }
  return checkKeys(contract, keys, 'query');
}

// Multipart bodies are parsed from the raw bytes; the request log then keeps a
// summary of the parts instead of the file contents.
function checkMultipart(contract, contentType, raw, entry) {
  const form = parseMultipart(contentType, raw);
  if (form.error) {
    return { problem: form.error };
  }
  entry.body = summarise(form.parts);
  entry.rawBody = '';
  return { problem: checkKeys(contract, Object.keys(form.parts), 'part'), parts: form.parts };
}

// URL-encoded fields become the logged body, an object of texts; a repeated field is refused.
function checkForm(contract, contentType, rawBody, entry) {
  if (!/^application\/x-www-form-urlencoded\b/i.test(contentType ?? '')) {
    return `content type is "${contentType ?? ''}", expected application/x-www-form-urlencoded`;
  }
  const fields = new URLSearchParams(rawBody);
  const keys = [...new Set(fields.keys())];
  const repeated = keys.find((key) => fields.getAll(key).length > 1);
  if (repeated !== undefined) {
    return `form field repeated: ${repeated}`;
  }
  entry.body = Object.fromEntries(fields);
  return checkKeys(contract, keys, 'form');
}

function checkBody(contract, contentType, rawBody, parsed) {
  if (contract === null) {
    return rawBody.length > 0 ? 'body sent to a route that takes none' : null;
  }
  if (!/^application\/json\b/i.test(contentType ?? '')) {
    return `content type is "${contentType ?? ''}", expected application/json`;
  }
  if (parsed === null || !parsed.ok) {
    return 'body is not valid JSON';
  }
  if (!isPlainObject(parsed.value)) {
    return 'body is not a JSON object';
  }
  return checkKeys(contract, Object.keys(parsed.value), 'body');
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class Router {
  constructor(routesDir) {
    this.areas = loadAreas(routesDir);
    this.routes = this.areas.flatMap((area) => area.routes);
    const seen = new Set();
    for (const route of this.routes) {
      const key = `${route.method} ${route.path}`;
      if (seen.has(key)) {
        throw new Error(`route defined twice: ${key}`);
      }
      seen.add(key);
    }
    // A literal segment wins over a parameter: /api/x/today before /api/x/:slug.
    this.routes.sort((a, b) => b.staticCount - a.staticCount);
  }

  find(method, pathname) {
    const segments = pathname.split('/').slice(1);
    const allowed = [];
    for (const route of this.routes) {
      const params = matchSegments(route, segments);
      if (params === null) {
        continue;
      }
      if (route.method === method) {
        return { route, params };
      }
      allowed.push(route.method);
    }
    return { route: null, allowed };
  }

  // Answers one app request and records it; ctx is { state, io }.
  async handle(req, res, ctx) {
    const { state } = ctx;
    const url = new URL(req.url, 'http://double.invalid');
    let raw;
    try {
      raw = await readBody(req);
    } catch (error) {
      send(res, { status: 413, body: { error: error.message } });
      return;
    }
    const rawBody = raw.toString('utf8');
    const parsed = rawBody.length > 0 ? parseJson(rawBody) : null;
    const entry = state.recordRequest({
      method: req.method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      rawQuery: url.search.slice(1),
      headers: { ...req.headers },
      body: parsed?.ok ? parsed.value : null,
      rawBody,
      status: null,
      // Milliseconds since the epoch, for tests of request spacing.
      receivedAt: Date.now(),
    });
    // A client that gives up closes the connection before the answer; the record says so.
    res.on('close', () => {
      if (!res.writableFinished) {
        entry.clientClosed = true;
      }
    });
    const answer = await this.answer(req, url, { raw, parsed }, entry, ctx);
    if (entry.clientClosed) {
      return;
    }
    entry.status = answer.status ?? 200;
    // When the answer went out, for tests of calls that must wait for the previous answer.
    entry.answeredAt = Date.now();
    send(res, answer);
  }

  async answer(req, url, { raw, parsed }, entry, ctx) {
    const { state } = ctx;
    const method = req.method;
    const pathname = url.pathname;
    const reject = (status, reason) => {
      state.recordContractFailure(method, pathname, status, reason);
      return { status, body: { error: reason } };
    };

    const found = this.find(method, pathname);
    if (!found.route) {
      const hint = found.allowed.length > 0 ? ` (this path takes ${found.allowed.join(', ')})` : '';
      return reject(404, `no route for ${method} ${pathname}${hint}`);
    }
    const { route, params } = found;
    const auth = checkAuth(route.auth, req.headers.authorization, state);
    if (auth.status) {
      return reject(auth.status, auth.reason);
    }
    const contentType = req.headers['content-type'];
    const form = route.body?.multipart ? checkMultipart(route.body.multipart, contentType, raw, entry) : null;
    let bodyProblem = form?.problem;
    if (!form) {
      bodyProblem = route.body?.form
        ? checkForm(route.body.form, contentType, entry.rawBody, entry)
        : checkBody(route.body, contentType, entry.rawBody, parsed);
    }
    const problem = checkQuery(route.query, url.searchParams) ?? bodyProblem;
    if (problem) {
      return reject(400, problem);
    }

    const override = state.takeNextAnswer(method, pathname);
    if (override) {
      if (override.held) {
        await state.waitForRelease();
      }
      if (override.delayMs > 0) {
        await delay(override.delayMs);
      }
      return { status: override.status, body: override.body, raw: override.raw, headers: override.headers };
    }

    const request = { method, path: pathname, params, query: entry.query, headers: entry.headers, body: entry.body, parts: form?.parts ?? null, userId: auth.userId };
    const host = req.headers.host ?? ctx.localHost;
    try {
      return await route.handle(request, { ...ctx, baseUrl: `http://${host}`, reject });
    } catch (error) {
      process.stderr.write(`[double] handler of ${route.method} ${route.path} failed: ${error.stack}\n`);
      return { status: 500, body: { error: 'handler failed' } };
    }
  }
}

module.exports = { Router };
