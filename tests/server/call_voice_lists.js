'use strict';

// The demo's voice lists with a call-server double beside it: who is in a chat's call is who is
// in the call double's room of that chat, and every change is pushed to the app as the app server
// pushes "voice:participants:update".

const http = require('node:http');

const POLL_MS = 1000;

function getJson(url) {
  return new Promise((resolve) => {
    const request = http.get(url, (answer) => {
      const chunks = [];
      answer.on('data', (chunk) => chunks.push(chunk));
      answer.on('end', () => {
        try {
          resolve(JSON.parse(Buffer.concat(chunks).toString('utf8')));
        } catch {
          resolve(null);
        }
      });
    });
    request.on('error', () => resolve(null));
    request.setTimeout(2000, () => request.destroy());
  });
}

// Chat id -> [{ identity, name }] of the call double's rooms; null when it does not answer.
async function roomLists(callServerUrl) {
  const state = await getJson(new URL('/__call/state', callServerUrl));
  if (!state?.rooms) {
    return null;
  }
  return new Map(
    Object.entries(state.rooms).map(([chatId, participants]) => [
      chatId,
      participants.map(({ identity, name }) => ({ identity, name })),
    ]),
  );
}

// Pushes each change of a room's list to every app connected to `io`; `participants(chatId)`
// reads one chat's list now.
function followCallRooms(io, callServerUrl) {
  let known = new Map();
  const timer = setInterval(async () => {
    const lists = await roomLists(callServerUrl);
    if (!lists) {
      return;
    }
    for (const chatId of new Set([...known.keys(), ...lists.keys()])) {
      const participants = lists.get(chatId) ?? [];
      if (JSON.stringify(participants) !== JSON.stringify(known.get(chatId) ?? [])) {
        io.emit('voice:participants:update', { chatId, participants });
      }
    }
    known = lists;
  }, POLL_MS);
  timer.unref();
  return {
    participants: async (chatId) => (await roomLists(callServerUrl))?.get(chatId) ?? [],
  };
}

module.exports = { followCallRooms };
