#!/usr/bin/env node
'use strict';

// App-server test double: REST under /api, Socket.IO at the root, steered
// through /__test/. Once it listens it prints one line "PORT=<n>" on stdout;
// everything else goes to stderr.

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { Server } = require('socket.io');
const { Router } = require('./router');
const { handleControl } = require('./control');
const { send } = require('./http_util');
const { State } = require('./state');
const { attachCallProxy } = require('./call_proxy');
const { followCallRooms } = require('./call_voice_lists');
const { testSeed, demoSeed } = require('./seed');

const DEMO_PORT = 8787;
const USAGE = 'usage: node server.js [--port N] [--demo] [--call-server URL] [--exit-on-stdin-close]';

function log(line) {
  process.stderr.write(`[double] ${line}\n`);
}

function parseArgs(argv) {
  const options = { port: null, demo: false, exitOnStdinClose: false, callServer: null };
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    if (arg === '--port') {
      const port = Number(argv[i + 1]);
      if (argv[i + 1] === undefined || !Number.isInteger(port) || port < 0 || port > 65535) {
        throw new Error(`--port needs a number from 0 to 65535\n${USAGE}`);
      }
      options.port = port;
      i += 1;
    } else if (arg === '--demo') {
      options.demo = true;
    } else if (arg === '--call-server') {
      if (argv[i + 1] === undefined || !URL.canParse(argv[i + 1])) {
        throw new Error(`--call-server needs the call-server double's address\n${USAGE}`);
      }
      options.callServer = argv[i + 1];
      i += 1;
    } else if (arg === '--exit-on-stdin-close') {
      options.exitOnStdinClose = true;
    } else {
      throw new Error(`unknown argument "${arg}"\n${USAGE}`);
    }
  }
  options.port ??= options.demo ? DEMO_PORT : 0;
  return options;
}

// A socket needs a known token in its connection payload; it then joins the
// room of its user so events can be pushed to one member.
function attachSockets(io, ctx, areas) {
  const { state } = ctx;
  io.use((socket, next) => {
    const token = socket.handshake.auth?.token;
    const userId = typeof token === 'string' ? state.userIdForToken(token) : null;
    if (!userId) {
      const reason = typeof token === 'string' ? 'unknown token' : 'no "token"';
      state.recordContractFailure('SOCKET', '/socket.io/', 401, `${reason} in the socket connection payload`);
      next(new Error('unauthorized'));
      return;
    }
    socket.data.userId = userId;
    next();
  });
  io.on('connection', (socket) => {
    socket.join(`user:${socket.data.userId}`);
    log(`socket ${socket.id} connected: user ${socket.data.userId}, payload keys ${Object.keys(socket.handshake.auth).join(', ')}`);
    socket.on('disconnect', (reason) => log(`socket ${socket.id} disconnected: ${reason}`));
  });
  for (const area of areas) {
    if (area.socket) {
      area.socket(io, ctx);
    }
  }
}

// Only a pipe or socket on stdin means a parent holds the other end; /dev/null
// or a terminal would end the double at once or never.
function exitWhenStdinCloses(stop) {
  let stat;
  try {
    stat = fs.fstatSync(0);
  } catch {
    stat = null;
  }
  if (!stat || !(stat.isFIFO() || stat.isSocket())) {
    log('stdin is not a pipe; --exit-on-stdin-close has nothing to watch');
    return;
  }
  process.stdin.on('end', () => stop('stdin closed'));
  process.stdin.on('close', () => stop('stdin closed'));
  process.stdin.on('error', () => stop('stdin failed'));
  process.stdin.resume();
}

function main() {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (error) {
    process.stderr.write(`${error.message}\n`);
    process.exit(2);
  }

  // The demo chat's media point at the port the demo listens on.
  const demoBaseUrl = `http://127.0.0.1:${options.port}`;
  const state = new State(options.demo ? () => demoSeed(new Date(), demoBaseUrl) : testSeed);
  const router = new Router(path.join(__dirname, 'routes'));
  const ctx = { state, io: null, localHost: null, areas: router.areas, demo: options.demo, callRooms: null };

  let forwardCall = () => false;
  const server = http.createServer((req, res) => {
    if (forwardCall(req, res)) {
      return;
    }
    const handled = req.url.startsWith('/__test/') ? handleControl(req, res, ctx) : router.handle(req, res, ctx);
    handled.catch((error) => {
      log(`request ${req.method} ${req.url} failed: ${error.stack}`);
      if (!res.headersSent) {
        send(res, { status: 500, body: { error: 'internal error of the test double' } });
      }
    });
  });
  // Idle connections stay open as long as behind a usual reverse proxy (75 s): the app polls every
  // 8 to 15 s and would otherwise open a new connection for nearly every answer.
  server.keepAliveTimeout = 75000;
  if (options.callServer) {
    forwardCall = attachCallProxy(server, options.callServer);
  }
  // Upgrades of the call paths are not socket.io's to close.
  ctx.io = new Server(server, { serveClient: false, destroyUpgrade: !options.callServer });
  ctx.callRooms = options.demo && options.callServer ? followCallRooms(ctx.io, options.callServer) : null;
  attachSockets(ctx.io, ctx, router.areas);

  const stop = (why) => {
    log(`stopping: ${why}`);
    ctx.io.close();
    process.exit(0);
  };
  process.on('SIGTERM', () => stop('SIGTERM'));
  process.on('SIGINT', () => stop('SIGINT'));
  process.stdout.on('error', () => {});

  server.on('error', (error) => {
    log(`cannot listen on port ${options.port}: ${error.message}`);
    process.exit(1);
  });
  server.listen(options.port, '127.0.0.1', () => {
    const { port } = server.address();
    ctx.localHost = `127.0.0.1:${port}`;
    process.stdout.write(`PORT=${port}\n`);
    log(`listening on http://127.0.0.1:${port} with the ${options.demo ? 'demo' : 'test'} seed`);
    if (options.exitOnStdinClose) {
      exitWhenStdinCloses(stop);
    }
  });
}

main();
