'use strict';

// Chats and their messages, members and roles, and the public channels.
//
// GET /api/chats/:chatId/messages answers the newest `limit` messages (required),
// or those strictly older than `before`, newest first; with `since` it answers the
// oldest `limit` messages strictly newer than that time, oldest first, so a sync
// cursor always moves forward. `before` and `since` are ISO-8601 times, compared to
// the microsecond. A server that answers "since" newest first (the newest `limit`
// newer messages, newest first) is one switch away: POST /__test/chat/message-order.

const {
  chatOf,
  directChat,
  newChatId,
  findChat,
  membership,
  messageJson,
  messagesOf,
  roomJson,
  memberJson,
  otherUser,
  notFound,
  forbidden,
  ok,
} = require('../chat_data');
const { SUPER_ADMIN_USER_ID } = require('../seed');

const { BadControlRequest, expectKeys, expectText } = require('../control');
const { toMicros } = require('../message_times');

const ROLES = new Set(['owner', 'moderator', 'member']);
const SINCE_ORDERS = new Set(['oldest-first', 'newest-first']);
const LIMIT = /^[1-9]\d{0,2}$/;

// The chat when it exists and the user is a member, else the answer to give.
function memberChat(req, ctx) {
  const chat = findChat(ctx.state, req.params.chatId);
  if (!chat) {
    return { answer: notFound('Chat') };
  }
  if (!membership(chat, req.userId)) {
    return { answer: forbidden() };
  }
  return { chat };
}

function ownMessage(req, ctx) {
  const found = memberChat(req, ctx);
  if (found.answer) {
    return found;
  }
  const message = chatOf(ctx.state).messages.find(
    (entry) => entry.id === req.params.messageId && entry.chatId === found.chat.id,
  );
  if (!message) {
    return { answer: notFound('Nachricht') };
  }
  return { chat: found.chat, message };
}

function timeQuery(ctx, name, text) {
  if (text === undefined) {
    return { value: null };
  }
  const value = toMicros(text);
  return value === null ? { error: ctx.reject(400, `"${name}" is not an ISO-8601 time: ${text}`) } : { value };
}

