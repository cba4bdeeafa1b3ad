'use strict';

// Who and what the double knows after a start or a reset. The ids and tokens
// here are the ones the C++ tests use; keep them stable.

const { buildSeed, addDays } = require('./seed_build');
const { CHAT_USERS, chatSeed } = require('./seed_chat');
const { addBubbleDemo } = require('./seed_bubble_demo');
const { testEventTravel, demoEventTravel, demoRideChat } = require('./seed_event_travel');
const { testTicketOffers, demoTicketOffers } = require('./seed_ticket_offers');

const SUPER_ADMIN_USER_ID = '6f1c2b9e-3d4a-4c1e-9b7a-2a5d8e0f1c33';
const TEST_USER_ID = '3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f';

const TOKENS = Object.freeze({
  alice: 'test-token-alice',
  admin: 'test-token-admin',
});

// The only account of the password sign-in.
const PASSWORD_ACCOUNT = Object.freeze({ username: 'demo', password: 'demo123', role: 'user' });

const STATION_IDS = Object.freeze(['radio-kalvory', 'kellerfunk', 'bruchwelle']);

const USERS = [
  { id: TEST_USER_ID, display_name: 'Alice', avatar_url: null, role: 'user' },
  { id: SUPER_ADMIN_USER_ID, display_name: 'Kalle', avatar_url: null, role: 'admin' },
  ...CHAT_USERS,
];

const people = () => ({
  users: structuredClone(USERS),
  tokens: { [TOKENS.alice]: TEST_USER_ID, [TOKENS.admin]: SUPER_ADMIN_USER_ID },
  accounts: [{ ...PASSWORD_ACCOUNT }],
});

// Bands as the app server types them: links and pictures null when missing, names with HTML
// entities, genres as a list, as one comma-separated text or null.
const BANDS = [
  {
    id: 11,
    name: 'Stahlkappe',
    slug: 'stahlkappe',
    image_url: '/images/band-stahlkappe.png',
    description: 'Oi! aus dem Ruhrpott &ndash; laut, ehrlich, dreckig.',
    genres: ['Oi!', 'Streetpunk'],
    website: 'https://stahlkappe.example',
    facebook_url: 'https://facebook.example/stahlkappe',
    instagram_url: 'https://instagram.example/stahlkappe',
    bandcamp_url: 'https://stahlkappe.bandcamp.example',
    spotify_url: 'https://spotify.example/stahlkappe',
    youtube_url: 'https://youtube.example/stahlkappe',
    discogs_url: 'https://discogs.example/stahlkappe',
  },
  {
    id: 12,
    name: 'Rotz &amp; Wasser',
    slug: 'rotz-und-wasser',
    description: 'Ska-Punk mit Bl&auml;sern.',
    genres: 'Punk, Ska',
    facebook_url: 'https://facebook.example/rotzundwasser',
  },
  {
    id: 13,
    name: 'Die Kellerasseln',
    slug: 'die-kellerasseln',
    image_url: '/images/band-kellerasseln.png',
    description: 'Deutschpunk seit 1996, M&#252;nster.',
  },
];

const LOCATIONS = [
  {
    id: 21,
    name: 'Kulturbunker Ost',
    slug: 'kulturbunker-ost',
    image_url: '/images/venue-kulturbunker.png',
    description: 'Alter Hochbunker mit kleiner Bühne und großem Hof.',
    street: 'Am Bunker 3',
    city: 'Berlin',
    zip: '10245',
    lat: 52.5079,
    lng: 13.4536,
    is_active: 1,
  },
  {
    id: 22,
    name: 'Trinkhalle Süd',
    slug: 'trinkhalle-sued',
    city: 'Hamburg',
    zip: '20457',
    google_maps_url: 'https://maps.google.com/?q=Trinkhalle+S%C3%BCd+Hamburg',
    is_active: true,
  },
  // Neither coordinates nor a maps link, an entity in its name and nulls elsewhere.
  {
    id: 24,
    name: 'Zur Ratte &amp; Co.',
    slug: 'zur-ratte',
    street: 'Kanalweg 1',
    city: 'Bremen',
  },
];

