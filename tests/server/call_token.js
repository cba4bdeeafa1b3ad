'use strict';

// Room tokens for the call-server test double: signed JSON web tokens (HS256) as a real call
// server takes them. The app-server double issues them, the call-server double checks them; both
// are test doubles on loopback and share this test-only key (tests/support/room_token.cpp too).

const crypto = require('node:crypto');

const TEST_KEY = 'lumtra-call-test-key';

const base64url = (buffer) => Buffer.from(buffer).toString('base64url');

function sign(text, key) {
  return crypto.createHmac('sha256', key).update(text).digest('base64url');
}

// A token that lets `identity` (shown as `name`) join `room`.
function issueRoomToken({ identity, name, room }, key = TEST_KEY) {
  const header = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
  // Keys in alphabetical order, as the C++ tests write the same token.
  const payload = base64url(
    JSON.stringify({ iss: 'lumtra-test', name, sub: identity, video: { room, roomJoin: true } }),
  );
  return `${header}.${payload}.${sign(`${header}.${payload}`, key)}`;
}

// The grant of a token signed with `key`, or null for anything else.
function verifyRoomToken(token, key = TEST_KEY) {
  const parts = String(token ?? '').split('.');
  if (parts.length !== 3) {
    return null;
  }
  const expected = Buffer.from(sign(`${parts[0]}.${parts[1]}`, key));
  const given = Buffer.from(parts[2]);
  if (expected.length !== given.length || !crypto.timingSafeEqual(expected, given)) {
    return null;
  }
  try {
    const payload = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'));
    if (typeof payload.sub !== 'string' || !payload.sub || typeof payload.video?.room !== 'string') {
      return null;
    }
    return { identity: payload.sub, name: String(payload.name ?? ''), room: payload.video.room };
  } catch {
    return null;
  }
}

module.exports = { issueRoomToken, verifyRoomToken };
