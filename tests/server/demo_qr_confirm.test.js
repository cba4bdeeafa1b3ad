'use strict';

// The demo double signs the member in by itself once per run: a code after a sign-out waits for
// the control route.

const { test, mock } = require('node:test');
const assert = require('node:assert/strict');
const { demoSeed, TEST_USER_ID } = require('./seed');
const { State } = require('./state');
const { routes, control, reset } = require('./routes/auth_qr');

const route = (path) => routes.find((entry) => entry.path === path);

function demoContext() {
  const state = new State(() => demoSeed(new Date(), 'http://127.0.0.1:9'));
  return { state, demo: true, reject: (status, error) => ({ status, body: { error } }) };
}

function newCode(ctx) {
  return route('/api/auth/qr-init').handle({ body: { deviceId: 'device-1' } }, ctx).body.token;
}

function poll(ctx, code) {
  return route('/api/auth/qr-poll/:code').handle({ params: { code } }, ctx).body;
}

test('in demo mode only the run\'s first code confirms itself; later ones through the control route', () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    reset();
    const ctx = demoContext();
    const first = newCode(ctx);
    assert.equal(poll(ctx, first).status, 'pending');
    mock.timers.tick(7999);
    assert.equal(poll(ctx, first).status, 'pending');
    mock.timers.tick(1);
    const signedIn = poll(ctx, first);
    assert.equal(signedIn.status, 'confirmed');
    assert.equal(signedIn.userId, TEST_USER_ID);

    // Signed out: the new code stays unconfirmed however long it is polled.
    const second = newCode(ctx);
    assert.equal(poll(ctx, second).status, 'pending');
    mock.timers.tick(60000);
    assert.equal(poll(ctx, second).status, 'pending');
    assert.equal(control['POST /__test/qr/answer']({ state: ctx.state, body: { status: 'confirmed' } }).ok, true);
    assert.equal(poll(ctx, second).status, 'confirmed');
  } finally {
    reset();
    mock.timers.reset();
  }
});
