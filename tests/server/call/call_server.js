'use strict';

// Call-server double: speaks the call client's signalling (protobuf over a WebSocket at
// /rtc/v1) to rooms on loopback, forwards media between participants, and lets tests script a
// participant and read what arrived through /__call/ control routes.
//
//   node call_server.js --port 0 [--demo] [--exit-on-stdin-close]
// prints one line "PORT=<n>" on stdout; diagnostics go to stderr. In demo mode Kalle, a scripted
// participant with a tone and a test picture, joins every call with the first member.

const fs = require('node:fs');
const http = require('node:http');
const zlib = require('node:zlib');
const { WebSocketServer } = require('ws');
const { WrappedJoinRequest, WrappedJoinRequest_Compression, JoinRequest } = require('@livekit/protocol');
const { verifyRoomToken } = require('../call_token');
const { CallRoom } = require('./call_room');
const { KALLE } = require('../seed_chat');

const args = process.argv.slice(2);
const portArg = args.indexOf('--port');
const port = portArg >= 0 ? Number(args[portArg + 1]) : 7880;
const demoCaller = args.includes('--demo') ? { identity: KALLE, name: 'Kalle' } : null;

const rooms = new Map();
let events = [];
// Signalling connections still to refuse as with a bad token.
let refusals = 0;
let refusedLately = false;

function log(event, details) {
  events.push({ event, ...details });
  process.stderr.write(`[call] ${event} ${JSON.stringify(details)}\n`);
}

function roomNamed(name) {
  if (!rooms.has(name)) {
    rooms.set(name, new CallRoom(name, log, demoCaller));
  }
  return rooms.get(name);
}

function decodeJoinRequest(text) {
  if (!text) {
    return null;
  }
  const wrapped = WrappedJoinRequest.fromBinary(Buffer.from(text, 'base64url'));
  const bytes =
    wrapped.compression === WrappedJoinRequest_Compression.GZIP
      ? zlib.gunzipSync(wrapped.joinRequest)
      : wrapped.joinRequest;
  return JoinRequest.fromBinary(new Uint8Array(bytes));
}

function reply(res, status, body) {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  // The client asks from its own page's origin.
  res.writeHead(status, {
    'content-type': typeof body === 'string' ? 'text/plain' : 'application/json',
    'access-control-allow-origin': '*',
  });
  res.end(text);
}

function readJson(req) {
  return new Promise((resolve) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      try {
        resolve(JSON.parse(Buffer.concat(chunks).toString('utf8') || '{}'));
      } catch {
        resolve({});
      }
    });
  });
}

// Control routes: each body names the room and, where it acts on one, the participant.
const control = {
  'POST /__call/reset': () => {
    for (const room of rooms.values()) {
      room.end();
    }
    rooms.clear();
    events = [];
    refusals = 0;
    return {};
  },
  'GET /__call/state': () => ({
    rooms: Object.fromEntries([...rooms].map(([name, room]) => [name, room.summary()])),
    events,
  }),
  'POST /__call/bot': async (body) => {
    const size = body.picture && { width: Number(body.picture.width), height: Number(body.picture.height) };
    const bot = await roomNamed(body.room).addBot({
      identity: body.identity, name: body.name ?? '', video: !!body.video, picture: size ?? undefined,
    });
    return { sid: bot.sid };
  },
  'POST /__call/bot/mute': (body) => {
    const room = roomNamed(body.room);
    const bot = room.find(body.identity);
    for (const track of bot?.tracks.filter((entry) => entry.kind === 'audio') ?? []) {
      room.mute(bot, track.info.sid, !!body.muted);
    }
    return { found: !!bot };
  },
  // Asks a client to mute or unmute its tracks of one kind ("audio", "video").
  'POST /__call/track/mute': (body) => {
    const room = roomNamed(body.room);
    const participant = room.find(body.identity);
    return { tracks: participant ? room.requestMute(participant, body.kind, !!body.muted) : 0 };
  },
  'POST /__call/bot/speaking': (body) => {
    const room = roomNamed(body.room);
    const bot = room.find(body.identity);
    if (bot) {
      room.setSpeaking(bot, !!body.speaking);
    }
    return { found: !!bot };
  },
  'POST /__call/bot/leave': (body) => {
    const room = roomNamed(body.room);
    const bot = room.find(body.identity);
    if (bot) {
      room.remove(bot, 'scripted leave');
    }
    return { found: !!bot };
  },
  'POST /__call/refuse-next': () => {
    refusals += 1;
    return {};
  },
  'POST /__call/end': (body) => {
    roomNamed(body.room).end();
    rooms.delete(body.room);
    return {};
  },
};

const server = http.createServer(async (req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  // The client asks here why its WebSocket was refused.
  if (url.pathname === '/rtc/v1/validate' || url.pathname === '/rtc/validate') {
    // A refused join is asked about right after; it stays refused.
    const grant = verifyRoomToken(url.searchParams.get('access_token'));
    const allowed = grant && !refusedLately;
    refusedLately = false;
    reply(res, allowed ? 200 : 401, allowed ? 'success' : 'invalid token');
    return;
  }
  const route = control[`${req.method} ${url.pathname}`];
  if (!route) {
    reply(res, 404, 'not found');
    return;
  }
  const body = req.method === 'POST' ? await readJson(req) : {};
  reply(res, 200, await route(body));
});

const sockets = new WebSocketServer({ noServer: true });
server.on('upgrade', (req, socket, head) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  const grant = url.pathname === '/rtc/v1' ? verifyRoomToken(url.searchParams.get('access_token')) : null;
  if (!grant || refusals > 0) {
    refusedLately = refusals > 0;
    refusals = Math.max(0, refusals - 1);
    log('refused', { path: url.pathname });
    socket.end('HTTP/1.1 401 Unauthorized\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    return;
  }
  let joinRequest;
  try {
    joinRequest = decodeJoinRequest(url.searchParams.get('join_request'));
  } catch (error) {
    log('bad-join-request', { error: String(error.message) });
    socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    return;
  }
  sockets.handleUpgrade(req, socket, head, (ws) => roomNamed(grant.room).join(ws, grant, joinRequest));
});

server.listen(port, '127.0.0.1', () => {
  process.stdout.write(`PORT=${server.address().port}\n`);
});

function stop() {
  for (const room of rooms.values()) {
    room.end();
  }
  process.exit(0);
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
// Only a pipe or socket on stdin tells that the parent went.
const stdinIsPipe = () => {
  try {
    const stat = fs.fstatSync(0);
    return stat.isFIFO() || stat.isSocket();
  } catch {
    return false;
  }
};
if (args.includes('--exit-on-stdin-close') && stdinIsPipe()) {
  process.stdin.on('end', stop);
  process.stdin.on('close', stop);
  process.stdin.resume();
}
