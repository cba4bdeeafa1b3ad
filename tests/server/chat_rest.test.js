'use strict';

// The chat REST routes of the double: what they refuse as a broken contract, and the
// paging rules the app's message sync relies on.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { useDouble } = require('./double_process');
const { TOKENS } = require('./seed');

const { api, control } = useDouble();
const alice = { authorization: `Bearer ${TOKENS.alice}` };
const admin = { authorization: `Bearer ${TOKENS.admin}` };
const ids = (answer) => answer.json.map((entry) => entry.id);

test('chat requests that break their contract are refused and listed', async () => {
  const messages = '/api/chats/chat-global/messages';
  const cases = [
    ['GET', messages, { headers: alice }, 400, 'missing query key(s): limit'],
    ['GET', `${messages}?limit=abc`, { headers: alice }, 400, '"limit" must be a whole number'],
    ['GET', `${messages}?limit=501`, { headers: alice }, 400, '"limit" must be a whole number'],
    ['GET', `${messages}?since=gestern&limit=5`, { headers: alice }, 400, '"since" is not an ISO-8601 time'],
    ['GET', `${messages}?since=2030-06-10T00:00:00Z&before=2030-06-10T00:00:00Z&limit=5`, { headers: alice }, 400, 'cannot be combined'],
    ['GET', `${messages}?after=x&limit=5`, { headers: alice }, 400, 'unknown query key(s): after'],
    ['GET', '/api/chats', {}, 401, 'missing Authorization header'],
    ['PATCH', '/api/chats/chat-global/messages/m-g3', { headers: alice, body: { body: 5 } }, 400, '"body" must be a string'],
    ['POST', '/api/chats/direct', { headers: alice, body: { targetUserId: 'x', extra: 1 } }, 400, 'unknown body key(s): extra'],
    ['POST', '/api/chats/group', { headers: alice, body: { name: 'x', memberIds: 'y' } }, 400, 'a list of strings'],
    ['PUT', '/api/chats/chat-oi/members/x/role', { headers: alice, body: { role: 'boss' } }, 400, '"role" must be one of'],
    ['GET', '/api/public-channels?parentId=%20chat-oi', { headers: alice }, 400, 'carries blanks'],
    ['POST', '/api/chats/chat-oi/join', { headers: alice, body: {} }, 400, 'body sent to a route that takes none'],
    ['POST', '/api/users/report-version', { headers: alice, body: { deviceId: 'd', appVersion: '1', platform: 'macos', abi: 'macos', buildNumber: '7' } }, 400, '"buildNumber" must be a whole number'],
    ['POST', '/api/users/report-version', { headers: alice, body: { deviceId: '', appVersion: '1', platform: 'macos', abi: 'macos' } }, 400, 'empty device id'],
    ['PATCH', '/api/me', { headers: alice, body: { name: 'x' } }, 400, 'unknown body key(s): name'],
    ['POST', '/api/streamers/abc/subscribe', { headers: alice }, 400, 'is not a whole number'],
    ['PUT', '/api/admin/radio-discord-webhooks/kellerfunk', { headers: admin, body: { webhookUrl: null } }, 400, '"webhookUrl" must be a string'],
  ];
  for (const [method, urlPath, options, status, reason] of cases) {
    const answer = await api(method, urlPath, options);
    assert.equal(answer.status, status, `${method} ${urlPath}`);
    assert.ok(answer.json.error.includes(reason), `${method} ${urlPath}: ${answer.json.error}`);
  }
  assert.equal((await control('GET', 'contract-failures')).length, cases.length);
});

test('refusals a real server gives are ordinary answers', async () => {
  const cases = [
    ['POST', '/api/streamers/1/subscribe', {}, 401],
    ['GET', '/api/admin/streamers', { headers: alice }, 403],
    ['DELETE', '/api/chats/chat-bernd-jule/leave', { headers: alice }, 400],
    ['DELETE', '/api/chats/chat-global/messages/m-g1', { headers: alice }, 403],
    ['GET', '/api/chats/chat-bernd-jule', { headers: alice }, 403],
    ['GET', '/api/chats/a%2F..%2Fx', { headers: alice }, 404],
    ['PATCH', '/api/me', { headers: alice, body: { displayName: ' ' } }, 400],
  ];
  for (const [method, urlPath, options, status] of cases) {
    assert.equal((await api(method, urlPath, options)).status, status, `${method} ${urlPath}`);
  }
  assert.deepEqual(await control('GET', 'contract-failures'), []);
});

