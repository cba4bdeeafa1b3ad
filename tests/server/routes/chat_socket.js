'use strict';

// The chat's socket side: the events the app emits, each held to its payload contract and
// recorded, plus control routes to push events, drop or refuse sockets, tune the heartbeat and
// put a TCP relay between the app and the double that can go down or freeze.

const net = require('node:net');
const { isPlainObject } = require('../http_util');
const { BadControlRequest, expectKeys, expectText, expectWhole } = require('../control');
const { answerReaction, answerSend, demoVoiceParticipants, typeAWhileIn } = require('../demo_chat_live');

const DEFAULT_SETTINGS = Object.freeze({ pingInterval: 25000, pingTimeout: 20000, maxHttpBufferSize: 1e6 });

// Incoming events: required and optional payload keys; `null` for an event without payload.
const EVENT_CONTRACTS = {
  'message:send': {
    required: ['chatId', 'body', 'localId'],
    optional: ['replyToId', 'type', 'mediaUrl', 'fileName', 'fileSize', 'mediaWidth', 'mediaHeight', 'mediaPreviewBase64'],
    numbers: ['fileSize', 'mediaWidth', 'mediaHeight'],
  },
  'message:read': { required: ['chatId'] },
  'typing:start': { required: ['chatId'] },
  'typing:stop': { required: ['chatId'] },
  'reaction:toggle': { required: ['messageId', 'emoji'] },
  'voice:participants:refresh': { required: ['chatId'] },
  'ping:online': null,
};

const area = {
  events: [],
  connections: [],
  echo: new Set(),
  relay: null,
  // Chat id -> the participants of its voice call, as "voice:participants:refresh" reports them.
  voice: new Map(),
};

function contractProblem(event, args) {
  if (!(event in EVENT_CONTRACTS)) {
    return `unknown socket event "${event}"`;
  }
  const contract = EVENT_CONTRACTS[event];
  if (contract === null) {
    return args.length === 0 ? null : `"${event}" takes no payload`;
  }
  if (args.length !== 1 || !isPlainObject(args[0])) {
    return `"${event}" takes one object payload`;
  }
  const payload = args[0];
  const allowed = new Set([...contract.required, ...(contract.optional ?? [])]);
  const unknown = Object.keys(payload).filter((key) => !allowed.has(key));
  if (unknown.length > 0) {
    return `unknown "${event}" key(s): ${unknown.join(', ')}`;
  }
  const missing = contract.required.filter((key) => !(key in payload));
  if (missing.length > 0) {
    return `missing "${event}" key(s): ${missing.join(', ')}`;
  }
  const numbers = new Set(contract.numbers ?? []);
  const wrong = Object.keys(payload).filter((key) =>
    numbers.has(key) ? typeof payload[key] !== 'number' : typeof payload[key] !== 'string',
  );
  return wrong.length > 0 ? `"${event}" key(s) of the wrong type: ${wrong.join(', ')}` : null;
}

function socket(io, ctx) {
  io.on('connection', (client) => {
    const record = {
      id: client.id,
      userId: client.data.userId,
      auth: client.handshake.auth,
      query: client.handshake.query,
      url: client.handshake.url,
      disconnectReason: null,
    };
    area.connections.push(record);
    client.on('disconnect', (reason) => {
      record.disconnectReason = reason;
    });
    client.onAny((event, ...received) => {
      // A trailing function is an ack the client asked for; the app asks for none.
      const args = received.filter((arg) => typeof arg !== 'function');
      area.events.push({ socketId: client.id, userId: client.data.userId, event, args });
      if (area.echo.has(event)) {
        client.emit(event, ...args);
        return;
      }
      const problem = contractProblem(event, args);
      if (problem) {
        ctx.state.recordContractFailure('SOCKET', event, 400, problem);
        return;
      }
      if (ctx.demo && event === 'message:send') {
        answerSend(io, ctx.state, client.data.userId, args[0]);
      }
      if (ctx.demo && event === 'reaction:toggle') {
        answerReaction(io, ctx.state, client.data.userId, args[0]);
      }
      if (ctx.demo && event === 'message:read') {
        typeAWhileIn(client, args[0].chatId);
      }
      if (event === 'voice:participants:refresh') {
        const { chatId } = args[0];
        answerVoiceRefresh(client, ctx, chatId);
      }
    });
  });
}

// A list set by a test wins; a demo with a call server beside it tells who is in that server's
// room, a demo without one has its sitting pair in the demo chat.
async function answerVoiceRefresh(client, ctx, chatId) {
  let participants = area.voice.get(chatId);
  if (!participants && ctx.callRooms) {
    participants = await ctx.callRooms.participants(chatId);
  }
  participants ??= (ctx.demo ? demoVoiceParticipants(chatId) : null) ?? [];
  client.emit('voice:participants:update', { chatId, participants });
}

// A TCP relay in front of the double: the app connects to it instead of the double itself,
// so a test can take the server away (refused connections) or freeze live connections (open,
// but nothing passes either way).
class Relay {
  constructor(targetPort) {
    this.targetPort = targetPort;
    this.server = null;
    this.port = 0;
    this.pairs = new Set();
    this.accepted = 0;
  }

