'use strict';

// The radio's streamers: the public list with the user's subscriptions, and the
// administrators' links between streamers and member accounts and the stations'
// Discord webhooks. The public routes take a token when the app holds one; the
// subscriptions answer 401 without it, as the real server does.

const { STATION_IDS } = require('../seed');
const { chatOf, notFound, forbidden, ok } = require('../chat_data');

const STREAMER_ID = /^[1-9]\d*$/;
const unauthorised = () => ({ status: 401, body: { error: 'Nicht angemeldet' } });

function streamerJson(ctx, streamer, userId) {
  const data = chatOf(ctx.state);
  const linked = streamer.linked_user_id ? ctx.state.userById(streamer.linked_user_id) : null;
  return {
    id: streamer.id,
    name: streamer.name,
    station_id: streamer.station_id,
    is_live: streamer.is_live,
    last_live: streamer.last_live,
    subscribed: userId !== null && (data.subscriptions[userId] ?? []).includes(streamer.id),
    linked_user_id: linked?.id ?? null,
    linked_display_name: linked?.display_name ?? null,
    linked_avatar_url: linked?.avatar_url ?? null,
  };
}

// The streamer named by the path, or the answer to give.
function streamerOf(req, ctx) {
  if (!STREAMER_ID.test(req.params.id)) {
    return { answer: ctx.reject(400, `streamer id "${req.params.id}" is not a whole number`) };
  }
  const streamer = chatOf(ctx.state).streamers.find((entry) => entry.id === Number(req.params.id));
  return streamer ? { streamer } : { answer: notFound('Streamer') };
}

const isAdmin = (ctx, userId) => ctx.state.userById(userId)?.role === 'admin';

function subscription(subscribe) {
  return (req, ctx) => {
    if (req.userId === null) {
      return unauthorised();
    }
    const found = streamerOf(req, ctx);
    if (found.answer) {
      return found.answer;
    }
    const subscriptions = chatOf(ctx.state).subscriptions;
    const own = new Set(subscriptions[req.userId] ?? []);
    if (subscribe) {
      own.add(found.streamer.id);
    } else {
      own.delete(found.streamer.id);
    }
    subscriptions[req.userId] = [...own];
    return ok();
  };
}

function adminOnly(handle) {
  return (req, ctx) => (isAdmin(ctx, req.userId) ? handle(req, ctx) : forbidden());
}

const routes = [
  {
    method: 'GET',
    path: '/api/streamers',
    auth: 'optional',
    body: null,
    handle(req, ctx) {
      return ok(chatOf(ctx.state).streamers.map((streamer) => streamerJson(ctx, streamer, req.userId)));
    },
  },
  { method: 'POST', path: '/api/streamers/:id/subscribe', auth: 'optional', body: null, handle: subscription(true) },
  { method: 'DELETE', path: '/api/streamers/:id/subscribe', auth: 'optional', body: null, handle: subscription(false) },
  {
    method: 'GET',
    path: '/api/admin/streamers',
    auth: 'bearer',
    body: null,
    handle: adminOnly((req, ctx) =>
      ok(chatOf(ctx.state).streamers.map((streamer) => streamerJson(ctx, streamer, req.userId))),
    ),
  },
  {
    method: 'POST',
    path: '/api/admin/streamers/:id/link',
    auth: 'bearer',
    body: { required: ['userId'] },
    handle: adminOnly((req, ctx) => {
      if (typeof req.body.userId !== 'string') {
        return ctx.reject(400, '"userId" must be a string');
      }
      const found = streamerOf(req, ctx);
      if (found.answer) {
        return found.answer;
      }
      if (!ctx.state.userById(req.body.userId)) {
        return notFound('Benutzer');
      }
      found.streamer.linked_user_id = req.body.userId;
      return ok();
    }),
  },
  {
    method: 'DELETE',
    path: '/api/admin/streamers/:id/link',
    auth: 'bearer',
    body: null,
    handle: adminOnly((req, ctx) => {
      const found = streamerOf(req, ctx);
      if (found.answer) {
        return found.answer;
      }
      found.streamer.linked_user_id = null;
      return ok();
    }),
  },
  {
    method: 'GET',
    path: '/api/admin/radio-discord-webhooks',
    auth: 'bearer',
    body: null,
    handle: adminOnly((req, ctx) => ok({ webhooks: chatOf(ctx.state).webhooks })),
  },
  {
    method: 'PUT',
    path: '/api/admin/radio-discord-webhooks/:stationId',
    auth: 'bearer',
    body: { required: ['webhookUrl'] },
    handle: adminOnly((req, ctx) => {
      if (typeof req.body.webhookUrl !== 'string') {
        return ctx.reject(400, '"webhookUrl" must be a string');
      }
      if (!STATION_IDS.includes(req.params.stationId)) {
        return notFound('Sender');
      }
      chatOf(ctx.state).webhooks[req.params.stationId] = req.body.webhookUrl;
      return ok();
    }),
  },
];

module.exports = { routes };
