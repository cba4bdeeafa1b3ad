'use strict';

// In demo mode the demo chat is alive: Kalle and Bernd sit in its voice call, and Jule keeps
// typing while a conversation of it is open (the app clears a typing line after 5 s without
// news, so she starts again every 4 s until the socket goes).

const { KALLE, BERND, JULE } = require('./seed_chat');
const { DEMO_CHAT } = require('./seed_bubble_demo');

const TYPING_REPEAT_MS = 4000;

function demoVoiceParticipants(chatId) {
  return chatId === DEMO_CHAT
    ? [
        { identity: KALLE, name: 'Kalle' },
        { identity: BERND, name: 'Bernd' },
      ]
    : null;
}

// The app asks for the call's participants when it opens a conversation.
function keepTypingIn(client, chatId) {
  if (chatId !== DEMO_CHAT || client.data.demoTyping) {
    return;
  }
  const type = () => client.emit('typing:start', { chatId, userId: JULE });
  type();
  client.data.demoTyping = setInterval(type, TYPING_REPEAT_MS);
  client.on('disconnect', () => clearInterval(client.data.demoTyping));
}

module.exports = { demoVoiceParticipants, keepTypingIn };