const routes = [
  {
    method: 'GET',
    path: '/api/chats',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const rooms = chatOf(ctx.state)
        .chats.filter((chat) => membership(chat, req.userId))
        .map((chat) => roomJson(ctx.state, chat, req.userId));
      return ok(rooms);
    },
  },
  {
    method: 'GET',
    path: '/api/chats/:chatId',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const found = memberChat(req, ctx);
      return found.answer ?? ok(roomJson(ctx.state, found.chat, req.userId));
    },
  },
  {
    method: 'GET',
    path: '/api/chats/:chatId/messages',
    auth: 'bearer',
    // The app always says how many it wants; a call without `limit` is a fault of the app.
    query: { required: ['limit'], optional: ['before', 'since'] },
    body: null,
    handle(req, ctx) {
      const { before: beforeText, since: sinceText, limit: limitText } = req.query;
      if (!LIMIT.test(limitText) || Number(limitText) > 500) {
        return ctx.reject(400, `"limit" must be a whole number from 1 to 500, got "${limitText}"`);
      }
      if (beforeText !== undefined && sinceText !== undefined) {
        return ctx.reject(400, '"before" and "since" cannot be combined');
      }
      const before = timeQuery(ctx, 'before', beforeText);
      const since = timeQuery(ctx, 'since', sinceText);
      if (before.error || since.error) {
        return before.error ?? since.error;
      }
      const found = memberChat(req, ctx);
      if (found.answer) {
        return found.answer;
      }
      const limit = Number(limitText);
      const all = messagesOf(ctx.state, found.chat.id);
      let page;
      if (since.value !== null) {
        const newer = all.filter((message) => toMicros(message.createdAt) > since.value);
        page = chatOf(ctx.state).sinceOrder === 'newest-first' ? newer.reverse().slice(0, limit) : newer.slice(0, limit);
      } else {
        page = all
          .filter((message) => before.value === null || toMicros(message.createdAt) < before.value)
          .reverse()
          .slice(0, limit);
      }
      return ok(page.map((message) => messageJson(ctx.state, message, req.userId)));
    },
  },
  {
    method: 'GET',
    path: '/api/chats/:chatId/members',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const found = memberChat(req, ctx);
      return found.answer ?? ok(found.chat.members.map((member) => memberJson(ctx.state, found.chat, member, req.userId)));
    },
  },
  {
    method: 'GET',
    path: '/api/chats/:chatId/messages/:messageId/reactions',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const found = ownMessage(req, ctx);
      if (found.answer) {
        return found.answer;
      }
      const reactions = Object.entries(found.message.reactions)
        .filter(([, users]) => users.length > 0)
        .map(([emoji, users]) => ({
          emoji,
          count: users.length,
          users: users.map((userId) => {
            const user = ctx.state.userById(userId);
            return { userId, displayName: user?.display_name ?? 'Unbekannt', avatarUrl: user?.avatar_url ?? null };
          }),
        }));
      return ok({ reactions });
    },
  },
  {
    method: 'PATCH',
    path: '/api/chats/:chatId/messages/:messageId',
    auth: 'bearer',
    body: { required: ['body'] },
    handle(req, ctx) {
      if (typeof req.body.body !== 'string') {
        return ctx.reject(400, '"body" must be a string');
      }
      const found = ownMessage(req, ctx);
      if (found.answer) {
        return found.answer;
      }
      if (found.message.senderId !== req.userId) {
        return forbidden();
      }
      found.message.body = req.body.body;
      found.message.editedAt = new Date().toISOString();
      return ok();
    },
  },
  {
    method: 'DELETE',
    path: '/api/chats/:chatId/messages/:messageId',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const found = ownMessage(req, ctx);
      if (found.answer) {
        return found.answer;
      }
      const role = membership(found.chat, req.userId).role;
      if (found.message.senderId !== req.userId && role === 'member') {
        return forbidden();
      }
      found.message.deletedState = found.message.senderId === req.userId ? 'user_deleted' : 'moderation_removed';
      found.message.reactions = {};
      return ok();
    },
  },
  {
    method: 'POST',
    path: '/api/chats/direct',
    auth: 'bearer',
    body: { required: ['targetUserId'] },
    handle(req, ctx) {
      const { targetUserId, answer } = otherUser(req, ctx, 'Kein Chat mit dir selbst');
      if (answer) {
        return answer;
      }
      return ok({ chatId: directChat(ctx.state, req.userId, targetUserId).id });
    },
  },
  {
    method: 'POST',
    path: '/api/chats/group',
    auth: 'bearer',
    body: { required: ['name', 'memberIds'] },
    handle(req, ctx) {
      const { name, memberIds } = req.body;
      if (typeof name !== 'string' || !Array.isArray(memberIds) || !memberIds.every((id) => typeof id === 'string')) {
        return ctx.reject(400, '"name" must be a string and "memberIds" a list of strings');
      }
      if (name.trim() === '') {
        return { status: 400, body: { error: 'Name fehlt' } };
      }
      const others = [...new Set(memberIds)].filter((id) => id !== req.userId);
      if (others.some((id) => !ctx.state.userById(id))) {
        return notFound('Benutzer');
      }
      const chat = {
        id: newChatId(ctx.state, 'chat-group'),
        type: 'group',
        name: name.trim(),
        avatar_url: null,
        members: [{ id: req.userId, role: 'owner' }, ...others.map((id) => ({ id, role: 'member' }))],
        unread: {},
      };
      chatOf(ctx.state).chats.push(chat);
      return ok({ chatId: chat.id });
    },
  },
  {
    method: 'DELETE',
    path: '/api/chats/:chatId/leave',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const chat = findChat(ctx.state, req.params.chatId);
      if (!chat) {
        return notFound('Chat');
      }
      if (!membership(chat, req.userId)) {
        return { status: 400, body: { error: 'Not a member' } };
      }
      chat.members = chat.members.filter((member) => member.id !== req.userId);
      return ok();
    },
  },
  {
    method: 'PUT',
    path: '/api/chats/:chatId/members/:userId/role',
    auth: 'bearer',
    body: { required: ['role'] },
    handle(req, ctx) {
      if (!ROLES.has(req.body.role)) {
        return ctx.reject(400, `"role" must be one of ${[...ROLES].join(', ')}`);
      }
      const found = memberChat(req, ctx);
      if (found.answer) {
        return found.answer;
      }
      // The owner decides, and the built-in super-administrator in every chat.
      if (membership(found.chat, req.userId).role !== 'owner' && req.userId !== SUPER_ADMIN_USER_ID) {
        return forbidden();
      }
      const target = membership(found.chat, req.params.userId);
      if (!target) {
        return notFound('Mitglied');
      }
      target.role = req.body.role;
      return ok();
    },
  },
  {
    method: 'GET',
    path: '/api/public-channels',
    auth: 'bearer',
    query: { optional: ['parentId'] },
    body: null,
    handle(req, ctx) {
      const parentId = req.query.parentId ?? null;
      if (parentId !== null && parentId.trim() !== parentId) {
        return ctx.reject(400, '"parentId" carries blanks');
      }
      const chats = chatOf(ctx.state).chats;
      const channels = chats
        .filter((chat) => chat.is_public === true && (chat.channel_parent_id ?? null) === parentId)
        .sort((a, b) => a.channel_sort - b.channel_sort)
        .map((chat) => ({
          id: chat.id,
          name: chat.name,
          avatar_url: chat.avatar_url ?? null,
          joined: Boolean(membership(chat, req.userId)),
          member_count: chat.members.length,
          child_count: chats.filter((child) => child.channel_parent_id === chat.id).length,
          channel_parent_id: chat.channel_parent_id ?? null,
          channel_sort: chat.channel_sort,
        }));
      return ok(channels);
    },
  },
  {
    method: 'POST',
    path: '/api/chats/:chatId/join',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const chat = findChat(ctx.state, req.params.chatId);
      if (!chat) {
        return notFound('Chat');
      }
      if (chat.is_public !== true) {
        return forbidden();
      }
      if (!membership(chat, req.userId)) {
        chat.members.push({ id: req.userId, role: 'member' });
      }
      return ok();
    },
  },
];

