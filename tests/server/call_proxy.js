'use strict';

// The program reaches every server at the double's origin in a test run, the call server too:
// with --call-server the double passes the call paths (/rtc...) on to the call-server double,
// WebSocket upgrades included, byte for byte.

const http = require('node:http');
const net = require('node:net');

const isCallPath = (url) => url === '/rtc' || url.startsWith('/rtc/') || url.startsWith('/rtc?');

function forwardRequest(target, req, res) {
  const outgoing = http.request(
    { host: target.hostname, port: target.port, method: req.method, path: req.url, headers: req.headers },
    (answer) => {
      res.writeHead(answer.statusCode, answer.headers);
      answer.pipe(res);
    },
  );
  outgoing.on('error', () => {
    if (!res.headersSent) {
      res.writeHead(502);
    }
    res.end();
  });
  req.pipe(outgoing);
}

function forwardUpgrade(target, req, socket, head) {
  const upstream = net.connect(Number(target.port), target.hostname, () => {
    const headers = Object.entries(req.headers).map(([name, value]) => `${name}: ${value}\r\n`);
    upstream.write(`${req.method} ${req.url} HTTP/1.1\r\n${headers.join('')}\r\n`);
    upstream.write(head);
    upstream.pipe(socket);
    socket.pipe(upstream);
  });
  upstream.on('error', () => socket.destroy());
  socket.on('error', () => upstream.destroy());
  upstream.on('close', () => socket.destroy());
  socket.on('close', () => upstream.destroy());
}

// Answers the call paths of `server` from `callServerUrl`; false for every other request.
function attachCallProxy(server, callServerUrl) {
  const target = new URL(callServerUrl);
  server.on('upgrade', (req, socket, head) => {
    if (isCallPath(req.url)) {
      forwardUpgrade(target, req, socket, head);
    }
  });
  return (req, res) => {
    if (!isCallPath(req.url)) {
      return false;
    }
    forwardRequest(target, req, res);
    return true;
  };
}

module.exports = { attachCallProxy };
