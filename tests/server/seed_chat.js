'use strict';

// The chat side of the seed: chats with their members and messages, public channels,
// friendships, drinkers of the last 24 hours, gatherings, streamers and the stations'
// Discord webhooks. Times are counted back from `nowMs`, so the test seed stays fixed
// and the demo seed lives around today.

const ALICE = '3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f';
const KALLE = '6f1c2b9e-3d4a-4c1e-9b7a-2a5d8e0f1c33';
const BERND = 'b1e7d2c4-5a6f-4e3d-9c8b-7a6f5e4d3c2b';
const JULE = 'c2f8e3d5-6b7a-4f4e-8d9c-8b7a6f5e4d3c';

// Members beyond the two seed accounts; they have no token.
const CHAT_USERS = [
  { id: BERND, display_name: 'Bernd', avatar_url: '/uploads/avatars/bernd.png', role: 'user' },
  { id: JULE, display_name: 'Jule', avatar_url: null, role: 'user' },
];

function chatSeed(nowMs) {
  const ago = (minutes) => new Date(nowMs - minutes * 60000).toISOString();
  const nowS = Math.floor(nowMs / 1000);
  const message = (id, chatId, senderId, minutesAgo, body, extra = {}) => ({
    id,
    chatId,
    senderId,
    body,
    type: 'text',
    createdAt: ago(minutesAgo),
    replyToId: null,
    reactions: {},
    deletedState: null,
    editedAt: null,
    ...extra,
  });
  const member = (id, role = 'member', extra = {}) => ({ id, role, ...extra });

  return {
    chats: [
      {
        id: 'chat-global',
        type: 'group',
        name: 'Punk-Kneipe',
        avatar_url: '/uploads/chats/kneipe.png',
        is_public: true,
        is_global: true,
        channel_parent_id: null,
        channel_sort: 0,
        members: [member(KALLE, 'owner'), member(ALICE), member(BERND), member(JULE)],
        unread: { [ALICE]: 2 },
      },
      {
        id: 'chat-kalle',
        type: 'direct',
        members: [member(ALICE), member(KALLE)],
        unread: {},
      },
      {
        id: 'chat-oi',
        type: 'group',
        name: 'Oi! Ruhrpott',
        avatar_url: null,
        is_public: true,
        channel_parent_id: null,
        channel_sort: 1,
        members: [member(ALICE, 'owner'), member(BERND, 'moderator'), member(KALLE)],
        unread: { [ALICE]: 1 },
      },
      {
        id: 'chat-oi-dortmund',
        type: 'group',
        name: 'Oi! Dortmund',
        avatar_url: null,
        is_public: true,
        channel_parent_id: 'chat-oi',
        channel_sort: 0,
        members: [member(BERND, 'owner')],
        unread: {},
      },
      {
        id: 'chat-event-101',
        type: 'event',
        name: 'Stahlkappe + Rotz & Wasser',
        event_id: '101',
        members: [
          member(ALICE, 'member', { transport_mode: 'car', car_seats_free: 2 }),
          member(JULE, 'member', { transport_mode: 'train', train_station_name: 'Berlin Hbf' }),
        ],
        unread: {},
      },
      {
        id: 'chat-bernd-jule',
        type: 'direct',
        members: [member(BERND), member(JULE)],
        unread: {},
      },
    ],
    messages: [
      message('m-g1', 'chat-global', KALLE, 300, 'Willkommen in der Kneipe!'),
      message('m-g2', 'chat-global', BERND, 120, 'Wer kommt Freitag?', { reactions: { '🍺': [ALICE, KALLE], '🤘': [JULE] } }),
      message('m-g3', 'chat-global', ALICE, 60, 'Ich!', { replyToId: 'm-g2' }),
      message('m-g4', 'chat-global', JULE, 30, 'Bin dabei'),
      message('m-k1', 'chat-kalle', KALLE, 200, 'Na, alles fit?'),
      message('m-k2', 'chat-kalle', ALICE, 190, 'Klar doch'),
      message('m-o1', 'chat-oi', BERND, 90, 'Neue Platte ist raus'),
      message('m-e1', 'chat-event-101', JULE, 45, 'Ich fahre mit dem Zug'),
      message('m-d1', 'chat-oi-dortmund', BERND, 400, 'Tresen am Samstag'),
      message('m-bj1', 'chat-bernd-jule', BERND, 20, 'Geheim'),
    ],
    // Accepted friendships both ways; requests from -> to.
    friendships: [{ from: KALLE, to: ALICE, status: 'accepted', createdAt: Math.floor(nowMs / 1000) - 86400 * 30 }],
    friendRequests: [{ from: JULE, to: ALICE, createdAt: Math.floor(nowMs / 1000) - 3600 }],
    lastSeen: {
      [KALLE]: Math.floor(nowMs / 1000) - 600,
      [BERND]: Math.floor(nowMs / 1000) - 7200,
      [JULE]: Math.floor(nowMs / 1000) - 60,
    },
    online: [KALLE, JULE],
    ratings: { [BERND]: { sellerRating: { up: 4, down: 1 }, buyerRating: { up: 2, down: 0 } } },
    // Times in seconds since the epoch, as the server sends them.
    drinkers: [
      {
        key: 'drinker-kalle',
        userId: KALLE,
        clientId: KALLE,
        displayName: 'Kalle',
        avatarUrl: null,
        lastTs: nowS - 10 * 60,
        isActive: true,
        drinks: [
          { drink: 'beer', drinkSubtype: 'pils', ts: nowS - 10 * 60 },
          { drink: 'beer', drinkSubtype: null, ts: nowS - 70 * 60 },
        ],
      },
      {
        key: 'drinker-guest',
        userId: null,
        clientId: 'client-guest-7',
        displayName: 'Trinker',
        lastTs: nowS - 600 * 60,
        isActive: false,
        drinks: [{ drink: 'wine', ts: nowS - 600 * 60 }],
      },
    ],
    // The latest check-in per drink client; Kalle's client id is his user id.
    checkins: [
      { client_id: KALLE, lat: 51.5136, lng: 7.4655, ts: nowS - 10 * 60, display_name: 'Kalle', drink: 'beer', drink_subtype: 'pils', at_home: false },
      { client_id: 'client-jule-3', lat: '51.5301', lng: '7.4902', ts: nowS - 25 * 60, display_name: 'Jule', drink: 'longdrink', drink_subtype: 'gintonic', at_home: null },
      { client_id: 'client-guest-7', lat: 0, lng: 0, ts: nowS - 50 * 60, display_name: null, drink: 'coffee', drink_subtype: 'latte', at_home: true },
      { client_id: BERND, lat: 51.45, lng: 7.01, ts: nowS - 3 * 3600, display_name: 'Bernd', drink: 'wine', drink_subtype: null, at_home: false },
    ],
    // Drink client id -> chat user id; a client without an account has none.
    beerClients: { [KALLE]: KALLE, 'client-jule-3': JULE, [BERND]: BERND },
    mapLocations: [
      { id: 1, name: 'Zum Kellerloch', slug: 'zum-kellerloch', latitude: 51.5137, longitude: 7.4653, today_events: [{ id: '101' }] },
      { id: 2, name: 'Dosenbar', slug: null, latitude: '51.4', longitude: '7.3', today_events: null },
    ],
    gatherings: [
      {
        id: 'g-77',
        chatId: 'chat-gathering-77',
        title: 'Tresen-Session',
        status: 'active',
        creatorClientId: KALLE,
        creatorName: 'Kalle',
        lat: 51.5138,
        lng: 7.4651,
        placeType: 'bar',
        inventory: ['bier', 'musiklautsprecher'],
        startedAt: new Date(nowMs - 90 * 60000).toISOString(),
        participants: [
          { clientId: KALLE, displayName: 'Kalle', avatarUrl: null, joinedAt: new Date(nowMs - 90 * 60000).toISOString(), broughtItems: ['bier'], drinksSinceStart: 3, drink: 'beer', drinkSubtype: 'pils' },
          { clientId: 'client-jule-3', displayName: 'Jule', avatarUrl: null, joinedAt: new Date(nowMs - 60 * 60000).toISOString(), broughtItems: [], drinksSinceStart: 0, drink: 'longdrink', drinkSubtype: 'gintonic' },
        ],
      },
      {
        id: 'g-78',
        chatId: 'chat-gathering-78',
        title: 'Parkbank',
        status: 'pending',
        creatorClientId: 'client-bernd-2',
        creatorName: 'Bernd',
        lat: 51.49,
        lng: 7.42,
        placeType: 'park',
        inventory: ['grill'],
        startedAt: new Date(nowMs - 5 * 60000).toISOString(),
        participants: [
          { clientId: 'client-bernd-2', displayName: 'Bernd', avatarUrl: null, joinedAt: null, broughtItems: [], drinksSinceStart: 0, drink: 'beer', drinkSubtype: null },
        ],
      },
    ],
    // Open requests of the home feed, as the server lists them.
    rideRequests: [
      {
        id: 'ride-501',
        status: 'pending',
        request_type: 'seat_request',
        requester_name: 'Jule',
        target_user_id: ALICE,
        event_id: '101',
        event_slug: 'stahlkappe-rotz-und-wasser-2030-06-14',
        event_title: 'Stahlkappe + Rotz & Wasser',
        event_flyer_url: null,
        event_date: '2030-06-14',
        location_name: 'Kulturbunker Ost',
        location_city: 'Dortmund',
      },
      {
        id: 'ride-502',
        status: 'pending',
        request_type: 'host_couch_request',
        requester_name: 'Bernd',
        target_user_id: ALICE,
        event_id: '102',
        event_slug: null,
        event_title: 'Punk im Park',
        event_flyer_url: null,
        event_date: '2030-07-04',
        location_name: null,
        location_city: 'Bochum',
      },
      { id: 'ride-503', status: 'pending', request_type: 'seat_offer', requester_name: 'Alice', target_user_id: KALLE, event_id: '101', event_slug: 'stahlkappe-rotz-und-wasser-2030-06-14', event_title: 'Stahlkappe + Rotz & Wasser' },
    ],
    streamers: [
      {
        id: 1,
        name: 'DJ Testpogo',
        station_id: 'bruchwelle',
        is_live: true,
        last_live: ago(30),
        linked_user_id: KALLE,
      },
      { id: 2, name: 'DJ Dosenbier', station_id: 'radio-kalvory', is_live: false, last_live: ago(60 * 26), linked_user_id: null },
    ],
    subscriptions: { [ALICE]: [2] },
    webhooks: {
      'radio-kalvory': 'https://discord.example/api/webhooks/1/kalvory',
      kellerfunk: null,
      bruchwelle: 'https://discord.example/api/webhooks/3/bruchwelle',
    },
    versionReports: [],
    avatarUploads: 0,
    deletedAccounts: [],
  };
}

module.exports = { CHAT_USERS, chatSeed, ALICE, KALLE, BERND, JULE };
