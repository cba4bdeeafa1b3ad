'use strict';

// Calls: the room token a member fetches before joining a chat's call. Who is in a call comes
// from the chat socket's voice lists.

const { findChat, membership, notFound, forbidden, ok } = require('../chat_data');

const routes = [
  {
    method: 'GET',
    path: '/api/chats/:chatId/livekit-token',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const chat = findChat(ctx.state, req.params.chatId);
      if (!chat) {
        return notFound('Chat');
      }
      if (!membership(chat, req.userId)) {
        return forbidden();
      }
      return ok({ token: `room-token-${chat.id}-${req.userId}` });
    },
  },
];

module.exports = { routes };
