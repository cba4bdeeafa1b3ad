'use strict';

// The demo's travel map: a driver who picks up riders, a local with places, and start places
// given only by name, each of which the gazetteer finds.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { startDouble, call } = require('./double_process');
const { TOKENS } = require('./seed');
const { demoEventTravel } = require('./seed_event_travel');

test('the demo\'s event in Berlin has a car with riders from places the gazetteer knows', async () => {
  const demo = await startDouble(['--demo', '--exit-on-stdin-close']);
  try {
    const auth = { authorization: `Bearer ${TOKENS.alice}` };
    const attendees = (await call(demo.base, 'GET', '/api/event-rsvp/204/attendees', { headers: auth })).json;
    const byName = Object.fromEntries(attendees.map((entry) => [entry.display_name, entry]));
    assert.deepEqual(Object.keys(byName).sort(), ['Alice', 'Bernd', 'Jule', 'Kalle']);
    assert.equal(byName.Bernd.transport_mode, 'car');
    for (const rider of [byName.Kalle, byName.Jule]) {
      assert.equal(rider.ride_driver_user_id, byName.Bernd.id);
    }
    assert.equal(byName.Alice.transport_mode, 'local');
    assert.ok(byName.Alice.host_sleep_spots > 0);

    const agent = { 'user-agent': 'lumtra-app/1.0 (+http://127.0.0.1:8787/site)' };
    const travellers = [byName.Bernd, byName.Kalle, byName.Jule];
    const points = [];
    for (const traveller of travellers) {
      assert.equal(traveller.pickup_station_lat, undefined);
      const q = encodeURIComponent(traveller.pickup_station_name);
      const found = await call(demo.base, 'GET', `/geocoder/search?q=${q}&format=jsonv2&limit=1&countrycodes=de`, { headers: agent });
      assert.equal(found.json.length, 1, traveller.pickup_station_name);
      points.push(found.json[0]);
    }
    // Each start gets its own marker: no two lie within a few kilometres (0.1°) of each other.
    for (const [i, a] of points.entries()) {
      for (const b of points.slice(i + 1)) {
        assert.ok(Math.hypot(a.lat - b.lat, a.lon - b.lon) > 0.1, `${a.display_name} and ${b.display_name}`);
      }
    }
    const event = (await call(demo.base, 'GET', '/api/events?from=2000-01-01&to=2100-01-01')).json.events
      .find((entry) => String(entry.id) === '204');
    assert.ok(event.location_lat && event.location_lon);
  } finally {
    demo.child.stdin.end();
    await demo.exited;
  }
});

test('the gazetteer knows every start place of the demo\'s plans', async () => {
  const demo = await startDouble(['--demo', '--exit-on-stdin-close']);
  try {
    const agent = { 'user-agent': 'lumtra-app/1.0 (+http://127.0.0.1:8787/site)' };
    const { plans } = demoEventTravel('2030-06-01T10:00:00.000Z', '2030-06-08T10:00:00.000Z');
    const places = Object.values(plans).flatMap((byUser) => Object.values(byUser))
      .flatMap((plan) => [plan.pickup_station_name, plan.train_station_name])
      .filter((name) => name);
    assert.ok(places.includes('Bochum Hbf'));
    for (const place of places) {
      const q = encodeURIComponent(place);
      const found = await call(demo.base, 'GET', `/geocoder/search?q=${q}&format=jsonv2&limit=1&countrycodes=de`, { headers: agent });
      assert.equal(found.json.length, 1, place);
      assert.equal(found.json[0].display_name, place);
    }
  } finally {
    demo.child.stdin.end();
    await demo.exited;
  }
});
