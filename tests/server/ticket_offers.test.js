'use strict';

// The ticket offers of an event: the list as the caller sees it, the own offer saved, sold in
// part and removed, and asking a seller, which answers the direct chat of buyer and seller.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { useDouble } = require('./double_process');
const { TOKENS } = require('./seed');
const { BERND } = require('./seed_chat');

const double = useDouble();
const { api, control } = double;
const auth = { authorization: `Bearer ${TOKENS.alice}` };
const offersPath = '/api/event-ticket-offers/101';
const request = {
  sellerUserId: BERND,
  ticketCount: 2,
  eventTitle: 'Stahlkappe',
  eventSlug: 'stahlkappe',
  eventFlyerUrl: '',
  eventDate: '2030-06-14T20:00:00.000',
  locationName: '',
  locationCity: '',
};

test('the list names the sellers and marks none as the caller\'s', async () => {
  const rows = (await api('GET', offersPath, { headers: auth })).json;
  assert.deepEqual(rows.map((row) => [row.display_name, row.ticket_count_available, row.is_mine]), [
    ['Jule', 1, false], ['Bernd', 2, false], ['Kalle', 0, false],
  ]);
  assert.equal((await api('GET', offersPath)).status, 401);
});

test('the own offer is saved, sold in part and removed', async () => {
  const body = { transferMethod: 'post', priceEur: 7.5, ticketCount: 3, eventDate: '2030-06-14' };
  const saved = await api('POST', offersPath, { headers: auth, body });
  assert.equal(saved.status, 200);
  assert.equal(saved.json.offer.is_mine, true);
  assert.equal(saved.json.offer.price_eur, 7.5);

  const sold = await api('POST', `${offersPath}/mark-sold`, { headers: auth, body: { soldCount: 2 } });
  assert.deepEqual([sold.json.offer.ticket_count_available, sold.json.offer.ticket_count_total], [1, 3]);
  const again = await api('POST', offersPath, { headers: auth, body: { ...body, ticketCount: 4, eventDate: null } });
  assert.deepEqual([again.json.offer.ticket_count_available, again.json.offer.ticket_count_total], [4, 6]);

  assert.equal((await api('DELETE', offersPath, { headers: auth })).status, 200);
  assert.equal((await api('DELETE', offersPath, { headers: auth })).status, 404);
  const rows = (await api('GET', offersPath, { headers: auth })).json;
  assert.equal(rows.some((row) => row.is_mine), false);
  assert.equal((await control('GET', 'contract-failures')).length, 0);
});

test('bodies that break the contract are refused', async () => {
  const good = { transferMethod: 'on_site', priceEur: 0, ticketCount: 1, eventDate: null };
  const broken = [
    { ...good, transferMethod: 'pigeon' },
    { ...good, priceEur: '7,5' },
    { ...good, priceEur: -1 },
    { ...good, ticketCount: 21 },
    { ...good, eventDate: '14.06.2030' },
    { transferMethod: 'on_site', priceEur: 1, ticketCount: 1 },
  ];
  for (const body of broken) {
    assert.equal((await api('POST', offersPath, { headers: auth, body })).status, 400, JSON.stringify(body));
  }
  await api('POST', offersPath, { headers: auth, body: good });
  assert.equal((await api('POST', `${offersPath}/mark-sold`, { headers: auth, body: { soldCount: 2 } })).status, 400);
  assert.equal((await control('GET', 'contract-failures')).length, broken.length + 1);
});

test('asking a seller answers their direct chat; the request must carry every key', async () => {
  const asked = await api('POST', `${offersPath}/request`, { headers: auth, body: request });
  assert.equal(asked.status, 201);
  const direct = await api('POST', '/api/chats/direct', { headers: auth, body: { targetUserId: BERND } });
  assert.equal(asked.json.chatId, direct.json.chatId);

  const { locationCity, ...withoutCity } = request;
  assert.equal(locationCity, '');
  assert.equal((await api('POST', `${offersPath}/request`, { headers: auth, body: withoutCity })).status, 400);
  assert.equal((await api('POST', `${offersPath}/request`, { headers: auth, body: { ...request, ticketCount: 3 } })).status, 400);
  assert.equal((await api('POST', `${offersPath}/request`, { headers: auth, body: { ...request, eventDate: null } })).status, 400);
  assert.equal((await control('GET', 'contract-failures')).length, 3);
});
