'use strict';

// Turns compact seed content into the JSON shapes the app server and the
// stations' now-playing services send. URLs that point back at the double are
// written with the placeholder "{base}", filled in per request.

const BASE = '{base}';

const dayOf = (text) => text.slice(0, 10);

function addDays(day, count) {
  const date = new Date(`${day}T12:00:00Z`);
  date.setUTCDate(date.getUTCDate() + count);
  return date.toISOString().slice(0, 10);
}

function runsOn(event, day) {
  return dayOf(event.start_date) <= day && day <= dayOf(event.end_date ?? event.start_date);
}

function eventJson(seed, venue, bands) {
  return {
    id: seed.id,
    title: seed.title,
    slug: seed.slug,
    start_date: seed.start_date,
    end_date: seed.end_date ?? null,
    start_time: seed.start_time ?? null,
    end_time: seed.end_time ?? null,
    location_id: venue.id,
    location_name: venue.name,
    location_slug: venue.slug,
    location_image_url: venue.image_url ?? null,
    location_city: venue.city ?? null,
    location_road: venue.street ?? null,
    location_lat: venue.lat === undefined ? null : String(venue.lat),
    location_lon: venue.lng === undefined ? null : String(venue.lng),
    flyer_path: seed.flyer_path ?? null,
    description: seed.description ?? '',
    bands: bands.map((band) => ({ id: band.id, name: band.name, slug: band.slug })),
    ticket_url: seed.ticket_url ?? null,
    price: seed.price ?? null,
    currency: seed.currency ?? null,
  };
}

// seed: { id, name, slug, image_url?, description?, genres? (a list of texts or one text),
// website?, facebook_url?, instagram_url?, bandcamp_url?, spotify_url?, youtube_url?,
// discogs_url? }; event_count and location_count are counted from the events.
function bandJson(seed, events) {
  const own = events.filter((event) => event.bands.some((band) => band.id === seed.id));
  return {
    id: seed.id,
    name: seed.name,
    slug: seed.slug,
    image_url: seed.image_url ?? null,
    description: seed.description ?? '',
    genres: seed.genres ?? null,
    website: seed.website ?? null,
    facebook_url: seed.facebook_url ?? null,
    instagram_url: seed.instagram_url ?? null,
    bandcamp_url: seed.bandcamp_url ?? null,
    spotify_url: seed.spotify_url ?? null,
    youtube_url: seed.youtube_url ?? null,
    discogs_url: seed.discogs_url ?? null,
    event_count: own.length,
    location_count: new Set(own.map((event) => event.location_id)).size,
  };
}

function locationJson(seed, events, today) {
  const own = events.filter((event) => event.location_id === seed.id);
  const week = Array.from({ length: 7 }, (_, i) => addDays(today, i));
  return {
    id: seed.id,
    name: seed.name,
    slug: seed.slug,
    image_url: seed.image_url ?? null,
    description: seed.description ?? null,
    street: seed.street ?? null,
    city: seed.city ?? null,
    zip: seed.zip ?? null,
    lat: seed.lat ?? null,
    lng: seed.lng ?? null,
    google_maps_url: seed.google_maps_url ?? null,
    is_active: seed.is_active ?? null,
    event_count: own.length,
    events_today: own.filter((event) => runsOn(event, today)).length,
    events_this_week: own.filter((event) => week.some((day) => runsOn(event, day))).length,
  };
}

// One station in the AzuraCast now-playing layout.
function nowPlayingJson(seed, nowSeconds) {
  const listenUrl = `${BASE}/listen/${seed.shortcode}/radio.mp3`;
  const listeners = { total: seed.listeners, unique: seed.listeners, current: seed.listeners };
  const live = seed.live ?? null;
  return {
    station: {
      id: seed.id,
      name: seed.name,
      shortcode: seed.shortcode,
      description: seed.description,
      frontend: 'icecast',
      backend: 'liquidsoap',
      listen_url: listenUrl,
      url: BASE,
      public_player_url: `${BASE}/public/${seed.shortcode}`,
      playlist_pls_url: `${BASE}/public/${seed.shortcode}/playlist.pls`,
      playlist_m3u_url: `${BASE}/public/${seed.shortcode}/playlist.m3u`,
      is_public: true,
      mounts: [
        {
          id: seed.id,
          name: '/radio.mp3 (128kbps MP3)',
          url: listenUrl,
          bitrate: 128,
          format: 'mp3',
          listeners,
          path: '/radio.mp3',
          is_default: true,
        },
      ],
      remotes: [],
      hls_enabled: false,
      hls_url: null,
    },
    listeners,
    live: {
      is_live: live !== null,
      streamer_name: live?.streamer_name ?? '',
      broadcast_start: live ? nowSeconds - live.minutes_on_air * 60 : null,
      art: null,
    },
    now_playing: {
      sh_id: seed.id * 1000 + 1,
      played_at: nowSeconds - seed.elapsed,
      duration: seed.duration,
      playlist: live ? '' : 'Rotation',
      streamer: live?.streamer_name ?? '',
      is_request: false,
      song: {
        id: `${seed.shortcode}-${seed.song.title}`.toLowerCase().replace(/[^a-z0-9]+/g, '-'),
        text: `${seed.song.artist} - ${seed.song.title}`,
        artist: seed.song.artist,
        title: seed.song.title,
        album: seed.song.album ?? '',
        genre: '',
        isrc: '',
        lyrics: '',
        art: `${BASE}/images/cover-${seed.shortcode}.png`,
        custom_fields: [],
      },
      elapsed: seed.elapsed,
      remaining: seed.duration - seed.elapsed,
    },
    playing_next: null,
    song_history: [],
    is_online: true,
    cache: null,
  };
}

// content: { users, tokens, accounts, bands, locations, events, stations }, where
// stations maps a now-playing key to one station or to a list of stations.
function buildSeed(content, today, nowSeconds) {
  const venues = new Map(content.locations.map((venue) => [venue.id, venue]));
  const bandsById = new Map(content.bands.map((band) => [band.id, band]));
  const events = content.events
    .map((seed) => eventJson(seed, venues.get(seed.venue), seed.bands.map((id) => bandsById.get(id))))
    .sort((a, b) => `${a.start_date} ${a.start_time}`.localeCompare(`${b.start_date} ${b.start_time}`));
  const toNowPlaying = (seed) => nowPlayingJson(seed, nowSeconds);
  return {
    users: content.users,
    tokens: content.tokens,
    accounts: content.accounts,
    events,
    bands: content.bands.map((seed) => bandJson(seed, events)),
    locations: content.locations.map((seed) => locationJson(seed, events, today)),
    nowPlaying: Object.fromEntries(
      Object.entries(content.stations).map(([key, seed]) => [
        key,
        Array.isArray(seed) ? seed.map(toNowPlaying) : toNowPlaying(seed),
      ]),
    ),
  };
}

// Fills the "{base}" placeholder of every text in a JSON value.
function withBase(value, base) {
  if (typeof value === 'string') {
    return value.split(BASE).join(base);
  }
  if (Array.isArray(value)) {
    return value.map((item) => withBase(item, base));
  }
  if (value !== null && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, withBase(item, base)]));
  }
  return value;
}

module.exports = { buildSeed, withBase, addDays, dayOf, runsOn };
