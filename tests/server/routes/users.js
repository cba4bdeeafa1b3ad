'use strict';

// Other members and the own account: user search, avatar upload, account deletion,
// what two members share, member profiles, and the app-version report.
//
// POST /api/users/avatar takes one JPEG part named "avatar" and answers
// {avatarUrl}, which then is the user's avatar.

const { chatOf, membership, areFriends, userSummary, notFound, forbidden, ok } = require('../chat_data');

const VERSION_TEXTS = ['deviceId', 'appVersion', 'platform', 'abi'];

const routes = [
  {
    method: 'GET',
    path: '/api/users/search',
    auth: 'bearer',
    query: { required: ['q'] },
    body: null,
    handle(req, ctx) {
      const needle = req.query.q.trim().toLowerCase();
      const found = ctx.state.data.users
        .filter((user) => user.id !== req.userId && needle !== '' && user.display_name.toLowerCase().includes(needle))
        .map((user) => ({ ...userSummary(ctx.state, user.id), online: chatOf(ctx.state).online.includes(user.id) }));
      return ok(found);
    },
  },
  {
    method: 'POST',
    path: '/api/users/avatar',
    auth: 'bearer',
    body: { multipart: { required: ['avatar'] } },
    handle(req, ctx) {
      const part = req.parts.avatar;
      if (!part.filename || part.contentType !== 'image/jpeg') {
        return ctx.reject(400, 'the "avatar" part needs a file name and the content type image/jpeg');
      }
      const chat = chatOf(ctx.state);
      chat.avatarUploads += 1;
      const avatarUrl = `/uploads/avatars/${req.userId}-${chat.avatarUploads}.jpg`;
      ctx.state.userById(req.userId).avatar_url = avatarUrl;
      return ok({ ok: true, avatarUrl });
    },
  },
  {
    method: 'DELETE',
    path: '/api/users/:userId',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      if (req.params.userId !== req.userId) {
        return forbidden();
      }
      chatOf(ctx.state).deletedAccounts.push(req.userId);
      return ok();
    },
  },
  {
    method: 'GET',
    path: '/api/users/:userId/mutual',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const other = req.params.userId;
      if (!ctx.state.userById(other)) {
        return notFound('Benutzer');
      }
      const data = chatOf(ctx.state);
      const shared = data.chats.filter(
        (chat) => chat.type !== 'direct' && membership(chat, req.userId) && membership(chat, other),
      );
      const entry = (chat) => ({ id: chat.id, name: chat.name, avatar_url: chat.avatar_url ?? null, type: chat.type, event_id: chat.event_id ?? null });
      const mutualFriends = ctx.state.data.users
        .filter((user) => user.id !== req.userId && user.id !== other)
        .filter((user) => areFriends(ctx.state, req.userId, user.id) && areFriends(ctx.state, other, user.id))
        .map((user) => userSummary(ctx.state, user.id));
      return ok({
        groups: shared.filter((chat) => chat.type === 'group').map(entry),
        events: shared.filter((chat) => chat.type === 'event').map(entry),
        mutualFriends,
      });
    },
  },
  {
    method: 'GET',
    path: '/api/users/:userId/profile',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const user = ctx.state.userById(req.params.userId);
      if (!user) {
        return notFound('Benutzer');
      }
      const data = chatOf(ctx.state);
      const ratings = data.ratings[user.id] ?? {};
      return ok({
        id: user.id,
        displayName: user.display_name,
        avatarUrl: user.avatar_url,
        isFriend: areFriends(ctx.state, req.userId, user.id),
        online: data.online.includes(user.id),
        sellerRating: ratings.sellerRating ?? { up: 0, down: 0 },
        buyerRating: ratings.buyerRating ?? { up: 0, down: 0 },
      });
    },
  },
  {
    method: 'POST',
    path: '/api/users/report-version',
    auth: 'bearer',
    body: { required: VERSION_TEXTS, optional: ['buildNumber'] },
    handle(req, ctx) {
      const wrong = VERSION_TEXTS.filter((key) => typeof req.body[key] !== 'string');
      if (wrong.length > 0 || req.body.deviceId === '') {
        return ctx.reject(400, `not a text (or an empty device id): ${wrong.join(', ') || 'deviceId'}`);
      }
      if ('buildNumber' in req.body && !Number.isInteger(req.body.buildNumber)) {
        return ctx.reject(400, '"buildNumber" must be a whole number');
      }
      chatOf(ctx.state).versionReports.push({ userId: req.userId, ...req.body });
      return ok();
    },
  },
];

module.exports = { routes };
