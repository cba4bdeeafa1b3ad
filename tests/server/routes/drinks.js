'use strict';

// The drinking side of the community: who drank what in the last 24 hours, and the
// chats of drinking gatherings.

const { chatOf, findChat, membership, notFound, ok } = require('../chat_data');

const routes = [
  {
    method: 'GET',
    path: '/api/drinkers-24h',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      return ok(chatOf(ctx.state).drinkers);
    },
  },
  {
    method: 'POST',
    path: '/api/gatherings/:gatheringId/chat',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const data = chatOf(ctx.state);
      const gathering = data.gatherings.find((entry) => entry.id === req.params.gatheringId);
      if (!gathering) {
        return notFound('Treffen');
      }
      let chat = findChat(ctx.state, gathering.chatId);
      if (!chat) {
        chat = { id: gathering.chatId, type: 'group', name: gathering.title, avatar_url: null, members: [], unread: {} };
        data.chats.push(chat);
      }
      if (!membership(chat, req.userId)) {
        chat.members.push({ id: req.userId, role: 'member' });
      }
      return ok({ chatId: chat.id, chatType: 'group', title: gathering.title });
    },
  },
];

module.exports = { routes };
