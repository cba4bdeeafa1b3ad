'use strict';

// Friendships: requests and the overview of friends and open requests.

const { chatOf, areFriends, userSummary, otherUser, ok } = require('../chat_data');

const routes = [
  {
    method: 'POST',
    path: '/api/friends/request',
    auth: 'bearer',
    body: { required: ['targetUserId'] },
    handle(req, ctx) {
      const { targetUserId, answer } = otherUser(req, ctx, 'Keine Freundschaft mit dir selbst');
      if (answer) {
        return answer;
      }
      const data = chatOf(ctx.state);
      if (areFriends(ctx.state, req.userId, targetUserId)) {
        return ok({ ok: true, status: 'accepted' });
      }
      const createdAt = Math.floor(Date.now() / 1000);
      const incoming = data.friendRequests.findIndex((entry) => entry.from === targetUserId && entry.to === req.userId);
      if (incoming >= 0) {
        data.friendRequests.splice(incoming, 1);
        data.friendships.push({ from: targetUserId, to: req.userId, status: 'accepted', createdAt });
        return ok({ ok: true, status: 'accepted' });
      }
      if (!data.friendRequests.some((entry) => entry.from === req.userId && entry.to === targetUserId)) {
        data.friendRequests.push({ from: req.userId, to: targetUserId, createdAt });
      }
      return ok({ ok: true, status: 'pending' });
    },
  },
  {
    method: 'GET',
    path: '/api/friends/overview',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const data = chatOf(ctx.state);
      const entry = (userId, createdAt) => ({
        ...userSummary(ctx.state, userId),
        last_seen: data.lastSeen[userId] ?? null,
        created_at: createdAt,
      });
      return ok({
        accepted: data.friendships
          .filter((link) => link.from === req.userId || link.to === req.userId)
          .map((link) => entry(link.from === req.userId ? link.to : link.from, link.createdAt)),
        pending_in: data.friendRequests
          .filter((request) => request.to === req.userId)
          .map((request) => entry(request.from, request.createdAt)),
        pending_out: data.friendRequests
          .filter((request) => request.from === req.userId)
          .map((request) => entry(request.to, request.createdAt)),
      });
    },
  },
];

module.exports = { routes };
