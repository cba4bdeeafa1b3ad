'use strict';

// Sign-in by a QR code that a signed-in phone confirms, sign-in through a provider's ID token,
// the pseudonym choice and forgetting a device at sign-out. Each session the double hands out
// gets a fresh token that the REST routes and the socket accept.

const crypto = require('node:crypto');
const { BadControlRequest, expectKeys, expectText, expectWhole } = require('../control');
const { TEST_USER_ID } = require('../seed');
const { accountForIdToken, registerIdToken } = require('./identity');

const DEFAULT_LIFETIME_S = 300;
// In demo mode the run's first code is confirmed this long after its first poll, so the program
// reaches the shell without a phone, and the QR page stays long enough to be seen. Later codes
// (after a sign-out) wait for the control route: the member stays signed out.
const DEMO_CONFIRM_MS = 8000;
const STATUSES = ['pending', 'scanning', 'confirmed', 'expired'];

// Per-double memory, cleared by /__test/reset.
const memory = {
  codes: new Map(),
  latest: null,
  lifetime: DEFAULT_LIFETIME_S,
  sessions: 0,
  demoTimers: [],
  demoConfirmArmed: true,
};

function reset() {
  memory.codes.clear();
  memory.latest = null;
  memory.lifetime = DEFAULT_LIFETIME_S;
  memory.sessions = 0;
  memory.demoConfirmArmed = true;
  for (const timer of memory.demoTimers) {
    clearTimeout(timer);
  }
  memory.demoTimers = [];
}

// A new session token for the user, accepted from now on.
function openSession(state, userId) {
  memory.sessions += 1;
  const token = `session-${memory.sessions}-${crypto.randomBytes(8).toString('hex')}`;
  state.addToken(token, userId);
  return token;
}

function displayNameOf(state, userId) {
  return state.userById(userId)?.display_name ?? undefined;
}

// What a poll of a confirmed code answers: the session and, when given, the name and the flag.
function confirmEntry(state, entry, { userId, displayName, needsPseudonym }) {
  entry.status = 'confirmed';
  entry.session = { token: openSession(state, userId), userId };
  if (displayName !== undefined) {
    entry.session.displayName = displayName;
  }
  if (needsPseudonym !== undefined) {
    entry.session.needsPseudonym = needsPseudonym;
  }
}

function currentStatus(entry) {
  if (entry.status !== 'confirmed' && Date.now() >= entry.expiresAt) {
    entry.status = 'expired';
  }
  return entry.status;
}

const routes = [
  {
    method: 'POST',
    path: '/api/auth/qr-init',
    auth: 'none',
    body: { required: ['deviceId'] },
    handle(req, ctx) {
      if (typeof req.body.deviceId !== 'string' || req.body.deviceId === '') {
        return ctx.reject(400, '"deviceId" must be a non-empty string');
      }
      const code = crypto.randomBytes(16).toString('base64url');
      memory.codes.set(code, {
        deviceId: req.body.deviceId,
        status: 'pending',
        expiresAt: Date.now() + memory.lifetime * 1000,
        polls: 0,
        session: null,
      });
      memory.latest = code;
      return { status: 200, body: { token: code, expiresIn: memory.lifetime } };
    },
  },
  {
    method: 'GET',
    path: '/api/auth/qr-poll/:code',
    auth: 'none',
    body: null,
    handle(req, ctx) {
      const entry = memory.codes.get(req.params.code);
      if (!entry) {
        return { status: 404, body: { error: 'Unbekannter Code' } };
      }
      entry.polls += 1;
      if (ctx.demo && entry.polls === 1 && memory.demoConfirmArmed) {
        memory.demoConfirmArmed = false;
        memory.demoTimers.push(
          setTimeout(() => {
            if (currentStatus(entry) !== 'expired' && entry.status !== 'confirmed') {
              confirmEntry(ctx.state, entry, { userId: TEST_USER_ID, displayName: displayNameOf(ctx.state, TEST_USER_ID) });
            }
          }, DEMO_CONFIRM_MS),
        );
      }
      const status = currentStatus(entry);
      return { status: 200, body: status === 'confirmed' ? { status, ...entry.session } : { status } };
    },
  },
  {
    method: 'POST',
    path: '/api/auth/qr-confirm',
    auth: 'bearer',
    body: { required: ['token'] },
    handle(req, ctx) {
      if (typeof req.body.token !== 'string') {
        return ctx.reject(400, '"token" must be a string');
      }
      const entry = memory.codes.get(req.body.token);
      if (!entry || currentStatus(entry) === 'expired' || entry.status === 'confirmed') {
        return { status: 404, body: { error: 'QR-Code ungültig oder abgelaufen' } };
      }
      confirmEntry(ctx.state, entry, { userId: req.userId, displayName: displayNameOf(ctx.state, req.userId) });
      return { status: 200, body: { success: true } };
    },
  },
  {
    method: 'POST',
    path: '/api/auth/oauth',
    auth: 'none',
    body: { required: ['idToken', 'deviceId'] },
    handle(req, ctx) {
      const { idToken, deviceId } = req.body;
      if ((idToken !== null && typeof idToken !== 'string') || typeof deviceId !== 'string' || deviceId === '') {
        return ctx.reject(400, '"idToken" must be a string or null and "deviceId" a non-empty string');
      }
      // Only ID tokens of the identity service open a session.
      const account = idToken === null ? null : accountForIdToken(idToken);
      if (!account) {
        return { status: 401, body: { error: 'Ungültiges ID-Token' } };
      }
      const body = { token: openSession(ctx.state, account.userId), userId: account.userId };
      if (account.displayName !== undefined) {
        body.displayName = account.displayName;
      }
      if (account.needsPseudonym !== undefined) {
        body.needsPseudonym = account.needsPseudonym;
      }
      return { status: 200, body };
    },
  },
  {
    method: 'POST',
    path: '/api/auth/set-pseudonym',
    auth: 'bearer',
    body: { required: ['pseudonym'] },
    handle(req, ctx) {
      const { pseudonym } = req.body;
      if (typeof pseudonym !== 'string') {
        return ctx.reject(400, '"pseudonym" must be a string');
      }
      const name = pseudonym.trim();
      if (name.length < 2 || name.length > 30) {
        return { status: 400, body: { error: 'Pseudonym muss 2 bis 30 Zeichen haben' } };
      }
      const user = ctx.state.userById(req.userId);
      if (user) {
        user.display_name = name;
      }
      return { status: 200, body: { success: true, displayName: name } };
    },
  },
  {
    method: 'DELETE',
    path: '/api/auth/device',
    auth: 'bearer',
    body: { required: ['deviceId'] },
    handle(req, ctx) {
      if (typeof req.body.deviceId !== 'string') {
        return ctx.reject(400, '"deviceId" must be a string');
      }
      return { status: 200, body: { success: true } };
    },
  },
];