// Messages with exact times for a chat of the seed, and the order of "since" answers.
const control = {
  'POST /__test/chat/messages': ({ state, body }) => {
    expectKeys(body, ['chatId', 'messages']);
    const chat = findChat(state, expectText(body, 'chatId'));
    if (!chat || !Array.isArray(body.messages)) {
      throw new BadControlRequest('"chatId" names a chat of the seed and "messages" is a list');
    }
    const added = body.messages.map((entry) => {
      expectKeys(entry, ['id', 'senderId', 'body', 'createdAt']);
      if (toMicros(expectText(entry, 'createdAt')) === null) {
        throw new BadControlRequest(`"createdAt" is not an ISO-8601 time: ${entry.createdAt}`);
      }
      return {
        id: expectText(entry, 'id'),
        chatId: chat.id,
        senderId: entry.senderId ?? chat.members[0].id,
        body: entry.body ?? `Nachricht ${entry.id}`,
        type: 'text',
        createdAt: entry.createdAt,
        replyToId: null,
        reactions: {},
        deletedState: null,
        editedAt: null,
      };
    });
    chatOf(state).messages.push(...added);
    return { added: added.length };
  },
  'POST /__test/chat/message-order': ({ state, body }) => {
    expectKeys(body, ['since']);
    const order = expectText(body, 'since');
    if (!SINCE_ORDERS.has(order)) {
      throw new BadControlRequest('"since" is "oldest-first" or "newest-first"');
    }
    chatOf(state).sinceOrder = order;
    return { ok: true };
  },
};

module.exports = { routes, control };
