'use strict';

// The drinking side of the community: who drank what in the last 24 hours, and the
// chats of drinking gatherings and joining them with what one brings.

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
  {
    method: 'POST',
    path: '/api/gatherings/:gatheringId/join',
    auth: 'bearer',
    body: { required: ['inventory'] },
    handle(req, ctx) {
      const { inventory } = req.body;
      if (!Array.isArray(inventory) || inventory.some((item) => typeof item !== 'string')) {
        return ctx.reject(400, '"inventory" must be a list of strings');
      }
      const gathering = chatOf(ctx.state).gatherings.find((entry) => entry.id === req.params.gatheringId);
      if (!gathering) {
        return notFound('Treffen');
      }
      gathering.participants = (gathering.participants ?? []).filter((entry) => entry.userId !== req.userId);
      gathering.participants.push({ userId: req.userId, inventory });
      return ok();
    },
  },
];

module.exports = { routes };