function optionalBoolean(body, key) {
  if (body[key] !== undefined && typeof body[key] !== 'boolean') {
    throw new BadControlRequest(`"${key}" must be true or false`);
  }
  return body[key];
}

function optionalName(body) {
  if (body.displayName !== undefined && typeof body.displayName !== 'string') {
    throw new BadControlRequest('"displayName" must be a string');
  }
  return body.displayName;
}

const control = {
  // The state the next polls of a code (the latest when none is named) report. "confirmed"
  // opens a session for `userId` (the test user by default); `displayName` and
  // `needsPseudonym` go into the answer only when given.
  'POST /__test/qr/answer': ({ state, body }) => {
    expectKeys(body, ['status', 'code', 'userId', 'displayName', 'needsPseudonym']);
    const status = expectText(body, 'status');
    if (!STATUSES.includes(status)) {
      throw new BadControlRequest(`"status" must be one of ${STATUSES.join(', ')}`);
    }
    const code = expectText(body, 'code', { optional: true }) ?? memory.latest;
    const entry = memory.codes.get(code);
    if (!entry) {
      throw new BadControlRequest('no such code');
    }
    const displayName = optionalName(body);
    const needsPseudonym = optionalBoolean(body, 'needsPseudonym');
    if (status === 'confirmed') {
      confirmEntry(state, entry, {
        userId: expectText(body, 'userId', { optional: true }) ?? TEST_USER_ID,
        displayName,
        needsPseudonym,
      });
    } else {
      entry.status = status;
      entry.session = null;
    }
    return { ok: true, token: entry.session?.token ?? null };
  },
  'POST /__test/qr/settings': ({ body }) => {
    expectKeys(body, ['expiresIn']);
    memory.lifetime = expectWhole(body, 'expiresIn', DEFAULT_LIFETIME_S, 1);
    return { ok: true };
  },
  // Every code handed out, oldest first.
  'GET /__test/qr/codes': () =>
    [...memory.codes.entries()].map(([code, entry]) => ({ code, deviceId: entry.deviceId, status: currentStatus(entry), polls: entry.polls })),
  // An ID token as if the identity service had issued it, for the exchange to accept.
  'POST /__test/oauth/accounts': ({ body }) => {
    expectKeys(body, ['idToken', 'userId', 'displayName', 'needsPseudonym']);
    registerIdToken(expectText(body, 'idToken'), {
      userId: expectText(body, 'userId', { optional: true }) ?? TEST_USER_ID,
      displayName: optionalName(body),
      needsPseudonym: optionalBoolean(body, 'needsPseudonym'),
    });
    return { ok: true };
  },
};

module.exports = { routes, control, reset };