// Fixed dates so the test seed answers the same on every day.
const TEST_TODAY = '2030-06-10';

const TEST_EVENTS = [
  {
    id: 101,
    title: 'Stahlkappe + Rotz &amp; Wasser',
    slug: 'stahlkappe-rotz-und-wasser-2030-06-14',
    start_date: '2030-06-14',
    start_time: '20:00',
    end_time: '23:30',
    venue: 21,
    bands: [11, 12],
    flyer_path: '/images/flyer-101.png',
    description: 'Doppelkonzert im Bunker &ndash; Einlass 19 Uhr.',
    price: 12.5,
    currency: 'EUR',
  },
  {
    id: 102,
    title: 'Punk im Park',
    slug: 'punk-im-park-2030',
    start_date: '2030-07-04',
    end_date: '2030-07-06',
    start_time: '14:00',
    venue: 22,
    bands: [11, 13],
    description: 'Drei Tage Open Air.',
    ticket_url: 'https://tickets.example/punk-im-park',
    price: 35,
    currency: 'EUR',
  },
  {
    id: 103,
    title: 'Kellerasseln Release-Show',
    slug: 'kellerasseln-release-show',
    start_date: '2030-09-20',
    start_time: '21:00',
    venue: 21,
    bands: [13],
  },
  {
    id: 104,
    title: 'Winterpogo',
    slug: 'winterpogo-2024',
    start_date: '2024-12-07',
    start_time: '19:30',
    venue: 22,
    bands: [12],
    description: 'Gl&uuml;hwein und Pogo.',
  },
];

const HOME_STATION = {
  id: 1,
  name: 'Radio Kalvory',
  shortcode: 'radio-kalvory',
  description: 'Oi! Punk & Ska',
  song: { artist: 'Stahlkappe', title: 'Schicht im Schacht', album: 'Malocher' },
  elapsed: 42,
  duration: 215,
  listeners: 17,
};

const KELLERFUNK = {
  id: 1,
  name: 'Kellerfunk',
  shortcode: 'kellerfunk',
  description: 'Punk · Hardcore · Metal',
  song: { artist: 'Die Kellerasseln', title: 'Feuchte Wände' },
  elapsed: 100,
  duration: 180,
  listeners: 5,
};

const KELLERFUNK_SECOND = {
  id: 2,
  name: 'Kellerfunk Metal',
  shortcode: 'kellerfunk-metal',
  description: 'Nur Metal',
  song: { artist: 'Eisenfaust', title: 'Schmiede' },
  elapsed: 10,
  duration: 300,
  listeners: 2,
};

const BRUCHWELLE = {
  id: 1,
  name: 'Bruchwelle',
  shortcode: 'bruchwelle',
  description: 'Oi! · Streetpunk',
  song: { artist: 'Rotz & Wasser', title: 'Hafenkante' },
  elapsed: 61,
  duration: 199,
  listeners: 9,
  live: { streamer_name: 'DJ Testpogo', minutes_on_air: 30 },
};

function testSeed() {
  const seed = buildSeed(
    {
      ...people(),
      bands: BANDS,
      locations: LOCATIONS,
      events: TEST_EVENTS,
      stations: {
        'radio-kalvory': HOME_STATION,
        kellerfunk: [KELLERFUNK, KELLERFUNK_SECOND],
        bruchwelle: [BRUCHWELLE],
      },
    },
    TEST_TODAY,
    Date.parse(`${TEST_TODAY}T18:00:00Z`) / 1000,
  );
  return {
    ...seed,
    chat: chatSeed(Date.parse(`${TEST_TODAY}T18:00:00Z`)),
    eventTravel: testEventTravel(),
    ticketOffers: testTicketOffers(),
  };
}

function localDay(date) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

