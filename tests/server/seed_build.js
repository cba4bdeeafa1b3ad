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

function eventJson(spec, venue, bands) {
  return {
    id: spec.id,
    title: spec.title,
    slug: spec.slug,
    start_date: spec.start_date,
    end_date: spec.end_date ?? null,
    start_time: spec.start_time ?? null,
    end_time: spec.end_time ?? null,
    location_id: venue.id,
    location_name: venue.name,
    location_slug: venue.slug,
    location_image_url: venue.image_url ?? null,
    location_city: venue.city ?? null,
    location_road: venue.street ?? null,
    location_lat: venue.lat === undefined ? null : String(venue.lat),
    location_lon: venue.lng === undefined ? null : String(venue.lng),
    flyer_path: spec.flyer_path ?? null,
    description: spec.description ?? '',
    bands: bands.map((band) => ({ id: band.id, name: band.name, slug: band.slug })),
    ticket_url: spec.ticket_url ?? null,
    price: spec.price ?? null,
    currency: spec.currency ?? null,
  };
}

function bandJson(spec, events) {
  const own = events.filter((event) => event.bands.some((band) => band.id === spec.id));
  return {
    id: spec.id,
    name: spec.name,
    slug: spec.slug,
    image_url: spec.image_url ?? null,
    description: spec.description ?? '',
    genres: spec.genres ?? [],
    website: spec.website ?? null,
    facebook_url: spec.facebook_url ?? null,
    instagram_url: spec.instagram_url ?? null,
    bandcamp_url: spec.bandcamp_url ?? null,
    spotify_url: spec.spotify_url ?? null,
    youtube_url: spec.youtube_url ?? null,
    discogs_url: spec.discogs_url ?? null,
    event_count: own.length,
    location_count: new Set(own.map((event) => event.location_id)).size,
  };
}

function locationJson(spec, events, today) {
  const own = events.filter((event) => event.location_id === spec.id);
  const week = Array.from({ length: 7 }, (_, i) => addDays(today, i));
  return {
    id: spec.id,
    name: spec.name,
    slug: spec.slug,
    image_url: spec.image_url ?? null,
    description: spec.description ?? null,
    street: spec.street ?? null,
    city: spec.city ?? null,
    zip: spec.zip ?? null,
    lat: spec.lat ?? null,
    lng: spec.lng ?? null,
    google_maps_url: spec.google_maps_url ?? null,
    is_active: spec.is_active ?? null,
    event_count: own.length,
    events_today: own.filter((event) => runsOn(event, today)).length,
    events_this_week: own.filter((event) => week.some((day) => runsOn(event, day))).length,
  };
}

// One station in the AzuraCast now-playing layout.
function nowPlayingJson(spec, nowSeconds) {
  const listenUrl = `${BASE}/listen/${spec.shortcode}/radio.mp3`;
  const listeners = { total: spec.listeners, unique: spec.listeners, current: spec.listeners };
  const live = spec.live ?? null;
  return {
    station: {
      id: spec.id,
      name: spec.name,
      shortcode: spec.shortcode,
      description: spec.description,
      frontend: 'icecast',
      backend: 'liquidsoap',
      listen_url: listenUrl,
      url: BASE,
      public_player_url: `${BASE}/public/${spec.shortcode}`,
      playlist_pls_url: `${BASE}/public/${spec.shortcode}/playlist.pls`,
      playlist_m3u_url: `${BASE}/public/${spec.shortcode}/playlist.m3u`,
      is_public: true,
      mounts: [
        {
          id: spec.id,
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
      sh_id: spec.id * 1000 + 1,
      played_at: nowSeconds - spec.elapsed,
      duration: spec.duration,
      playlist: live ? '' : 'Rotation',
      streamer: live?.streamer_name ?? '',
      is_request: false,
      song: {
        id: `${spec.shortcode}-${spec.song.title}`.toLowerCase().replace(/[^a-z0-9]+/g, '-'),
        text: `${spec.song.artist} - ${spec.song.title}`,
        artist: spec.song.artist,
        title: spec.song.title,
        album: spec.song.album ?? '',
        genre: '',
        isrc: '',
        lyrics: '',
        art: `${BASE}/images/cover-${spec.shortcode}.png`,
        custom_fields: [],
      },
      elapsed: spec.elapsed,
      remaining: spec.duration - spec.elapsed,
    },
    playing_next: null,
    song_history: [],
    is_online: true,
    cache: null,
  };
}

// content: { users, tokens, accounts, bands, locations, events, stations }, where
// stations maps a now-playing key to one spec or to a list of specs.
function buildSeed(content, today, nowSeconds) {
  const venues = new Map(content.locations.map((venue) => [venue.id, venue]));
  const bandSpecs = new Map(content.bands.map((band) => [band.id, band]));
  const events = content.events
    .map((spec) => eventJson(spec, venues.get(spec.venue), spec.bands.map((id) => bandSpecs.get(id))))
    .sort((a, b) => `${a.start_date} ${a.start_time}`.localeCompare(`${b.start_date} ${b.start_time}`));
  const toNowPlaying = (spec) => nowPlayingJson(spec, nowSeconds);
  return {
    users: content.users,
    tokens: content.tokens,
    accounts: content.accounts,
    events,
    bands: content.bands.map((spec) => bandJson(spec, events)),
    locations: content.locations.map((spec) => locationJson(spec, events, today)),
    nowPlaying: Object.fromEntries(
      Object.entries(content.stations).map(([key, spec]) => [
        key,
        Array.isArray(spec) ? spec.map(toNowPlaying) : toNowPlaying(spec),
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
