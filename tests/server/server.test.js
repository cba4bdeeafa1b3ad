'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { once } = require('node:events');
const http = require('node:http');
const { startDouble, call, useDouble } = require('./double_process');
const { io: connectSocket } = require('socket.io-client');
const { TOKENS, TEST_USER_ID, SUPER_ADMIN_USER_ID } = require('./seed');

const double = useDouble();
const { api, control } = double;

test('a request that breaks its contract is refused and listed as a contract failure', async () => {
  const wish = { stationId: 'kellerfunk', name: 'Alice', w1: 'Stahlkappe - Malocher' };
  const cases = [
    ['POST', '/api/wunschbox', { body: { stationId: 'kellerfunk', name: 'Alice' } }, 400, 'missing body key(s): w1'],
    ['POST', '/api/wunschbox', { body: { ...wish, station: 'x' } }, 400, 'unknown body key(s): station'],
    ['POST', '/api/wunschbox', { raw: JSON.stringify(wish), headers: { 'content-type': 'text/plain' } }, 400, 'expected application/json'],
    ['POST', '/api/wunschbox', { raw: '[1]', headers: { 'content-type': 'application/json' } }, 400, 'not a JSON object'],
    ['POST', '/api/wunschbox', { raw: '{"stationId":', headers: { 'content-type': 'application/json' } }, 400, 'not valid JSON'],
    ['POST', '/api/wunschbox', { body: { ...wish, w1Title: '' } }, 400, 'an empty "w1Title" must be left out'],
    ['GET', '/api/events', {}, 400, 'missing query key(s): from'],
    ['GET', '/api/events?from=2030-01-01&limit=5', {}, 400, 'unknown query key(s): limit'],
    ['GET', '/api/events?from=1.1.2030', {}, 400, 'yyyy-MM-dd'],
    ['GET', '/api/bands?search=', {}, 400, 'an empty "search" must be left out'],
    ['GET', '/api/bands', { headers: { authorization: `Bearer ${TOKENS.alice}` } }, 400, 'Authorization header sent'],
    ['GET', '/api/bands/stahlkappe', { raw: '{}', headers: { 'content-type': 'application/json' } }, 400, 'body sent to a route that takes none'],
    ['GET', '/api/nothing', {}, 404, 'no route for GET /api/nothing'],
    ['DELETE', '/api/events/winterpogo-2024', {}, 404, 'this path takes GET'],
  ];
  for (const [method, urlPath, options, status, reason] of cases) {
    const answer = await api(method, urlPath, options);
    assert.equal(answer.status, status, `${method} ${urlPath}`);
    assert.match(answer.json.error, new RegExp(reason.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
  }

  const failures = await control('GET', 'contract-failures');
  assert.equal(failures.length, cases.length);
  cases.forEach(([method, urlPath, , status, reason], i) => {
    assert.equal(failures[i].method, method);
    assert.equal(failures[i].path, urlPath.split('?')[0]);
    assert.equal(failures[i].status, status);
    assert.ok(failures[i].reason.includes(reason), failures[i].reason);
  });

  // Key order does not matter; optional keys may come.
  const good = await api('POST', '/api/wunschbox', { body: { w1: wish.w1, name: 'Alice', message: 'Danke!', stationId: 'bruchwelle' } });
  assert.deepEqual([good.status, good.json], [200, { success: true }]);
  assert.equal((await control('GET', 'contract-failures')).length, cases.length);

  await control('POST', 'contract-failures/clear');
  assert.deepEqual(await control('GET', 'contract-failures'), []);
});

test('requests are recorded in order with headers, query and body', async () => {
  await api('GET', '/api/events?from=2030-07-05', { headers: { accept: 'application/json', 'user-agent': 'lumtra-test' } });
  await api('POST', '/api/auth/login', { body: { username: 'demo', password: 'wrong' } });

  const all = await control('GET', 'requests');
  assert.deepEqual(all.map((entry) => [entry.method, entry.path, entry.status]), [
    ['GET', '/api/events', 200],
    ['POST', '/api/auth/login', 200],
  ]);
  assert.deepEqual(all[0].query, { from: '2030-07-05' });
  assert.equal(all[0].rawQuery, 'from=2030-07-05');
  assert.equal(all[0].headers.accept, 'application/json');
  assert.equal(all[0].headers['user-agent'], 'lumtra-test');
  assert.equal(all[0].body, null);
  assert.deepEqual(all[1].body, { username: 'demo', password: 'wrong' });
  assert.equal(all[1].rawBody, '{"username":"demo","password":"wrong"}');
  assert.equal(all[1].headers['content-type'], 'application/json');

  const logins = await control('GET', 'requests?path=/api/auth/login');
  assert.equal(logins.length, 1);
});

test('bands keep their JSON types and are filtered by a name search', async () => {
  const bands = (await api('GET', '/api/bands')).json.bands;
  assert.deepEqual(bands.map((band) => [band.name, band.genres, band.image_url]), [
    ['Stahlkappe', ['Oi!', 'Streetpunk'], '/images/band-stahlkappe.png'],
    ['Rotz &amp; Wasser', 'Punk, Ska', null],
    ['Die Kellerasseln', null, '/images/band-kellerasseln.png'],
  ]);
  const links = ['website', 'facebook_url', 'instagram_url', 'bandcamp_url', 'spotify_url', 'youtube_url', 'discogs_url'];
  assert.ok(links.every((key) => typeof bands[0][key] === 'string'));
  assert.ok(Number.isInteger(bands[0].event_count) && Number.isInteger(bands[0].location_count));

  const found = (await api('GET', '/api/bands?search=WASSER')).json.bands;
  assert.deepEqual(found.map((band) => band.id), [12]);
});

test('venues keep their JSON types and come with their events', async () => {
  const venue = async (slug) => (await api('GET', `/api/locations/${slug}`)).json;
  const bunker = await venue('kulturbunker-ost');
  assert.deepEqual([bunker.location.lat, bunker.location.lng, bunker.location.is_active], [52.5079, 13.4536, 1]);
  assert.deepEqual(bunker.events.map((event) => event.id), [101, 103]);
  const counts = ['event_count', 'events_today', 'events_this_week'];
  assert.ok(counts.every((key) => Number.isInteger(bunker.location[key])));

  const trinkhalle = (await venue('22')).location;
  assert.deepEqual([trinkhalle.lat, trinkhalle.lng, trinkhalle.street], [null, null, null]);
  assert.equal(typeof trinkhalle.google_maps_url, 'string');

  const ratte = await venue('zur-ratte');
  assert.equal(ratte.location.name, 'Zur Ratte &amp; Co.');
  assert.deepEqual([ratte.location.lat, ratte.location.google_maps_url, ratte.location.is_active], [null, null, null]);
  assert.deepEqual(ratte.events, []);
  assert.equal((await api('GET', '/api/locations/gibt-es-nicht')).status, 404);
});

test('events are filtered by day range and found by slug or id', async () => {
  const ids = async (query) => (await api('GET', `/api/events?${query}`)).json.events.map((event) => event.id);
  assert.deepEqual(await ids('from=2030-07-05'), [102, 103]);
  assert.deepEqual(await ids('from=2030-06-01&to=2030-07-04'), [101, 102]);
  assert.deepEqual(await ids('from=2020-01-01&to=2024-12-07'), [104]);

  assert.equal((await api('GET', '/api/events/punk-im-park-2030')).json.event.id, 102);
  assert.equal((await api('GET', '/api/events/104')).json.event.slug, 'winterpogo-2024');
  const missing = await api('GET', '/api/events/gibt-es-nicht');
  assert.equal(missing.status, 404);
  // A missing record is an answer, not a broken request.
  assert.deepEqual(await control('GET', 'contract-failures'), []);
});

test('password sign-in knows only the seeded account', async () => {
  const good = await api('POST', '/api/auth/login', { body: { password: 'demo123', username: 'demo' } });
  assert.deepEqual(good.json, { success: true, username: 'demo', role: 'user' });
  const bad = await api('POST', '/api/auth/login', { body: { username: 'demo', password: 'demo12' } });
  assert.deepEqual([bad.status, bad.json], [200, { success: false, message: 'Ungültige Zugangsdaten' }]);
  assert.deepEqual((await api('GET', '/api/auth/session')).json, { loggedIn: false });
});

test('now-playing answers point their streams at the double', async () => {
  const home = (await api('GET', '/api/nowplaying/radio-kalvory')).json;
  assert.equal(home.station.listen_url, `${double.base}/listen/radio-kalvory/radio.mp3`);
  assert.equal(home.now_playing.song.title, 'Schicht im Schacht');
  assert.equal(home.live.is_live, false);

  const partner = (await api('GET', '/bruchwelle/api/nowplaying')).json;
  assert.ok(Array.isArray(partner));
  assert.equal(partner[0].live.streamer_name, 'DJ Testpogo');
  assert.ok(Number.isInteger(partner[0].live.broadcast_start));
});

test('seeded image paths on the station web site answer a cacheable picture', async () => {
  const avatar = await api('GET', '/site/uploads/avatars/bernd.png');
  assert.equal(avatar.status, 200);
  assert.equal(avatar.headers['content-type'], 'image/png');
  assert.equal(avatar.headers['cache-control'], 'public, max-age=60');

  assert.equal((await api('GET', '/site/uploads/chats/kneipe.png')).status, 200);
  assert.equal((await api('GET', '/site/uploads/avatars/notes.txt')).status, 404);
});

test('the web app page answers with and without a closing slash', async () => {
  for (const path of ['/web', '/web/']) {
    const page = await api('GET', path);
    assert.equal(page.status, 200);
    assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
    assert.match(page.text, /<title>Lumtra Web<\/title>/);
  }
});

test('bearer routes refuse a missing, malformed or unknown token', async () => {
  const cases = [
    [{}, 401, 'missing Authorization header'],
    [{ authorization: 'Bearer nope' }, 401, 'unknown bearer token'],
    [{ authorization: `Token ${TOKENS.alice}` }, 401, 'is not "Bearer <token>"'],
  ];
  for (const [headers, status, reason] of cases) {
    const answer = await api('GET', '/api/me', { headers });
    assert.equal(answer.status, status);
    assert.equal(answer.json.error, reason.startsWith('is not') ? `Authorization header ${reason}` : reason);
  }
  assert.deepEqual((await control('GET', 'contract-failures')).map((failure) => failure.status), [401, 401, 401]);

  const alice = await api('GET', '/api/me', { headers: { authorization: `Bearer ${TOKENS.alice}` } });
  assert.deepEqual([alice.status, alice.json.id, alice.json.role], [200, TEST_USER_ID, 'user']);
  const admin = await api('GET', '/api/me', { headers: { authorization: `Bearer ${TOKENS.admin}` } });
  assert.deepEqual([admin.json.id, admin.json.role], [SUPER_ADMIN_USER_ID, 'admin']);

  await control('POST', 'tokens', { token: 'fresh-token', userId: SUPER_ADMIN_USER_ID });
  const fresh = await api('GET', '/api/me', { headers: { authorization: 'Bearer fresh-token' } });
  assert.equal(fresh.json.id, SUPER_ADMIN_USER_ID);
});

test('a queued answer replaces the handler for matching requests only', async () => {
  const queued = await control('POST', 'next-answer', {
    method: 'GET',
    path: '/api/events/winterpogo-2024',
    status: 503,
    raw: '{"event": ',
    times: 2,
  });
  assert.deepEqual(queued, { queued: 1 });

  // Another path and another method are not touched.
  assert.equal((await api('GET', '/api/events/101')).status, 200);
  assert.equal((await api('POST', '/api/events/winterpogo-2024')).status, 404);

  for (let i = 0; i < 2; i += 1) {
    const answer = await api('GET', '/api/events/winterpogo-2024');
    assert.deepEqual([answer.status, answer.text], [503, '{"event": ']);
  }
  assert.equal((await api('GET', '/api/events/winterpogo-2024')).json.event.id, 104);

  // Headers of a queued answer go out with it, e.g. a redirect's target.
  await control('POST', 'next-answer', { path: '/api/bands', status: 302, headers: { location: 'http://127.0.0.2:1/x' } });
  const redirect = await api('GET', '/api/bands');
  assert.deepEqual([redirect.status, redirect.headers.location], [302, 'http://127.0.0.2:1/x']);

  // A request that breaks the contract is refused and leaves the queued answer in place.
  await control('POST', 'next-answer', { path: '/api/me', body: { id: 'someone-else' }, delayMs: 150 });
  assert.equal((await api('GET', '/api/me')).status, 401);
  const started = Date.now();
  const overridden = await api('GET', '/api/me', { headers: { authorization: `Bearer ${TOKENS.alice}` } });
  assert.ok(Date.now() - started >= 140, 'the answer was delayed');
  assert.deepEqual([overridden.status, overridden.json], [200, { id: 'someone-else' }]);

  const recorded = await control('GET', 'requests?path=/api/events/winterpogo-2024');
  assert.deepEqual(recorded.map((entry) => entry.status), [404, 503, 503, 200]);

  const refused = await api('POST', '/__test/next-answer', { body: { path: '/api/me', stauts: 500 } });
  assert.equal(refused.status, 400);
});

test('a recorded request says when its answer went out', async () => {
  await control('POST', 'next-answer', { path: '/api/events/101', body: { event: null }, delayMs: 120 });
  await api('GET', '/api/events/101');
  const [entry] = await control('GET', 'requests?path=/api/events/101');
  assert.ok(entry.answeredAt - entry.receivedAt >= 110, 'the delay lies between arrival and answer');
});

test('a held answer waits until the test releases it, or until a reset', async () => {
  await control('POST', 'next-answer', { path: '/api/events/101', body: { event: null }, held: true, times: 2 });
  let answered = false;
  const first = api('GET', '/api/events/101').then((reply) => {
    answered = true;
    return reply;
  });
  let recorded = [];
  while (recorded.length === 0) {
    recorded = await control('GET', 'requests?path=/api/events/101');
  }
  assert.equal(answered, false, 'held until released');
  assert.deepEqual(await control('POST', 'release-held'), { released: 1 });
  assert.deepEqual([(await first).status, (await first).json], [200, { event: null }]);

  const second = api('GET', '/api/events/101');
  while (recorded.length < 2) {
    recorded = await control('GET', 'requests?path=/api/events/101');
  }
  await control('POST', 'reset');
  assert.equal((await second).status, 200, 'a reset lets it go');
  assert.deepEqual(await control('POST', 'release-held'), { released: 0 });

  const refused = await api('POST', '/__test/next-answer', { body: { path: '/api/me', held: 'yes' } });
  assert.equal(refused.status, 400);
});

test('a request whose client closes the connection before the answer is recorded as closed', { timeout: 10000 }, async () => {
  await control('POST', 'next-answer', { path: '/api/events/101', body: { event: null }, delayMs: 60000 });
  const request = http.request(new URL('/api/events/101', double.base));
  request.on('error', () => {});
  request.end();
  let recorded = [];
  while (recorded.length === 0) {
    recorded = await control('GET', 'requests?path=/api/events/101');
  }
  request.destroy();
  while (!recorded[0].clientClosed) {
    recorded = await control('GET', 'requests?path=/api/events/101');
  }
  assert.equal(recorded[0].status, null);
});

test('reset reseeds and forgets recordings, tokens and queued answers', async () => {
  await control('POST', 'tokens', { token: 'fresh-token', userId: TEST_USER_ID });
  await control('POST', 'next-answer', { path: '/api/bands', status: 500 });
  await api('GET', '/api/nothing');

  await control('POST', 'reset');
  assert.deepEqual(await control('GET', 'requests'), []);
  assert.deepEqual(await control('GET', 'contract-failures'), []);
  assert.equal((await api('GET', '/api/bands')).status, 200);
  assert.equal((await api('GET', '/api/me', { headers: { authorization: 'Bearer fresh-token' } })).status, 401);
});

function connect(auth) {
  return connectSocket(double.base, { auth, transports: ['websocket'], reconnection: false, forceNew: true });
}

test('sockets: a known token joins its user room and receives pushed events', async (t) => {
  const socket = connect({ token: TOKENS.alice, clientVersion: 'test' });
  t.after(() => socket.close());
  await once(socket, 'connect');

  const listed = await control('GET', 'sockets');
  assert.deepEqual(listed, [{ id: socket.id, userId: TEST_USER_ID, auth: { token: TOKENS.alice, clientVersion: 'test' } }]);

  const received = once(socket, 'message:new');
  assert.deepEqual(await control('POST', 'emit', { event: 'message:new', data: { id: 'm1' }, userId: TEST_USER_ID }), {
    delivered: 1,
  });
  assert.deepEqual(await received, [{ id: 'm1' }]);

  assert.deepEqual(await control('POST', 'emit', { event: 'message:new', data: {}, userId: SUPER_ADMIN_USER_ID }), {
    delivered: 0,
  });
  const broadcast = once(socket, 'rooms:update');
  assert.deepEqual(await control('POST', 'emit', { event: 'rooms:update', data: [1, 2] }), { delivered: 1 });
  assert.deepEqual(await broadcast, [[1, 2]]);

  const dropped = once(socket, 'disconnect');
  assert.deepEqual(await control('POST', 'drop-sockets'), { dropped: 1 });
  assert.equal((await dropped)[0], 'io server disconnect');
  assert.deepEqual(await control('GET', 'sockets'), []);
});

test('sockets: an unknown or missing token is refused and listed', async (t) => {
  for (const auth of [{ token: 'nope' }, {}]) {
    const socket = connect(auth);
    t.after(() => socket.close());
    const [error] = await once(socket, 'connect_error');
    assert.equal(error.message, 'unauthorized');
  }
  const failures = await control('GET', 'contract-failures');
  assert.deepEqual(failures.map((failure) => [failure.method, failure.status]), [
    ['SOCKET', 401],
    ['SOCKET', 401],
  ]);
  assert.match(failures[0].reason, /unknown token/);
  assert.match(failures[1].reason, /no "token"/);
});

test('the double stops when its stdin closes and prints only its port', async () => {
  const other = await startDouble(['--exit-on-stdin-close']);
  other.child.stdin.end();
  const [code] = await other.exited;
  assert.equal(code, 0);
  assert.match(other.output.stdout, /^PORT=\d+\n$/);
});

test('without a pipe on stdin the double keeps running until SIGTERM', async () => {
  const other = await startDouble(['--exit-on-stdin-close'], 'ignore');
  assert.equal((await call(other.base, 'GET', '/api/auth/session')).status, 200);
  other.child.kill('SIGTERM');
  const [code] = await other.exited;
  assert.equal(code, 0);
});

test('the demo seed has events around today', async () => {
  const demo = await startDouble(['--demo', '--exit-on-stdin-close']);
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  const today = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
  const { json } = await call(demo.base, 'GET', `/api/events?from=${today}&to=${today}`);
  assert.ok(json.events.length >= 1);
  const home = (await call(demo.base, 'GET', '/api/nowplaying/radio-kalvory')).json;
  assert.equal(home.live.is_live, true);

  // Pictures drawn for their names (width and height from the PNG header), not the tests' dot.
  const picture = async (path) => Buffer.from(await (await fetch(new URL(path, demo.base))).arrayBuffer());
  const cover = await picture('/images/cover-radio-kalvory.png');
  const flyer = await picture('/site/images/flyer-203.png');
  const avatar = await picture('/site/uploads/avatars/alice.png');
  assert.deepEqual([cover.readUInt32BE(16), cover.readUInt32BE(20)], [300, 300]);
  assert.deepEqual([flyer.readUInt32BE(16), flyer.readUInt32BE(20)], [360, 510]);
  assert.deepEqual([avatar.readUInt32BE(16), avatar.readUInt32BE(20)], [200, 200]);
  // The venues page of the web app lists the venues.
  const web = await call(demo.base, 'GET', '/web/');
  assert.match(web.text, /<h2>Kulturbunker Ost<\/h2>/);
  assert.match(web.text, /<h2>Zur Ratte &amp; Co\.<\/h2>/);
  demo.child.stdin.end();
  await demo.exited;
});
