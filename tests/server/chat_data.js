'use strict';

// Reads the chat seed the way the app server answers: room, message and member JSON for one
// signed-in user, and the lookups the chat, user and friend routes share.

const { compareTimes } = require('./message_times');

const chatOf = (state) => state.data.chat;

function findChat(state, chatId) {
  return chatOf(state).chats.find((chat) => chat.id === chatId) ?? null;
}

function membership(chat, userId) {
  return chat.members.find((member) => member.id === userId) ?? null;
}

function displayName(state, userId) {
  return state.userById(userId)?.display_name ?? 'Unbekannt';
}

function areFriends(state, a, b) {
  return chatOf(state).friendships.some(
    (entry) => (entry.from === a && entry.to === b) || (entry.from === b && entry.to === a),
  );
}

// A message in the server's layout, as `userId` sees it.
function messageJson(state, message, userId) {
  const sender = state.userById(message.senderId);
  const reply = message.replyToId ? chatOf(state).messages.find((other) => other.id === message.replyToId) : null;
  const reactions = Object.entries(message.reactions).filter(([, users]) => users.length > 0);
  const mine = reactions.find(([, users]) => users.includes(userId));
  const deleted = message.deletedState !== null && message.deletedState !== 'user_gone';
  return {
    id: message.id,
    chatId: message.chatId,
    senderId: message.senderId,
    senderName: sender?.display_name ?? 'Unbekannt',
    senderAvatarUrl: sender?.avatar_url ?? null,
    body: deleted ? '' : message.body,
    type: message.type,
    createdAt: message.createdAt,
    replyToId: message.replyToId,
    replyBody: reply?.body ?? null,
    replySenderName: reply ? displayName(state, reply.senderId) : null,
    reactions: reactions.map(([emoji, users]) => ({ emoji, count: users.length })),
    myReaction: mine ? mine[0] : null,
    deletedState: message.deletedState,
    editedAt: message.editedAt,
    ...mediaFields(message),
  };
}

const MEDIA_KEYS = ['mediaUrl', 'fileName', 'fileSize', 'mediaWidth', 'mediaHeight', 'mediaPreviewBase64'];

// The media keys a message carries; none for plain text.
function mediaFields(message) {
  return Object.fromEntries(MEDIA_KEYS.filter((key) => message[key] !== undefined).map((key) => [key, message[key]]));
}

function messagesOf(state, chatId) {
  return chatOf(state)
    .messages.filter((message) => message.chatId === chatId)
    .sort((a, b) => compareTimes(a.createdAt, b.createdAt));
}

// One entry of the room list, as `userId` sees it.
function roomJson(state, chat, userId) {
  const partner = chat.type === 'direct' ? chat.members.find((member) => member.id !== userId) : null;
  const partnerUser = partner ? state.userById(partner.id) : null;
  const last = messagesOf(state, chat.id).at(-1);
  return {
    id: chat.id,
    type: chat.type,
    name: partnerUser ? partnerUser.display_name : chat.name,
    partner_id: partner?.id ?? null,
    avatar_url: partnerUser ? partnerUser.avatar_url : chat.avatar_url ?? null,
    last_message: last ? messageJson(state, last, userId) : null,
    unread_count: chat.unread[userId] ?? 0,
    my_role: membership(chat, userId)?.role ?? 'member',
    is_superadmin: state.userById(userId)?.role === 'admin',
    event_id: chat.event_id ?? null,
    is_public: chat.is_public === true,
    is_global: chat.is_global === true,
  };
}

function memberJson(state, chat, member, viewerId) {
  const user = state.userById(member.id);
  return {
    id: member.id,
    display_name: user?.display_name ?? 'Unbekannt',
    avatar_url: user?.avatar_url ?? null,
    role: member.role,
    online: chatOf(state).online.includes(member.id),
    is_friend: areFriends(state, viewerId, member.id),
    transport_mode: member.transport_mode ?? null,
    car_seats_free: member.car_seats_free ?? null,
    train_station_name: member.train_station_name ?? null,
    pickup_station_name: member.pickup_station_name ?? null,
  };
}

function userSummary(state, userId) {
  const user = state.userById(userId);
  return { id: userId, display_name: user?.display_name ?? 'Unbekannt', avatar_url: user?.avatar_url ?? null };
}

// A chat id not yet taken: `prefix`, "-" and a number.
function newChatId(state, prefix) {
  const chats = chatOf(state).chats;
  let n = chats.length + 1;
  while (chats.some((chat) => chat.id === `${prefix}-${n}`)) {
    n += 1;
  }
  return `${prefix}-${n}`;
}

// The direct chat of the two users; made when they have none yet.
function directChat(state, userId, targetUserId) {
  const chats = chatOf(state).chats;
  const existing = chats.find(
    (chat) => chat.type === 'direct' && membership(chat, userId) && membership(chat, targetUserId),
  );
  if (existing) {
    return existing;
  }
  const chat = {
    id: newChatId(state, 'chat-direct'),
    type: 'direct',
    members: [{ id: userId, role: 'member' }, { id: targetUserId, role: 'member' }],
    unread: {},
  };
  chats.push(chat);
  return chat;
}

const notFound = (what) => ({ status: 404, body: { error: `${what} nicht gefunden` } });
const forbidden = () => ({ status: 403, body: { error: 'Keine Berechtigung' } });
const ok = (body = { ok: true }) => ({ status: 200, body });

// The other member a request names in "targetUserId", else the answer to give.
function otherUser(req, ctx, selfError) {
  const { targetUserId } = req.body;
  if (typeof targetUserId !== 'string') {
    return { answer: ctx.reject(400, '"targetUserId" must be a string') };
  }
  if (targetUserId === req.userId) {
    return { answer: { status: 400, body: { error: selfError } } };
  }
  if (!ctx.state.userById(targetUserId)) {
    return { answer: notFound('Benutzer') };
  }
  return { targetUserId };
}

module.exports = {
  chatOf,
  newChatId,
  directChat,
  findChat,
  membership,
  displayName,
  areFriends,
  messageJson,
  messagesOf,
  roomJson,
  memberJson,
  userSummary,
  otherUser,
  notFound,
  forbidden,
  ok,
};
