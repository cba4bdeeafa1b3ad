'use strict';

// Friendships: requests (the chat's and the drink check-in's) and the overview of friends and
// open requests.

const { chatOf, areFriends, userSummary, otherUser, notFound, forbidden, ok } = require('../chat_data');

// Sends `from`'s request to `to`: a request `to` had sent already makes them friends.
// Returns "accepted" or "pending".
function requestFriendship(state, from, to) {
  const data = chatOf(state);
  if (areFriends(state, from, to)) {
    return 'accepted';
  }
  const createdAt = Math.floor(Date.now() / 1000);
  const incoming = data.friendRequests.findIndex((entry) => entry.from === to && entry.to === from);
  if (incoming >= 0) {
    data.friendRequests.splice(incoming, 1);
    data.friendships.push({ from: to, to: from, status: 'accepted', createdAt });
    return 'accepted';
  }
  if (!data.friendRequests.some((entry) => entry.from === from && entry.to === to)) {
    data.friendRequests.push({ from, to, createdAt });
  }
  return 'pending';
}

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
      return ok({ ok: true, status: requestFriendship(ctx.state, req.userId, targetUserId) });
    },
  },
  {
    // The drink check-in's request; its ids are the members' drink client ids, which the double
    // keeps equal to their user ids.
    method: 'POST',
    path: '/api/beer-friend-request',
    auth: 'bearer',
    body: { required: ['fromId', 'toId'] },
    handle(req, ctx) {
      const { fromId, toId } = req.body;
      if (typeof fromId !== 'string' || typeof toId !== 'string') {
        return ctx.reject(400, '"fromId" and "toId" must be strings');
      }
      if (fromId !== req.userId) {
        return forbidden();
      }
      if (toId === fromId) {
        return { status: 400, body: { error: 'Keine Freundschaft mit dir selbst' } };
      }
      if (!ctx.state.userById(toId)) {
        return notFound('Benutzer');
      }
      return ok({ ok: true, status: requestFriendship(ctx.state, fromId, toId) });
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
