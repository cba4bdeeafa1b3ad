'use strict';

// The call-server double's door, its SDP repair, its test picture and the demo's voice lists that
// follow its rooms; media and signalling are covered from the program's side by the call tests
// under Xvfb.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');
const WebSocket = require('./call/node_modules/ws');
const { io: connectSocket } = require('socket.io-client');
const { issueRoomToken, verifyRoomToken } = require('./call_token');
const { startDouble, useDouble } = require('./double_process');
const { TOKENS, TEST_USER_ID } = require('./seed');
const { fixAnswerSdp } = require('./call/call_room');
const { pictureFrames, PICTURE } = require('./call/tone');

const double = useDouble();

let callServer = null;
let port = 0;
before(async () => {
  callServer = spawn(process.execPath, [path.join(__dirname, 'call', 'call_server.js'), '--port', '0']);
  const lines = readline.createInterface({ input: callServer.stdout });
  const line = await new Promise((resolve) => lines.once('line', resolve));
  port = Number(line.replace('PORT=', ''));
});
after(() => callServer.kill());

function upgradeStatus(port, token) {
  return new Promise((resolve) => {
    const socket = new WebSocket(`ws://127.0.0.1:${port}/rtc/v1?access_token=${encodeURIComponent(token)}`);
    socket.on('open', () => {
      socket.close();
      resolve(101);
    });
    socket.on('unexpected-response', (_, res) => resolve(res.statusCode));
    socket.on('error', () => resolve(0));
  });
}

test('the token route issues a token the call server lets into the chat room', async () => {
  const answer = await double.api('GET', '/api/chats/chat-oi/livekit-token', {
    headers: { authorization: `Bearer ${TOKENS.alice}` },
  });
  assert.equal(answer.status, 200);
  assert.deepEqual(verifyRoomToken(answer.json.token), { identity: TEST_USER_ID, name: 'Alice', room: 'chat-oi' });

  assert.equal(await upgradeStatus(port, answer.json.token), 101);
  const validate = await fetch(`http://127.0.0.1:${port}/rtc/v1/validate?access_token=${answer.json.token}`);
  assert.equal(validate.status, 200);
});

test('a token with another key or a changed grant is refused with 401', async () => {
  const grant = { identity: TEST_USER_ID, name: 'Alice', room: 'chat-oi' };
  const good = issueRoomToken(grant);
  const [header, , signature] = good.split('.');
  const otherRoom = issueRoomToken({ ...grant, room: 'chat-global' }).split('.')[1];
  for (const token of [issueRoomToken(grant, 'another-key'), `${header}.${otherRoom}.${signature}`, 'room-token', '']) {
    assert.equal(verifyRoomToken(token), null, token);
    assert.equal(await upgradeStatus(port, token), 401, token);
    const validate = await fetch(`http://127.0.0.1:${port}/rtc/v1/validate?access_token=${token}`);
    assert.equal(validate.status, 401);
  }
});

test('with --call-server the double passes the call paths on, the WebSocket upgrade included', async () => {
  const fronting = await startDouble(['--call-server', `http://127.0.0.1:${port}`]);
  try {
    const front = Number(new URL(fronting.base).port);
    const answer = await double.api('GET', '/api/chats/chat-oi/livekit-token', {
      headers: { authorization: `Bearer ${TOKENS.alice}` },
    });
    assert.equal(await upgradeStatus(front, answer.json.token), 101);
    assert.equal(await upgradeStatus(front, 'room-token'), 401);
    const validate = await fetch(`${fronting.base}/rtc/v1/validate?access_token=${answer.json.token}`);
    assert.equal(validate.status, 200);
    // The double's own routes stay its own.
    assert.equal((await fetch(`${fronting.base}/api/chats`)).status, 401);
  } finally {
    fronting.child.kill('SIGTERM');
    await fronting.exited;
  }
});

test('an answer keeps unused sections in its bundle with a port, only those the offer rejected leave', () => {
  const offer = ['v=0', 'a=group:BUNDLE 0 1 2', 'm=audio 9 UDP', 'a=mid:0', 'm=video 9 UDP', 'a=mid:1', 'm=video 0 UDP', 'a=mid:2', ''].join('\r\n');
  const answer = ['v=0', 'a=group:BUNDLE 0 1 2', 'm=audio 9 UDP', 'a=mid:0', 'm=video 0 UDP', 'a=mid:1', 'm=video 0 UDP', 'a=mid:2', ''].join('\r\n');
  const fixed = fixAnswerSdp(answer, offer);
  assert.match(fixed, /a=group:BUNDLE 0 1\r\n/);
  assert.match(fixed, /m=video 9 UDP\r\na=mid:1/);
  assert.match(fixed, /m=video 0 UDP\r\na=mid:2/);
});

