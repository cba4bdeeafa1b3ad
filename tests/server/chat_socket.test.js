'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { once } = require('node:events');
const net = require('node:net');
const { io: connectSocket } = require('socket.io-client');
const { call, useDouble } = require('./double_process');
const { TOKENS, TEST_USER_ID } = require('./seed');

const double = useDouble();
const { control } = double;

function connect(base = double.base, options = {}) {
  const socket = connectSocket(base, {
    auth: { token: TOKENS.alice },
    transports: ['websocket'],
    reconnection: false,
    forceNew: true,
    ...options,
  });
  return socket;
}

async function connected(t, base, options) {
  const socket = connect(base, options);
  t.after(() => socket.close());
  await once(socket, 'connect');
  return socket;
}

// Resolves once the double has recorded `count` events.
async function recordedEvents(count) {
  for (;;) {
    const events = await control('GET', 'socket/events');
    if (events.length >= count) {
      return events;
    }
    await new Promise((resolve) => setImmediate(resolve));
  }
}

test('app events are recorded and held to their payload contract', async (t) => {
  const socket = await connected(t);
  const good = [
    ['message:send', { chatId: 'c1', body: 'Hallo ü', localId: 'l1' }],
    ['message:send', { chatId: 'c1', body: '', type: 'image', mediaUrl: '/m.jpg', fileSize: 12, localId: 'l2' }],
    ['message:read', { chatId: 'c1' }],
    ['reaction:toggle', { messageId: 'm1', emoji: '🔥' }],
    ['ping:online'],
  ];
  const bad = [
    ['message:send', { chatId: 'c1', body: 'x' }, 'missing "message:send" key(s): localId'],
    ['message:send', { chatId: 'c1', body: 'x', localId: 'l', fileSize: '12' }, 'wrong type: fileSize'],
    ['typing:start', { chatId: 'c1', userId: 'u' }, 'unknown "typing:start" key(s): userId'],
    ['typing:stop', 'c1', 'one object payload'],
    ['ping:online', {}, 'takes no payload'],
    ['chat:join', { chatId: 'c1' }, 'unknown socket event "chat:join"'],
  ];
  for (const [event, ...args] of [...good, ...bad.map(([event, payload]) => [event, payload])]) {
    socket.emit(event, ...args);
  }
  const events = await recordedEvents(good.length + bad.length);
  assert.deepEqual(
    events.slice(0, good.length).map((entry) => [entry.event, ...entry.args]),
    good,
  );
  assert.equal(events[0].socketId, socket.id);
  assert.equal(events[0].userId, TEST_USER_ID);

  const failures = await control('GET', 'contract-failures');
  assert.deepEqual(
    failures.map((failure) => [failure.method, failure.path]),
    bad.map(([event]) => ['SOCKET', event]),
  );
  bad.forEach(([, , reason], i) => assert.ok(failures[i].reason.includes(reason), failures[i].reason));

  assert.deepEqual((await control('GET', 'socket/events?event=message:read')).length, 1);
  const [connection] = await control('GET', 'socket/connections');
  assert.equal(connection.id, socket.id);
  assert.deepEqual(connection.auth, { token: TOKENS.alice });
  assert.deepEqual(connection.query, { EIO: '4', transport: 'websocket' });
});

test('pushes reach one socket or all, with an ack request or as bytes', async (t) => {
  const first = await connected(t);
  const second = await connected(t);

  const pushed = once(first, 'presence');
  assert.deepEqual(
    await control('POST', 'socket/emit', { event: 'presence', args: [{ userId: 'u', online: true }], socketId: first.id }),
    { delivered: 1 },
  );
  assert.deepEqual(await pushed, [{ userId: 'u', online: true }]);

  const acked = once(second, 'asks');
  await control('POST', 'socket/emit', { event: 'asks', args: ['x'], socketId: second.id, ack: true });
  const [value, ack] = await acked;
  assert.equal(value, 'x');
  assert.equal(typeof ack, 'function');

  const bytes = Promise.all([once(first, 'blob'), once(second, 'blob')]);
  assert.deepEqual(await control('POST', 'socket/emit', { event: 'blob', args: ['äb'], binary: true }), {
    delivered: 2,
  });
  for (const [buffer] of await bytes) {
    assert.equal(Buffer.from(buffer).toString('utf8'), 'äb');
  }
});

