'use strict';

// The demo chat's life: a pinned ride request, a call and a member who types while it is open.

const { test, mock } = require('node:test');
const assert = require('node:assert/strict');
const { EventEmitter } = require('node:events');
const { demoSeed } = require('./seed');
const { State } = require('./state');
const { DEMO_CHAT } = require('./seed_bubble_demo');
const { ALICE, KALLE, BERND, JULE } = require('./seed_chat');
const { answerReaction, answerSend, demoVoiceParticipants, typeAWhileIn } = require('./demo_chat_live');

// A socket that records what the double sends it.
function fakeClient() {
  const client = new EventEmitter();
  client.data = {};
  client.sent = [];
  client.emit = (event, ...args) => {
    client.sent.push([event, ...args]);
    return EventEmitter.prototype.emit.call(client, event, ...args);
  };
  return client;
}

test('the demo chat waits on Alice for a ride request', () => {
  const { chat } = demoSeed(new Date(), 'http://127.0.0.1:9');
  const pending = chat.messages.filter(
    (message) => message.chatId === DEMO_CHAT && message.type === 'ride_request_card' && message.body.includes('"status":"pending"'),
  );
  assert.equal(pending.length, 1);
  assert.equal(JSON.parse(pending[0].body).targetUserId, ALICE);
});

test('Kalle and Bernd are in the demo chat\'s call, nobody elsewhere', () => {
  assert.deepEqual(demoVoiceParticipants(DEMO_CHAT).map((entry) => entry.identity), [KALLE, BERND]);
  assert.equal(demoVoiceParticipants('chat-global'), null);
});

test('Jule types for 20 s after the demo chat is opened, again after each read, never at rest', () => {
  mock.timers.enable({ apis: ['setInterval', 'setTimeout'] });
  try {
    const client = fakeClient();
    const typing = (state) => client.sent.filter(([event]) => event === `typing:${state}`);
    typeAWhileIn(client, 'chat-global');
    assert.deepEqual(client.sent, []);
    typeAWhileIn(client, DEMO_CHAT);
    assert.deepEqual(typing('start'), [['typing:start', { chatId: DEMO_CHAT, userId: JULE }]]);
    mock.timers.tick(8000);
    assert.equal(typing('start').length, 3);
    mock.timers.tick(12000);
    assert.deepEqual(typing('stop'), [['typing:stop', { chatId: DEMO_CHAT, userId: JULE }]]);
    const spell = typing('start').length;
    mock.timers.tick(60000);
    assert.equal(typing('start').length, spell);
    // A read within a spell starts the spell anew: one stop, 20 s after the last read.
    typeAWhileIn(client, DEMO_CHAT);
    mock.timers.tick(12000);
    typeAWhileIn(client, DEMO_CHAT);
    mock.timers.tick(12000);
    assert.equal(typing('stop').length, 1);
    mock.timers.tick(8000);
    assert.equal(typing('stop').length, 2);
    // The socket goes: the spell ends without a word.
    typeAWhileIn(client, DEMO_CHAT);
    const heard = () => typing('start').length + typing('stop').length;
    const beforeLeaving = heard();
    client.emit('disconnect', 'transport close');
    mock.timers.tick(60000);
    assert.equal(heard(), beforeLeaving);
  } finally {
    mock.timers.reset();
  }
});

// An io that records what goes to which room.
function fakeIo() {
  const sent = [];
  return { sent, to: (room) => ({ emit: (event, payload) => sent.push({ room, event, payload }) }) };
}

test('a send comes back to every member with the server\'s id, the sender\'s copy with its localId', () => {
  const state = new State(() => demoSeed(new Date(), 'http://127.0.0.1:9'));
  const io = fakeIo();
  const message = answerSend(io, state, ALICE, { chatId: 'chat-kalle', body: 'Prost', localId: 'local-1' });
  assert.match(message.id, /^m-live-\d+$/);
  assert.equal(state.data.chat.messages.at(-1), message);
  assert.deepEqual(io.sent.map(({ room }) => room).sort(), [`user:${ALICE}`, `user:${KALLE}`].sort());
  const own = io.sent.find(({ room }) => room === `user:${ALICE}`).payload;
  const other = io.sent.find(({ room }) => room === `user:${KALLE}`).payload;
  assert.equal(own.localId, 'local-1');
  assert.equal(other.localId, undefined);
  assert.equal(own.id, message.id);
  assert.equal(own.body, 'Prost');
  assert.equal(own.senderName, 'Alice');
  // Not a member: nothing is stored or sent.
  assert.equal(answerSend(io, state, ALICE, { chatId: 'chat-bernd-jule', body: 'x', localId: 'l' }), null);
  assert.equal(io.sent.length, 2);
});

test('a reaction toggles and every member hears the new counts', () => {
  const state = new State(() => demoSeed(new Date(), 'http://127.0.0.1:9'));
  const io = fakeIo();
  const target = state.data.chat.messages.find((entry) => entry.chatId === 'chat-kalle');
  const first = answerReaction(io, state, ALICE, { messageId: target.id, emoji: '🍺' });
  assert.deepEqual(first.reactions, [{ emoji: '🍺', count: 1 }]);
  assert.equal(first.changedToEmoji, '🍺');
  assert.equal(io.sent.filter(({ event }) => event === 'reaction:update').length, 2);
  // Another emoji replaces it; the same one again takes it back.
  assert.deepEqual(answerReaction(io, state, ALICE, { messageId: target.id, emoji: '🤘' }).reactions, [{ emoji: '🤘', count: 1 }]);
  const back = answerReaction(io, state, ALICE, { messageId: target.id, emoji: '🤘' });
  assert.deepEqual(back.reactions, []);
  assert.equal(back.changedToEmoji, null);
  assert.equal(answerReaction(io, state, ALICE, { messageId: 'nope', emoji: '🍺' }), null);
});
