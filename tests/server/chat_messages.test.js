'use strict';

// Message times to the microsecond and the two orders of "since" answers.

const { test, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { useDouble } = require('./double_process');
const { TOKENS } = require('./seed');
const { toMicros } = require('./message_times');

const { api, control } = useDouble();
const alice = { authorization: `Bearer ${TOKENS.alice}` };
const ids = (answer) => answer.json.map((entry) => entry.id);
const messages = '/api/chats/chat-kalle/messages';

// After useDouble's reset: three messages within one millisecond, one a millisecond later.
beforeEach(async () => {
  await control('POST', 'chat/messages', {
    chatId: 'chat-kalle',
    messages: [
      { id: 'u2', createdAt: '2031-01-01T12:00:00.123456Z' },
      { id: 'u1', createdAt: '2031-01-01T12:00:00.123Z' },
      { id: 'u3', createdAt: '2031-01-01T13:00:00.123789+01:00' },
      { id: 'u4', createdAt: '2031-01-01T12:00:00.124Z' },
    ],
  });
});

test('times compare to the microsecond, with or without zone', () => {
  assert.equal(toMicros('2031-01-01T12:00:00.123456Z'), toMicros('2031-01-01T14:00:00.123456+02:00'));
  assert.equal(toMicros('2031-01-01T12:00:00.123456'), toMicros('2031-01-01T12:00:00.123456Z'));
  assert.equal(toMicros('2031-01-01T12:00:00.1234569Z') - toMicros('2031-01-01T12:00:00.123Z'), 456n);
  assert.equal(toMicros('gestern'), null);
});

test('a cursor with microseconds finds exactly the newer messages, answers keep the times as stored', async () => {
  const page = await api('GET', `${messages}?since=2031-01-01T12:00:00.123456Z&limit=500`, { headers: alice });
  assert.deepEqual(ids(page), ['u3', 'u4']);
  assert.equal(page.json[0].createdAt, '2031-01-01T13:00:00.123789+01:00');
  const older = await api('GET', `${messages}?before=2031-01-01T12:00:00.123789Z&limit=2`, { headers: alice });
  assert.deepEqual(ids(older), ['u2', 'u1']);
});

test('"since" answers oldest first by default and newest first after the switch', async () => {
  const since = `${messages}?since=2031-01-01T12:00:00.000Z&limit=2`;
  assert.deepEqual(ids(await api('GET', since, { headers: alice })), ['u1', 'u2']);
  assert.deepEqual(await control('POST', 'chat/message-order', { since: 'newest-first' }), { ok: true });
  assert.deepEqual(ids(await api('GET', since, { headers: alice })), ['u4', 'u3']);
  await control('POST', 'reset');
  await control('POST', 'chat/messages', { chatId: 'chat-kalle', messages: [{ id: 'x', createdAt: '2031-01-02T00:00:00Z' }] });
  assert.deepEqual(ids(await api('GET', since, { headers: alice })), ['x']);
});

test('the control routes refuse what they cannot use', async () => {
  const refused = async (name, body) => (await api('POST', `/__test/${name}`, { body })).status;
  assert.equal(await refused('chat/messages', { chatId: 'nope', messages: [] }), 400);
  assert.equal(await refused('chat/messages', { chatId: 'chat-kalle', messages: [{ id: 'y', createdAt: 'gestern' }] }), 400);
  assert.equal(await refused('chat/message-order', { since: 'sideways' }), 400);
});