// The frames as an IVF file, decoded by ffmpeg into RGB pictures.
function decodedPictures(frames, { width, height }) {
  const head = Buffer.alloc(32);
  head.write('DKIF', 0, 'latin1');
  head.writeUInt16LE(32, 6);
  head.write('VP80', 8, 'latin1');
  head.writeUInt16LE(width, 12);
  head.writeUInt16LE(height, 14);
  head.writeUInt32LE(PICTURE.fps, 16);
  head.writeUInt32LE(1, 20);
  head.writeUInt32LE(frames.length, 24);
  const parts = [head];
  frames.forEach((frame, index) => {
    const frameHead = Buffer.alloc(12);
    frameHead.writeUInt32LE(frame.data.length, 0);
    frameHead.writeUInt32LE(index, 4);
    parts.push(frameHead, frame.data);
  });
  const rgb = execFileSync(
    'ffmpeg',
    ['-hide_banner', '-loglevel', 'error', '-f', 'ivf', '-i', 'pipe:0', '-f', 'rawvideo', '-pix_fmt', 'rgb24', 'pipe:1'],
    { input: Buffer.concat(parts), maxBuffer: 256 * 1024 * 1024 },
  );
  const size = width * height * 3;
  return Array.from({ length: rgb.length / size }, (_, index) => rgb.subarray(index * size, (index + 1) * size));
}

// The call tests see a picture in a tile by the many colours in its middle, in whichever frame is
// on the screen then: each frame has its grain there, not only the key frames.
test('every frame of the test picture has detail in its middle', async (t) => {
  const frames = await pictureFrames();
  if (frames.length === 0) {
    t.skip('no ffmpeg: the double sends no picture');
    return;
  }
  const { width, height } = PICTURE;
  const pictures = decodedPictures(frames, PICTURE);
  assert.equal(pictures.length, frames.length);
  const colours = pictures.map((rgb) => {
    const seen = new Set();
    for (let y = height / 2 - 20; y <= height / 2 + 20; y += 2) {
      for (let x = width / 2 - 30; x <= width / 2 + 30; x += 2) {
        const at = (y * width + x) * 3;
        seen.add((rgb[at] << 16) | (rgb[at + 1] << 8) | rgb[at + 2]);
      }
    }
    return seen.size;
  });
  assert.ok(Math.min(...colours) > 100, `colours in the middle of each frame: ${colours.join(' ')}`);
});

// As scripts/run starts them: the demo app double tells who is in the call double's room and
// pushes each change.
test('a demo double with a call server reports and pushes the call room as its voice list', async () => {
  const demo = await startDouble(['--demo', '--call-server', `http://127.0.0.1:${port}`, '--exit-on-stdin-close']);
  const socket = connectSocket(demo.base, {
    auth: { token: TOKENS.alice },
    transports: ['websocket'],
    reconnection: false,
    forceNew: true,
  });
  const room = 'chat-bubble-demo';
  const listFor = () =>
    new Promise((resolve) => {
      const take = (payload) => {
        if (payload.chatId === room) {
          socket.off('voice:participants:update', take);
          resolve(payload.participants);
        }
      };
      socket.on('voice:participants:update', take);
    });
  try {
    await new Promise((resolve) => socket.once('connect', resolve));
    let answer = listFor();
    socket.emit('voice:participants:refresh', { chatId: room });
    assert.deepEqual(await answer, []);

    answer = listFor();
    await fetch(`http://127.0.0.1:${port}/__call/bot`, {
      method: 'POST',
      body: JSON.stringify({ room, identity: 'ede-id', name: 'Ede' }),
    });
    assert.deepEqual(await answer, [{ identity: 'ede-id', name: 'Ede' }]);

    answer = listFor();
    await fetch(`http://127.0.0.1:${port}/__call/bot/leave`, {
      method: 'POST',
      body: JSON.stringify({ room, identity: 'ede-id' }),
    });
    assert.deepEqual(await answer, []);
  } finally {
    socket.close();
    demo.child.kill('SIGTERM');
    await demo.exited;
  }
});