// The demo seed lives around today so the home feed and event lists have content. The
// demo chat's media lie under `baseUrl`.
function demoSeed(now = new Date(), baseUrl = 'http://127.0.0.1:8787') {
  const today = localDay(now);
  const on = (days) => addDays(today, days);
  const bands = [
    ...BANDS,
    { id: 14, name: 'Bierdeckel Brigade', slug: 'bierdeckel-brigade', genres: ['Oi!'] },
    {
      id: 15,
      name: 'Kaputte Kassetten',
      slug: 'kaputte-kassetten',
      genres: ['Hardcore', 'Punk'],
      description: 'Schnell, kurz, vorbei.',
      spotify_url: 'https://spotify.example/kaputte-kassetten',
      youtube_url: 'https://youtube.example/kaputte-kassetten',
    },
  ];
  const locations = [
    ...LOCATIONS,
    {
      id: 23,
      name: 'AJZ Schrottplatz',
      slug: 'ajz-schrottplatz',
      street: 'Hinterhof 7',
      city: 'Leipzig',
      zip: '04109',
      lat: 51.3397,
      lng: 12.3731,
    },
  ];
  const events = [
    { id: 201, title: 'Tresenabend mit Stahlkappe', slug: `tresenabend-${on(0)}`, start_date: on(0), start_time: '19:00', venue: 21, bands: [11], description: 'Heute Abend im Bunker.' },
    { id: 202, title: 'Kaputte Kassetten live', slug: `kaputte-kassetten-${on(1)}`, start_date: on(1), start_time: '20:30', venue: 23, bands: [15], price: 8, currency: 'EUR' },
    { id: 203, title: 'Oi! gegen Rechts', slug: `oi-gegen-rechts-${on(3)}`, start_date: on(3), start_time: '18:00', end_time: '02:00', venue: 22, bands: [11, 14, 12], flyer_path: '/images/flyer-203.png', price: 15, currency: 'EUR' },
    { id: 204, title: 'Kellerasseln &amp; Freunde', slug: `kellerasseln-freunde-${on(8)}`, start_date: on(8), start_time: '20:00', venue: 21, bands: [13, 15] },
    { id: 205, title: 'Hafenpogo', slug: `hafenpogo-${on(21)}`, start_date: on(21), start_time: '21:00', venue: 22, bands: [12] },
    { id: 206, title: 'Punk im Park', slug: `punk-im-park-${on(45)}`, start_date: on(45), end_date: on(47), start_time: '14:00', venue: 23, bands: [11, 12, 13, 14, 15], ticket_url: 'https://tickets.example/punk-im-park', price: 35, currency: 'EUR', description: 'Drei Tage Open Air.' },
    { id: 207, title: 'Winterpogo', slug: `winterpogo-${on(-12)}`, start_date: on(-12), start_time: '19:30', venue: 22, bands: [12, 14] },
    { id: 208, title: 'Bunker-Jubiläum', slug: `bunker-jubilaeum-${on(-40)}`, start_date: on(-40), start_time: '18:00', venue: 21, bands: [11, 13] },
  ];
  const seed = buildSeed(
    {
      ...people(),
      bands,
      locations,
      events,
      stations: {
        'radio-kalvory': { ...HOME_STATION, live: { streamer_name: 'DJ Dosenbier', minutes_on_air: 45 } },
        kellerfunk: [KELLERFUNK, KELLERFUNK_SECOND],
        bruchwelle: [{ ...BRUCHWELLE, live: undefined }],
      },
    },
    today,
    Math.floor(now.getTime() / 1000),
  );
  const chat = addBubbleDemo(chatSeed(now.getTime()), now.getTime(), baseUrl);
  chat.chats.push(demoRideChat());
  // Every member of the demo has a picture (drawn by the double, see demo_pictures.js).
  const users = seed.users.map((user) => ({
    ...user,
    avatar_url: user.avatar_url ?? `/uploads/avatars/${user.display_name.toLowerCase()}.png`,
  }));
  return {
    ...seed,
    users,
    chat,
    // Bernd leaves at four in the afternoon of the event's day.
    eventTravel: demoEventTravel(new Date(`${on(3)}T16:00:00`).toISOString(), new Date(`${on(8)}T12:00:00`).toISOString()),
    ticketOffers: demoTicketOffers(),
  };
}

module.exports = {
  SUPER_ADMIN_USER_ID,
  TEST_USER_ID,
  TOKENS,
  PASSWORD_ACCOUNT,
  STATION_IDS,
  testSeed,
  demoSeed,
};
