'use strict';

// Public content of the app server: events, bands, venues and the song-request
// box. The app sends these without a token.

const { STATION_IDS } = require('../seed');
const { dayOf } = require('../seed_build');

const DAY = /^\d{4}-\d{2}-\d{2}$/;

const notFound = (what) => ({ status: 404, body: { error: `${what} nicht gefunden` } });

const bySlugOrId = (list, key) => list.find((item) => item.slug === key || String(item.id) === key);

const eventsOf = (ctx, keep) => ctx.state.data.events.filter(keep);

const routes = [
  {
    method: 'GET',
    path: '/api/events',
    auth: 'none',
    query: { required: ['from'], optional: ['to'] },
    body: null,
    handle(req, ctx) {
      const { from, to } = req.query;
      if (!DAY.test(from) || (to !== undefined && !DAY.test(to))) {
        return ctx.reject(400, '"from" and "to" must be days written yyyy-MM-dd');
      }
      // An event counts while any of its days lies in the range.
      const events = eventsOf(
        ctx,
        (event) => dayOf(event.end_date ?? event.start_date) >= from && (to === undefined || dayOf(event.start_date) <= to),
      );
      return { status: 200, body: { events } };
    },
  },
  {
    method: 'GET',
    path: '/api/events/:slug',
    auth: 'none',
    body: null,
    handle(req, ctx) {
      const event = bySlugOrId(ctx.state.data.events, req.params.slug);
      return event ? { status: 200, body: { event } } : notFound('Event');
    },
  },
  {
    method: 'GET',
    path: '/api/bands',
    auth: 'none',
    query: { optional: ['search'] },
    body: null,
    handle(req, ctx) {
      const { search } = req.query;
      if (search === '') {
        return ctx.reject(400, 'an empty "search" must be left out');
      }
      const needle = (search ?? '').toLowerCase();
      const bands = ctx.state.data.bands.filter((band) => band.name.toLowerCase().includes(needle));
      return { status: 200, body: { bands } };
    },
  },
  {
    method: 'GET',
    path: '/api/bands/:slug',
    auth: 'none',
    body: null,
    handle(req, ctx) {
      const band = bySlugOrId(ctx.state.data.bands, req.params.slug);
      if (!band) {
        return notFound('Band');
      }
      const events = eventsOf(ctx, (event) => event.bands.some((entry) => entry.id === band.id));
      return { status: 200, body: { band, events } };
    },
  },
  {
    method: 'GET',
    path: '/api/locations/:slug',
    auth: 'none',
    body: null,
    handle(req, ctx) {
      const location = bySlugOrId(ctx.state.data.locations, req.params.slug);
      if (!location) {
        return notFound('Location');
      }
      const events = eventsOf(ctx, (event) => event.location_id === location.id);
      return { status: 200, body: { location, events } };
    },
  },
  {
    method: 'POST',
    path: '/api/wunschbox',
    auth: 'none',
    body: { required: ['stationId', 'name', 'w1'], optional: ['message', 'w1Artist', 'w1Title'] },
    handle(req, ctx) {
      const wish = req.body;
      const notText = Object.keys(wish).find((key) => typeof wish[key] !== 'string');
      if (notText !== undefined) {
        return ctx.reject(400, `"${notText}" must be a string`);
      }
      if (!STATION_IDS.includes(wish.stationId)) {
        return ctx.reject(400, `unknown stationId "${wish.stationId}"`);
      }
      const empty = ['w1Artist', 'w1Title'].find((key) => wish[key] === '');
      if (empty !== undefined) {
        return ctx.reject(400, `an empty "${empty}" must be left out`);
      }
      return { status: 200, body: { success: true } };
    },
  },
];

module.exports = { routes };
