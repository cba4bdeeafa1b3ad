'use strict';

// The web app's page, as the program's embedded web views open it: plain HTML with a title.

const PAGE = Buffer.from(
  '<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,">' +
    '<title>Lumtra Web</title></head><body><h1>Lumtra Web</h1></body></html>',
);

const routes = [
  {
    method: 'GET',
    path: '/web',
    auth: 'none',
    body: null,
    handle() {
      return { status: 200, body: PAGE, headers: { 'content-type': 'text/html; charset=utf-8' } };
    },
  },
];

module.exports = { routes };
