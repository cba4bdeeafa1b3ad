'use strict';

// The home feed's data: live drinks, gatherings, drink clients and open ride requests.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { useDouble } = require('./double_process');
const { TOKENS } = require('./seed');

const double = useDouble();
const { api } = double;
const auth = { authorization: `Bearer ${TOKENS.alice}` };

test('check-ins and venues are public, with times in seconds', async () => {
  const checkins = await api('GET', '/api/beer-checkins');
  assert.equal(checkins.status, 200);
  assert.ok(checkins.json.length >= 3);
  assert.ok(checkins.json.every((checkin) => checkin.ts < 1e11));
  const venues = await api('GET', '/api/beer-map-locations');
  assert.equal(venues.status, 200);
  assert.ok(venues.json.some((venue) => venue.slug === null));
  assert.equal((await api('GET', '/api/beer-checkins', { headers: auth })).status, 400);
});

test('gatherings need a token and carry the server record', async () => {
  assert.equal((await api('GET', '/api/gatherings')).status, 401);
  const answer = await api('GET', '/api/gatherings', { headers: auth });
  assert.equal(answer.status, 200);
  const session = answer.json.find((gathering) => gathering.id === 'g-77');
  assert.equal(session.displayName, 'Tresen-Session');
  assert.equal(session.participantCount, session.participants.length);
});

test('a drink client gives its user id and name, or 404', async () => {
  const kalle = await api('GET', '/api/beer-clients/6f1c2b9e-3d4a-4c1e-9b7a-2a5d8e0f1c33');
  assert.equal(kalle.json.user_id, '6f1c2b9e-3d4a-4c1e-9b7a-2a5d8e0f1c33');
  assert.equal(kalle.json.display_name, 'Kalle');
  assert.equal((await api('GET', '/api/beer-clients/client-guest-7')).status, 404);
});

test('open ride requests reach their target until answered', async () => {
  const before = await api('GET', '/api/event-rsvp/ride-requests/pending', { headers: auth });
  assert.deepEqual(before.json.map((request) => request.id), ['ride-501', 'ride-502']);
  const answer = await api('POST', '/api/event-rsvp/ride-requests/ride-501/action', { headers: auth, body: { action: 'accept' } });
  assert.equal(answer.status, 200);
  const after = await api('GET', '/api/event-rsvp/ride-requests/pending', { headers: auth });
  assert.deepEqual(after.json.map((request) => request.id), ['ride-502']);
  assert.equal((await api('GET', '/api/event-rsvp/ride-requests/pending')).status, 401);
});
