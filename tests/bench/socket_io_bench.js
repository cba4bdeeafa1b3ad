#!/usr/bin/env node
'use strict';

// Runs the reference Node client (socket.io-client) and our C++ client against the same test
// double, one after the other, and prints their burst rates and round-trip medians.
// Usage: node tests/bench/socket_io_bench.js <path to bench_socket_io> [events] [round trips]

const { spawn } = require('node:child_process');
const path = require('node:path');
const serverDir = path.join(__dirname, '..', 'server');
const { io } = require(path.join(serverDir, 'node_modules', 'socket.io-client'));
const { startDouble, call } = require(path.join(serverDir, 'double_process'));
const { TOKENS } = require(path.join(serverDir, 'seed'));

const EVENT = 'bench:echo';

function payload(index) {
  return { i: index, chatId: '3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f', body: 'Moin! Heute Abend Konzert im Keller, wer kommt mit? 🤘' };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The same two phases as bench_socket_io.cpp.
function runReference(base, burst, roundTrips) {
  return new Promise((resolve, reject) => {
    const socket = io(base, { transports: ['websocket'], auth: { token: TOKENS.alice }, forceNew: true });
    let received = 0;
    let started = 0n;
    let sentAt = 0n;
    let rate = 0;
    const rtts = [];
    socket.on('connect_error', reject);
    socket.on('connect', () => {
      started = process.hrtime.bigint();
      for (let i = 0; i < burst; i += 1) {
        socket.emit(EVENT, payload(i));
      }
    });
    socket.on(EVENT, () => {
      received += 1;
      const now = process.hrtime.bigint();
      if (received < burst) {
        return;
      }
      if (received === burst) {
        rate = (burst * 1e9) / Number(now - started);
      } else {
        rtts.push(Number(now - sentAt) / 1000);
        if (rtts.length === roundTrips) {
          socket.close();
          resolve({ rate, medianRttUs: median(rtts) });
          return;
        }
      }
      sentAt = process.hrtime.bigint();
      socket.emit(EVENT, payload(received));
    });
  });
}

function runOurs(executable, base, burst, roundTrips) {
  return new Promise((resolve, reject) => {
    const child = spawn(executable, [base, TOKENS.alice, String(burst), String(roundTrips)], {
      stdio: ['ignore', 'pipe', 'inherit'],
      env: { ...process.env, QT_LOGGING_RULES: '*.debug=false' },
    });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.on('exit', (code) => (code === 0 ? resolve(JSON.parse(output)) : reject(new Error(`bench_socket_io exited with ${code}`))));
  });
}

async function main() {
  const [executable, burstText = '10000', roundTripsText = '1000'] = process.argv.slice(2);
  if (!executable) {
    process.stderr.write('usage: node tests/bench/socket_io_bench.js <path to bench_socket_io> [events] [round trips]\n');
    process.exit(2);
  }
  const burst = Number(burstText);
  const roundTrips = Number(roundTripsText);
  const double = await startDouble(['--exit-on-stdin-close']);
  try {
    await call(double.base, 'POST', '/__test/socket/echo', { body: { event: EVENT } });
    const reference = await runReference(double.base, burst, roundTrips);
    await call(double.base, 'POST', '/__test/reset', { body: {} });
    await call(double.base, 'POST', '/__test/socket/echo', { body: { event: EVENT } });
    const ours = await runOurs(path.resolve(executable), double.base, burst, roundTrips);
    const row = (name, result) =>
      `${name.padEnd(22)} ${result.rate.toFixed(0).padStart(10)} events/s ${result.medianRttUs.toFixed(0).padStart(8)} µs`;
    process.stdout.write(`${burst} echoed events, then ${roundTrips} single round trips\n`);
    process.stdout.write(`${row('socket.io-client (Node)', reference)}\n${row('SocketIoClient (C++)', ours)}\n`);
    process.stdout.write(`rate ratio ours/reference: ${(ours.rate / reference.rate).toFixed(2)}\n`);
  } finally {
    double.child.kill('SIGTERM');
    await double.exited;
  }
}

main().catch((error) => {
  process.stderr.write(`${error.stack}\n`);
  process.exit(1);
});
