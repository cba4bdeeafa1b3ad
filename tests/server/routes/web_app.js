'use strict';

// The web app's page, as the program's embedded web views open it: plain HTML with a title. Under
// "/web/" the app's pages are fragments ("/web/#/locations"); the page names the one it shows.

const PAGE = Buffer.from(
  '<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,">' +
    '<title>Lumtra Web</title></head><body style="background:#121212;color:#fff;font-family:sans-serif">' +
    '<h1>Lumtra Web</h1><p id="page"></p><script>' +
    'const show = () => { document.getElementById("page").textContent = location.hash.slice(1); };' +
    'window.addEventListener("hashchange", show); show();</script></body></html>',
);

const page = {
  method: 'GET',
  auth: 'none',
  body: null,
  handle() {
    return { status: 200, body: PAGE, headers: { 'content-type': 'text/html; charset=utf-8' } };
  },
};

const routes = [
  { ...page, path: '/web' },
  { ...page, path: '/web/' },
];

module.exports = { routes };