test('messages page back with "before" and sync forward with "since"', async () => {
  const messages = '/api/chats/chat-global/messages';
  assert.deepEqual(ids(await api('GET', `${messages}?limit=50`, { headers: alice })), ['m-g4', 'm-g3', 'm-g2', 'm-g1']);
  assert.deepEqual(ids(await api('GET', `${messages}?limit=2`, { headers: alice })), ['m-g4', 'm-g3']);
  assert.deepEqual(ids(await api('GET', `${messages}?before=2030-06-10T17:00:00.000Z&limit=100`, { headers: alice })), ['m-g2', 'm-g1']);
  // "+" must arrive encoded: 18:30+02:00 is 16:30 UTC.
  assert.deepEqual(ids(await api('GET', `${messages}?since=2030-06-10T18:30:00%2B02:00&limit=500`, { headers: alice })), ['m-g3', 'm-g4']);
  assert.deepEqual(ids(await api('GET', `${messages}?since=2030-06-10T16:30:00.000Z&limit=1`, { headers: alice })), ['m-g3']);
});

test('roles are changed by the owner and by the super-administrator only', async () => {
  const role = (chatId, userId, headers, value) =>
    api('PUT', `/api/chats/${chatId}/members/${userId}/role`, { headers, body: { role: value } });
  const roleOf = async (chatId, userId) =>
    (await api('GET', `/api/chats/${chatId}/members`, { headers: alice })).json.find((entry) => entry.id === userId).role;
  const bernd = 'b1e7d2c4-5a6f-4e3d-9c8b-7a6f5e4d3c2b';
  const aliceId = '3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f';

  // Alice owns chat-oi; the super-administrator is a plain member there.
  assert.equal((await role('chat-oi', bernd, admin, 'member')).status, 200);
  assert.equal(await roleOf('chat-oi', bernd), 'member');
  assert.equal((await role('chat-oi', bernd, alice, 'moderator')).status, 200);
  assert.equal(await roleOf('chat-oi', bernd), 'moderator');
  // In chat-global Alice is a plain member.
  assert.equal((await role('chat-global', aliceId, alice, 'moderator')).status, 403);
  assert.equal(await roleOf('chat-global', aliceId), 'member');
});

test('joining a gathering takes what one brings, as texts', async () => {
  const join = (id, options) => api('POST', `/api/gatherings/${id}/join`, options);
  assert.equal((await join('g-77', { headers: alice, body: { inventory: ['bier', 'grill'] } })).status, 200);
  assert.equal((await join('g-77', { headers: alice, body: { inventory: [] } })).status, 200);
  assert.equal((await join('g-unbekannt', { headers: alice, body: { inventory: [] } })).status, 404);
  assert.deepEqual(await control('GET', 'contract-failures'), []);
  assert.equal((await join('g-77', { body: { inventory: [] } })).status, 401);
  const refused = await join('g-77', { headers: alice, body: { inventory: ['bier', 3] } });
  assert.equal(refused.status, 400);
  assert.ok(refused.json.error.includes('"inventory" must be a list of strings'));
});

test('the drink friend request asks as the signed-in member only', async () => {
  const aliceId = '3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f';
  const bernd = 'b1e7d2c4-5a6f-4e3d-9c8b-7a6f5e4d3c2b';
  const jule = 'c2f8e3d5-6b7a-4f4e-8d9c-8b7a6f5e4d3c';
  const request = (body, headers = alice) => api('POST', '/api/beer-friend-request', { headers, body });
  const sent = await request({ fromId: aliceId, toId: bernd });
  assert.deepEqual([sent.status, sent.json.status], [200, 'pending']);
  // Jule had asked Alice already: now they are friends.
  const answered = await request({ fromId: aliceId, toId: jule });
  assert.deepEqual([answered.status, answered.json.status], [200, 'accepted']);
  const overview = (await api('GET', '/api/friends/overview', { headers: alice })).json;
  assert.ok(overview.pending_out.some((entry) => entry.id === bernd));
  assert.ok(overview.accepted.some((entry) => entry.id === jule));
  assert.equal((await request({ fromId: bernd, toId: jule })).status, 403);
  assert.equal((await request({ fromId: aliceId, toId: aliceId })).status, 400);
  assert.equal((await request({ fromId: aliceId, toId: bernd }, {})).status, 401);
});
