'use strict';

// In demo mode the demo chat is alive: Kalle and Bernd sit in its voice call, and Jule types for
// a while each time the app opens a conversation of it (the app clears a typing line after 5 s
// without news, so she starts again every 4 s, and stops after 20 s, as a member who sends
// nothing). Sends and reactions are answered as the app server answers them, so nothing waits on
// a confirmation forever.

const { KALLE, BERND, JULE } = require('./seed_chat');
const { DEMO_CHAT } = require('./seed_bubble_demo');
const { chatOf, findChat, membership, messageJson } = require('./chat_data');

const MEDIA_KEYS = ['mediaUrl', 'fileName', 'fileSize', 'mediaWidth', 'mediaHeight', 'mediaPreviewBase64'];
let sentCount = 0;

const TYPING_REPEAT_MS = 4000;
const TYPING_SPELL_MS = 20000;

function demoVoiceParticipants(chatId) {
  return chatId === DEMO_CHAT
    ? [
        { identity: KALLE, name: 'Kalle' },
        { identity: BERND, name: 'Bernd' },
      ]
    : null;
}

// The app marks a chat read when it opens the conversation ("message:read"), and the server
// relays only what members do: Jule's spell of typing starts then, and nothing runs in between,
// so an app at rest hears nothing. A new read starts a new spell.
function typeAWhileIn(client, chatId) {
  if (chatId !== DEMO_CHAT) {
    return;
  }
  if (client.data.demoTyping === undefined) {
    client.on('disconnect', () => endTyping(client));
  }
  endTyping(client);
  const type = () => client.emit('typing:start', { chatId, userId: JULE });
  const stop = () => {
    endTyping(client);
    client.emit('typing:stop', { chatId, userId: JULE });
  };
  type();
  client.data.demoTyping = { repeat: setInterval(type, TYPING_REPEAT_MS), end: setTimeout(stop, TYPING_SPELL_MS) };
}

function endTyping(client) {
  clearInterval(client.data.demoTyping?.repeat);
  clearTimeout(client.data.demoTyping?.end);
  client.data.demoTyping = null;
}

// "message:send": the message is stored with the server's id and time and goes to every member
// as "message:new"; the sender's copy carries the app's localId, which confirms the send.
function answerSend(io, state, userId, payload) {
  const chat = findChat(state, payload.chatId);
  if (!chat || !membership(chat, userId)) {
    return null;
  }
  sentCount += 1;
  const message = {
    id: `m-live-${sentCount}`,
    chatId: chat.id,
    senderId: userId,
    body: payload.body,
    type: payload.type ?? 'text',
    createdAt: new Date().toISOString(),
    replyToId: payload.replyToId ?? null,
    reactions: {},
    deletedState: null,
    editedAt: null,
  };
  for (const key of MEDIA_KEYS.filter((name) => payload[name] !== undefined)) {
    message[key] = payload[key];
  }
  chatOf(state).messages.push(message);
  for (const member of chat.members) {
    const json = messageJson(state, message, member.id);
    io.to(`user:${member.id}`).emit('message:new', member.id === userId ? { ...json, localId: payload.localId } : json);
  }
  return message;
}

// "reaction:toggle": one reaction per member; the same emoji again takes it back. Every member
// hears "reaction:update" with the new counts.
function answerReaction(io, state, userId, { messageId, emoji }) {
  const message = chatOf(state).messages.find((entry) => entry.id === messageId);
  const chat = message ? findChat(state, message.chatId) : null;
  if (!chat || !membership(chat, userId)) {
    return null;
  }
  const hadIt = (message.reactions[emoji] ?? []).includes(userId);
  for (const users of Object.values(message.reactions)) {
    const at = users.indexOf(userId);
    if (at >= 0) {
      users.splice(at, 1);
    }
  }
  if (!hadIt) {
    message.reactions[emoji] = [...(message.reactions[emoji] ?? []), userId];
  }
  const update = {
    messageId,
    reactions: messageJson(state, message, userId).reactions,
    changedByUserId: userId,
    changedToEmoji: hadIt ? null : emoji,
  };
  for (const member of chat.members) {
    io.to(`user:${member.id}`).emit('reaction:update', update);
  }
  return update;
}

module.exports = { demoVoiceParticipants, typeAWhileIn, answerSend, answerReaction };
