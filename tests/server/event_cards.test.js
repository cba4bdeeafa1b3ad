'use strict';

// The card answers and the demo chat's media.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { useDouble } = require('./double_process');
const { TOKENS } = require('./seed');
const { demoSeed } = require('./seed');

const double = useDouble();
const { api, control } = double;
const auth = { authorization: `Bearer ${TOKENS.alice}` };

test('card answers accept only the values each card sends', async () => {
  const cases = [
    ['/api/event-rsvp/ride-requests/a%2Fb/action', { action: 'accept' }, 200],
    ['/api/event-rsvp/ride-requests/r1/action', { action: 'buyer_accept' }, 400],
    ['/api/event-ticket-offers/requests/r1/action', { action: 'seller_decline' }, 200],
    ['/api/event-ticket-offers/requests/r1/action', { rating: 'up' }, 400],
    ['/api/event-ticket-offers/requests/r1/review', { rating: 'down' }, 200],
    ['/api/event-ticket-offers/requests/r1/review', { rating: 'meh' }, 400],
  ];
  for (const [path, body, status] of cases) {
    const answer = await api('POST', path, { headers: auth, body });
    assert.equal(answer.status, status, `${path} ${JSON.stringify(body)}`);
  }
  const refused = await api('POST', '/api/event-rsvp/ride-requests/r1/action', { body: { action: 'accept' } });
  assert.equal(refused.status, 401);
  assert.equal((await control('GET', 'contract-failures')).length, 4);
});

test('the demo chat holds every message type and deleted state', () => {
  const { chat } = demoSeed(new Date(), 'http://127.0.0.1:9');
  const demo = chat.messages.filter((message) => message.chatId === 'chat-bubble-demo');
  const types = new Set(demo.map((message) => message.type));
  for (const type of ['text', 'image', 'video', 'voice', 'audio', 'file', 'ride_request_card', 'ticket_offer_card', 'ticket_review_card']) {
    assert.ok(types.has(type), type);
  }
  const deleted = new Set(demo.map((message) => message.deletedState).filter(Boolean));
  assert.deepEqual([...deleted].sort(), ['moderation_removed', 'user_deleted', 'user_gone']);
  assert.ok(demo.filter((message) => message.mediaUrl).every((message) => message.mediaUrl.startsWith('http://127.0.0.1:9/media/demo/')));
});

test('the demo media answer with their types', async () => {
  const video = await api('GET', '/media/demo/video.mp4');
  assert.equal(video.status, 200);
  assert.equal(video.headers['content-type'], 'video/mp4');
  const photo = await api('GET', '/media/demo/photo-2-900x1200.png');
  assert.equal(photo.headers['content-type'], 'image/png');
  assert.equal((await api('GET', '/media/demo/nothing.bin')).status, 404);
});

test('the attendance of an event counts its members and answers with or without a token', async () => {
  const signedIn = await api('GET', '/api/event-rsvp/101', { headers: auth });
  assert.deepEqual(signedIn.json, { rsvped: true, chatId: 'chat-event-101', count: 1 });
  const byQuery = await api('GET', '/api/event-rsvp/102?user_id=nobody&flyerUrl=x');
  assert.deepEqual(byQuery.json, { rsvped: false, chatId: null, count: 0 });
  assert.equal((await api('GET', '/api/event-rsvp/101?limit=1')).status, 400);
  assert.equal((await api('GET', '/site/images/flyer-101.png')).status, 200);
});