test('sockets end by DISCONNECT, by a closed connection or on broken packets', async (t) => {
  const told = await connected(t);
  const cut = await connected(t);
  const broken = await connected(t);

  const toldGone = once(told, 'disconnect');
  await control('POST', 'socket/disconnect', { socketId: told.id });
  assert.equal((await toldGone)[0], 'io server disconnect');

  const cutGone = once(cut, 'disconnect');
  await control('POST', 'socket/disconnect', { socketId: cut.id, close: true });
  assert.equal((await cutGone)[0], 'transport close');

  const brokenGone = once(broken, 'disconnect');
  assert.deepEqual(await control('POST', 'socket/raw', { text: '2["x",', socketId: broken.id }), { delivered: 1 });
  assert.equal((await brokenGone)[0], 'parse error');

  const reasons = (await control('GET', 'socket/connections')).map((connection) => connection.disconnectReason);
  assert.deepEqual(reasons.slice(0, 2), ['server namespace disconnect', 'forced close']);
});

test('the relay goes down, comes back on its port and freezes live connections', async (t) => {
  await control('POST', 'socket/settings', { pingInterval: 100, pingTimeout: 100 });
  const { port } = await control('POST', 'socket/relay/open', {});
  const base = `http://127.0.0.1:${port}`;

  const socket = await connected(t, base);
  const gone = once(socket, 'disconnect');
  assert.deepEqual(await control('POST', 'socket/relay/close'), { closed: 1 });
  assert.equal((await gone)[0], 'transport close');
  const refused = connect(base);
  t.after(() => refused.close());
  await once(refused, 'connect_error');

  assert.deepEqual(await control('POST', 'socket/relay/open', { port }), { port });
  const frozen = await connected(t, base);
  assert.deepEqual(await control('POST', 'socket/relay/freeze'), { frozen: 1 });
  const [reason] = await once(frozen, 'disconnect');
  assert.equal(reason, 'ping timeout');
  const relay = await control('GET', 'socket/relay');
  assert.equal(relay.port, port);
  assert.equal(relay.accepted, 2);
});

test('echoed events come back to their sender without a contract check', async (t) => {
  await control('POST', 'socket/echo', { event: 'bench:echo' });
  const socket = await connected(t);
  const echoed = once(socket, 'bench:echo');
  socket.emit('bench:echo', 1, 'zwei');
  assert.deepEqual(await echoed, [1, 'zwei']);
  assert.deepEqual(await control('GET', 'contract-failures'), []);
});

test('a reset forgets events, connections, echoes, heartbeat settings and the relay', async (t) => {
  await control('POST', 'socket/settings', { pingInterval: 100, pingTimeout: 100 });
  await control('POST', 'socket/echo', { event: 'bench:echo' });
  const { port } = await control('POST', 'socket/relay/open', {});
  const socket = await connected(t);
  socket.emit('ping:online');
  await recordedEvents(1);

  await control('POST', 'reset');
  assert.deepEqual(await control('GET', 'socket/events'), []);
  assert.deepEqual(await control('GET', 'socket/connections'), []);
  assert.equal((await control('GET', 'socket/relay')).port, 0);
  const probe = net.connect(port, '127.0.0.1');
  const [error] = await once(probe, 'error');
  assert.equal(error.code, 'ECONNREFUSED');

  const fresh = connect();
  t.after(() => fresh.close());
  const [handshake] = await once(fresh.io.engine, 'handshake');
  assert.deepEqual([handshake.pingInterval, handshake.pingTimeout], [25000, 20000]);
  await once(fresh, 'connect');
  fresh.emit('bench:echo');
  await recordedEvents(1);
  assert.equal((await control('GET', 'contract-failures')).length, 1);
});

test('bad control requests are refused', async () => {
  const answers = await Promise.all([
    call(double.base, 'POST', '/__test/socket/emit', { body: { args: [] } }),
    call(double.base, 'POST', '/__test/socket/emit', { body: { event: 'x', args: 'nope' } }),
    call(double.base, 'POST', '/__test/socket/settings', { body: { pingInterval: 0 } }),
    call(double.base, 'POST', '/__test/socket/relay/open', { body: { port: 70000 } }),
  ]);
  assert.deepEqual(answers.map((answer) => answer.status), [400, 400, 400, 400]);
});

test('a voice refresh is answered with the participants set for the chat', async (t) => {
  const socket = await connected(t);
  const people = [{ identity: 'u1', name: 'Kalle', avatarUrl: null }];
  await control('POST', 'voice/participants', { chatId: 'chat-oi', participants: people });
  socket.emit('voice:participants:refresh', { chatId: 'chat-oi' });
  assert.deepEqual((await once(socket, 'voice:participants:update'))[0], { chatId: 'chat-oi', participants: people });
  socket.emit('voice:participants:refresh', { chatId: 'chat-kalle' });
  assert.deepEqual((await once(socket, 'voice:participants:update'))[0], { chatId: 'chat-kalle', participants: [] });
});
