'use strict';

// The web app's page, as the program's embedded web views open it: plain HTML with a title. Under
// "/web/" the app's pages are fragments ("/web/#/locations"); the page names the one it shows.
// In the demo, "#/locations" also lists the seed's venues as the web app's venues page does.

const HEAD =
  '<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,">' +
  '<title>Lumtra Web</title><style>' +
  'body{background:#121212;color:#fff;font-family:sans-serif;margin:24px}' +
  '#locations{display:none;gap:12px;grid-template-columns:repeat(auto-fill,minmax(260px,1fr))}' +
  '.venue{background:#1e1e1e;border:1px solid #333;border-radius:12px;overflow:hidden}' +
  '.venue img{width:100%;height:130px;object-fit:cover;background:#2a2a2a;display:block}' +
  '.venue h2{font-size:17px;margin:10px 12px 4px}.venue p{color:#aaa;font-size:13px;margin:0 12px 10px}' +
  '.count{color:#dc0000;font-weight:bold}</style></head>' +
  '<body><h1>Lumtra Web</h1><p id="page"></p>';

const SCRIPT =
  '<script>const show = () => { const page = location.hash.slice(1);' +
  ' document.getElementById("page").textContent = page;' +
  ' const list = document.getElementById("locations");' +
  ' if (list) list.style.display = page === "/locations" ? "grid" : "none"; };' +
  'window.addEventListener("hashchange", show); show();</script></body></html>';

function escapeHtml(text) {
  return String(text)
    .replace(/&amp;/g, '&')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

function venueCard(venue) {
  const address = [venue.street, [venue.zip, venue.city].filter(Boolean).join(' ')].filter(Boolean).join(', ');
  // The demo draws a picture for any name, also for venues without one.
  const image = venue.image_url ?? `/images/venue-${venue.slug ?? venue.id}.png`;
  const picture = `<img alt="" src="${escapeHtml(image.startsWith('http') ? image : `/site${image}`)}">`;
  const events = venue.event_count ? `<p><span class="count">${venue.event_count}</span> Events</p>` : '';
  return `<div class="venue">${picture}<h2>${escapeHtml(venue.name)}</h2><p>${escapeHtml(address)}</p>${events}</div>`;
}

function pageOf(ctx) {
  const venues = ctx.demo ? ctx.state.data.locations ?? [] : [];
  const list = venues.length > 0 ? `<div id="locations">${venues.map(venueCard).join('')}</div>` : '';
  return Buffer.from(HEAD + list + SCRIPT);
}

const page = {
  method: 'GET',
  auth: 'none',
  body: null,
  handle(req, ctx) {
    return { status: 200, body: pageOf(ctx), headers: { 'content-type': 'text/html; charset=utf-8' } };
  },
};

const routes = [
  { ...page, path: '/web' },
  { ...page, path: '/web/' },
];

module.exports = { routes };
