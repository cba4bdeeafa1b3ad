'use strict';

// Calls: the room token a member fetches before joining a chat's call, one the call-server double
// (call/) lets into the chat's room. Who is in a call comes from the chat socket's voice lists.

const { issueRoomToken } = require('../call_token');
const { findChat, membership, displayName, notFound, forbidden, ok } = require('../chat_data');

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
      const name = displayName(ctx.state, req.userId);
      return ok({ token: issueRoomToken({ identity: req.userId, name, room: chat.id }) });
    },
  },
];

module.exports = { routes };