  open(port) {
    if (this.server) {
      return Promise.resolve(this.port);
    }
    this.server = net.createServer((client) => this.relay(client));
    return new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(port, '127.0.0.1', () => {
        this.port = this.server.address().port;
        resolve(this.port);
      });
    });
  }

  relay(client) {
    this.accepted += 1;
    const upstream = net.connect(this.targetPort, '127.0.0.1');
    const pair = { client, upstream, frozen: false };
    this.pairs.add(pair);
    const end = () => {
      // A frozen pair says nothing to either side, not even that the other is gone.
      if (pair.frozen) {
        return;
      }
      this.pairs.delete(pair);
      client.destroy();
      upstream.destroy();
    };
    client.pipe(upstream);
    upstream.pipe(client);
    for (const side of [client, upstream]) {
      side.on('error', end);
      side.on('close', end);
    }
  }

  freeze() {
    for (const pair of this.pairs) {
      pair.frozen = true;
      pair.client.unpipe(pair.upstream);
      pair.upstream.unpipe(pair.client);
      pair.client.pause();
      pair.upstream.pause();
    }
    return this.pairs.size;
  }

  close() {
    const closed = this.pairs.size;
    for (const pair of this.pairs) {
      pair.client.destroy();
      pair.upstream.destroy();
    }
    this.pairs.clear();
    if (!this.server) {
      return Promise.resolve(closed);
    }
    const server = this.server;
    this.server = null;
    return new Promise((resolve) => server.close(() => resolve(closed)));
  }
}

function targetSockets(io, body) {
  const id = expectText(body, 'socketId', { optional: true });
  const all = [...io.of('/').sockets.values()];
  return id === undefined ? all : all.filter((client) => client.id === id);
}

function localPort(ctx) {
  return Number(ctx.localHost.split(':').pop());
}

const control = {
  'GET /__test/socket/events': ({ url }) => {
    const only = url.searchParams.get('event');
    return only === null ? area.events : area.events.filter((entry) => entry.event === only);
  },
  'GET /__test/socket/connections': () => area.connections,
  // Pushes an event with any number of arguments, to one socket or all; `ack` asks the app for
  // an acknowledgement, `binary` sends the first argument as bytes.
  'POST /__test/socket/emit': ({ io, body }) => {
    expectKeys(body, ['event', 'args', 'socketId', 'ack', 'binary']);
    const event = expectText(body, 'event');
    const args = body.args ?? [];
    if (!Array.isArray(args)) {
      throw new BadControlRequest('"args" must be a list');
    }
    if (body.binary === true) {
      args[0] = Buffer.from(String(args[0] ?? ''), 'utf8');
    }
    const sockets = targetSockets(io, body);
    for (const client of sockets) {
      if (body.ack === true) {
        client.emit(event, ...args, () => {});
      } else {
        client.emit(event, ...args);
      }
    }
    return { delivered: sockets.length };
  },
  // Sends raw text as one Engine.IO message, to test how the app copes with broken packets.
  'POST /__test/socket/raw': ({ io, body }) => {
    expectKeys(body, ['text', 'socketId']);
    const text = expectText(body, 'text');
    const sockets = targetSockets(io, body);
    for (const client of sockets) {
      client.conn.write(text);
    }
    return { delivered: sockets.length };
  },
  // Without `close` the server sends DISCONNECT; with it the connection just ends (socket.io's
  // own disconnect(true) would send DISCONNECT first).
  'POST /__test/socket/disconnect': ({ io, body }) => {
    expectKeys(body, ['socketId', 'close']);
    const sockets = targetSockets(io, body);
    for (const client of sockets) {
      if (body.close === true) {
        client.conn.close();
      } else {
        client.disconnect();
      }
    }
    return { disconnected: sockets.length };
  },
  // Heartbeat and size limits for connections opened from now on.
  'POST /__test/socket/settings': ({ io, body }) => {
    expectKeys(body, Object.keys(DEFAULT_SETTINGS));
    for (const key of Object.keys(DEFAULT_SETTINGS)) {
      if (key in body) {
        io.engine.opts[key] = expectWhole(body, key, 0, 1);
      }
    }
    return { ok: true };
  },
  // Who is in a chat's voice call from now on; the app's next refresh for it is answered so.
  'POST /__test/voice/participants': ({ body }) => {
    expectKeys(body, ['chatId', 'participants']);
    const chatId = expectText(body, 'chatId');
    if (!Array.isArray(body.participants) || !body.participants.every(isPlainObject)) {
      throw new BadControlRequest('"participants" must be a list of objects');
    }
    area.voice.set(chatId, body.participants);
    return { ok: true };
  },
  'POST /__test/socket/echo': ({ body }) => {
    expectKeys(body, ['event']);
    area.echo.add(expectText(body, 'event'));
    return { ok: true };
  },
  'POST /__test/socket/relay/open': async (ctx) => {
    expectKeys(ctx.body, ['port']);
    const port = expectWhole(ctx.body, 'port', 0, 0, 65535);
    area.relay ??= new Relay(localPort(ctx));
    return { port: await area.relay.open(port) };
  },
  'POST /__test/socket/relay/close': async () => ({ closed: area.relay ? await area.relay.close() : 0 }),
  'POST /__test/socket/relay/freeze': () => ({ frozen: area.relay ? area.relay.freeze() : 0 }),
  'GET /__test/socket/relay': () => ({
    port: area.relay?.server ? area.relay.port : 0,
    accepted: area.relay?.accepted ?? 0,
    open: area.relay?.pairs.size ?? 0,
  }),
};

function reset(ctx) {
  area.events = [];
  area.connections = [];
  area.echo.clear();
  area.voice.clear();
  Object.assign(ctx.io.engine.opts, DEFAULT_SETTINGS);
  const relay = area.relay;
  area.relay = null;
  return relay ? relay.close() : Promise.resolve();
}

module.exports = { routes: [], socket, control, reset, EVENT_CONTRACTS };
