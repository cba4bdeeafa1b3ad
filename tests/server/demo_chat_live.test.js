'use strict';

// The demo chat's life: a pinned ride request, a call and a member who keeps typing.

const { test, mock } = require('node:test');
const assert = require('node:assert/strict');
const { EventEmitter } = require('node:events');
const { demoSeed } = require('./seed');
const { DEMO_CHAT } = require('./seed_bubble_demo');
const { ALICE, KALLE, BERND, JULE } = require('./seed_chat');
const { demoVoiceParticipants, keepTypingIn } = require('./demo_chat_live');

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

test('Jule types in the demo chat until the socket goes', () => {
  mock.timers.enable({ apis: ['setInterval'] });
  try {
    const client = fakeClient();
    keepTypingIn(client, 'chat-global');
    assert.deepEqual(client.sent, []);
    keepTypingIn(client, DEMO_CHAT);
    keepTypingIn(client, DEMO_CHAT);
    const typing = () => client.sent.filter(([event]) => event === 'typing:start');
    assert.deepEqual(typing(), [['typing:start', { chatId: DEMO_CHAT, userId: JULE }]]);
    mock.timers.tick(8000);
    assert.equal(typing().length, 3);
    client.emit('disconnect', 'transport close');
    mock.timers.tick(8000);
    assert.equal(typing().length, 3);
  } finally {
    mock.timers.reset();
  }
});
