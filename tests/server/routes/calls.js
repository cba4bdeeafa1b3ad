'use strict';

// Calls: the room token a member fetches before joining a chat's call, and the voice lists the
// socket answers "voice:participants:refresh" with, as a test sets them.

const { findChat, membership, notFound, forbidden, ok } = require('../chat_data');
const { BadControlRequest, expectKeys, expectText } = require('../control');

const area = { participants: new Map() };

function participantsOf(chatId) {
  return area.participants.get(chatId) ?? [];
}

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

function socket(io) {
  io.on('connection', (client) => {
    client.on('voice:participants:refresh', (payload) => {
      const chatId = typeof payload?.chatId === 'string' ? payload.chatId : '';
      client.emit('voice:participants:update', { chatId, participants: participantsOf(chatId) });
    });
  });
}

const control = {
  // Who is in a chat's call from now on: a list of { identity, name } (any keys pass through).
  'POST /__test/voice/participants': ({ body }) => {
    expectKeys(body, ['chatId', 'participants']);
    const chatId = expectText(body, 'chatId');
    if (!Array.isArray(body.participants)) {
      throw new BadControlRequest('"participants" must be a list');
    }
    area.participants.set(chatId, body.participants);
    return { ok: true };
  },
};

function reset() {
  area.participants.clear();
}

module.exports = { routes, socket, control, reset };
