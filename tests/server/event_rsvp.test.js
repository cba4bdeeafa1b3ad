'use strict';

// Joining and leaving an event, its attendees and the caller's ride chat.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { useDouble } = require('./double_process');
const { TOKENS, demoSeed } = require('./seed');

const double = useDouble();
const { api, control } = double;
const auth = { authorization: `Bearer ${TOKENS.alice}` };
const plan = {
  transportMode: 'train',
  plannedDepartureAt: '2030-06-01T10:00:00.000Z',
  hostSleepSpots: 0,
  hostPartyCouchSpots: 0,
  trainStationName: 'Halle Hbf',
};

test('a join carries a plan, a leave none, and the list follows both', async () => {
  const joined = await api('POST', '/api/event-rsvp', { headers: auth, body: { eventId: '203', eventTitle: 'Oi!', eventDate: '2030-06-01', ...plan } });
  assert.deepEqual(joined.json, { rsvped: true, chatId: null, count: 1 });
  assert.deepEqual((await api('GET', '/api/event-rsvp-list', { headers: auth })).json.eventIds, ['101', '103', '203']);
  const attendees = await api('GET', '/api/event-rsvp/203/attendees', { headers: auth });
  assert.equal(attendees.json[0].display_name, 'Alice');
  assert.equal(attendees.json[0].train_station_name, 'Halle Hbf');

  const left = await api('POST', '/api/event-rsvp', { headers: auth, body: { eventId: '101', eventTitle: 'Punk' } });
  assert.deepEqual(left.json, { rsvped: false, chatId: 'chat-event-101', count: 0 });
  assert.deepEqual((await api('GET', '/api/event-rsvp-list', { headers: auth })).json.eventIds, ['103', '203']);
  assert.equal((await control('GET', 'contract-failures')).length, 0);
});

test('a plan must name a mode, a UTC departure and both host counts', async () => {
  const broken = [{ ...plan, transportMode: 'boat' }, { ...plan, plannedDepartureAt: '2030-06-01T12:00' }, { transportMode: 'none' }];
  for (const body of broken) {
    const answer = await api('POST', '/api/event-rsvp', { headers: auth, body: { eventId: '101', eventTitle: 'x', ...body } });
    assert.equal(answer.status, 400, JSON.stringify(body));
  }
  assert.equal((await control('GET', 'contract-failures')).length, 3);
});

test('attendees carry their plans; a ride chat answers only its member', async () => {
  const attendees = (await api('GET', '/api/event-rsvp/103/attendees', { headers: auth })).json;
  assert.deepEqual(attendees.map((entry) => [entry.display_name, entry.transport_mode]), [['Alice', 'none'], ['Bernd', 'car']]);
  const ride = await api('GET', '/api/event-rsvp/101/ride-chat', { headers: auth });
  assert.deepEqual(ride.json, { chatId: 'chat-ride-101', chatTitle: '🚗 Fahrgemeinschaft · Punk im Keller' });
  assert.equal((await api('GET', '/api/event-rsvp/103/ride-chat', { headers: auth })).status, 404);
  assert.equal((await api('GET', '/api/event-rsvp/101/attendees')).status, 401);
});

test('the demo\'s ride chat and offers belong to its own events and chats', () => {
  const seed = demoSeed(new Date('2030-06-10T12:00:00'));
  const eventIds = new Set(seed.events.map((event) => String(event.id)));
  const chatIds = new Set(seed.chat.chats.map((chat) => chat.id));
  for (const [eventId, rides] of Object.entries(seed.eventTravel.rideChats)) {
    assert.ok(eventIds.has(eventId), eventId);
    for (const ride of Object.values(rides)) {
      assert.ok(chatIds.has(ride.chatId), ride.chatId);
    }
  }
  assert.ok(seed.ticketOffers.every((offer) => eventIds.has(offer.event_id)));
});
