'use strict';

// An attendee's plan update.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { useDouble } = require('./double_process');
const { TOKENS } = require('./seed');

const double = useDouble();
const { api, control } = double;
const auth = { authorization: `Bearer ${TOKENS.alice}` };
const plan = {
  transportMode: 'need_ride',
  plannedDepartureAt: '2030-06-13T10:00:00.000Z',
  hostSleepSpots: 0,
  hostPartyCouchSpots: 0,
  pickupStationName: 'Halle',
};

test('an update replaces the attendee\'s plan', async () => {
  const answer = await api('POST', '/api/event-rsvp/103/update-transport', { headers: auth, body: { eventDate: '2030-06-13', ...plan } });
  assert.equal(answer.status, 200);
  const attendees = (await api('GET', '/api/event-rsvp/103/attendees', { headers: auth })).json;
  const alice = attendees.find((entry) => entry.display_name === 'Alice');
  assert.equal(alice.transport_mode, 'need_ride');
  assert.equal(alice.pickup_station_name, 'Halle');
  assert.equal(alice.pickup_station_lat, null);
  assert.equal((await control('GET', 'contract-failures')).length, 0);
});

test('an update needs "eventDate" first and an attendee', async () => {
  const late = await api('POST', '/api/event-rsvp/103/update-transport', { headers: auth, body: { ...plan, eventDate: '2030-06-13' } });
  assert.equal(late.status, 400);
  const stranger = await api('POST', '/api/event-rsvp/102/update-transport', { headers: auth, body: { eventDate: '2030-06-13', ...plan } });
  assert.deepEqual([stranger.status, stranger.json.error], [403, 'Du nimmst an diesem Event nicht teil']);
  assert.equal((await control('GET', 'contract-failures')).length, 1);
});

const agent = { 'user-agent': 'lumtra-app/1.0 (+http://127.0.0.1:8787/site)' };

test('the geocoder finds the gazetteer\'s places', async () => {
  const found = await api('GET', '/geocoder/search?q=Leipzig%20Hbf&format=jsonv2&limit=1&countrycodes=de', { headers: agent });
  assert.deepEqual(found.json, [{ lat: '51.3455', lon: '12.3821', display_name: 'Leipzig Hbf' }]);
  const none = await api('GET', '/geocoder/search?q=Atlantis&format=jsonv2&limit=1&countrycodes=de', { headers: agent });
  assert.deepEqual(none.json, []);
  assert.equal((await control('GET', 'contract-failures')).length, 0);
});

test('the geocoder holds callers to the key order and the User-Agent', async () => {
  const shuffled = await api('GET', '/geocoder/search?format=jsonv2&q=Hamburg&limit=1&countrycodes=de', { headers: agent });
  assert.equal(shuffled.status, 400);
  const anonymous = await api('GET', '/geocoder/search?q=Hamburg&format=jsonv2&limit=1&countrycodes=de', { headers: { 'user-agent': 'curl/8' } });
  assert.equal(anonymous.status, 403);
  assert.equal((await control('GET', 'contract-failures')).length, 2);
});

const eventFields = {
  eventTitle: 'Kellerasseln Release-Show', eventSlug: 'kellerasseln-release-show', eventFlyerUrl: null,
  eventDate: '2030-09-20T00:00:00.000', locationName: 'Kulturbunker Ost', locationCity: 'Berlin',
};

test('a seat request takes the driver\'s seat and posts its card to both', async () => {
  await api('POST', '/api/event-rsvp/103/update-transport', { headers: auth, body: { eventDate: '2030-09-20', ...plan } });
  const bernd = (await api('GET', '/api/event-rsvp/103/attendees', { headers: auth })).json.find((entry) => entry.display_name === 'Bernd');
  const asked = await api('POST', '/api/event-rsvp/103/ride-request', { headers: auth, body: { targetUserId: bernd.id, ...eventFields } });
  assert.equal(asked.status, 200);
  const after = (await api('GET', '/api/event-rsvp/103/attendees', { headers: auth })).json;
  assert.equal(after.find((entry) => entry.display_name === 'Bernd').car_seats_available, 1);
  assert.equal(after.find((entry) => entry.display_name === 'Alice').ride_driver_display_name, 'Bernd');
  const chatId = asked.json.chatId;
  const messages = (await api('GET', `/api/chats/${chatId}/messages?limit=5`, { headers: auth })).json;
  assert.ok(JSON.stringify(messages).includes(asked.json.requestId));

  const shuffled = await api('POST', '/api/event-rsvp/103/ride-request', { headers: auth, body: { ...eventFields, targetUserId: bernd.id } });
  assert.equal(shuffled.status, 400);
  const notALocal = await api('POST', '/api/event-rsvp/103/host-request', { headers: auth, body: { targetUserId: bernd.id, hostKind: 'sleep', ...eventFields } });
  assert.deepEqual([notALocal.status, notALocal.json.error], [409, 'Kein passender Gastgeber']);
  assert.equal((await control('GET', 'contract-failures')).length, 1);
});
