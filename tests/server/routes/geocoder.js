'use strict';

// The public geocoder with a small gazetteer. It answers like the real service (a list of at
// most one place with "lat" and "lon" as text) and holds callers to its rules: the query keys in
// the program's order and a User-Agent that names the program and a contact address.

const QUERY_KEYS = ['q', 'format', 'limit', 'countrycodes'];
const USER_AGENT = /^lumtra-app\/1\.0 \(\+\S+\)$/;

const PLACES = [
  { name: 'Leipzig Hbf', lat: '51.3455', lon: '12.3821' },
  { name: 'Leipzig', lat: '51.3397', lon: '12.3731' },
  { name: 'Berlin Hbf', lat: '52.5251', lon: '13.3694' },
  { name: 'Berlin', lat: '52.5170', lon: '13.3889' },
  { name: 'Hamburg', lat: '53.5503', lon: '10.0007' },
  { name: 'Köln', lat: '50.9384', lon: '6.9599' },
  { name: 'Bochum Hbf', lat: '51.4787', lon: '7.2232' },
  { name: 'Bochum', lat: '51.4818', lon: '7.2162' },
  { name: 'Halle (Saale)', lat: '51.4825', lon: '11.9697' },
  { name: 'Lutherstadt Wittenberg', lat: '51.8664', lon: '12.6433' },
];

const routes = [
  {
    method: 'GET',
    path: '/geocoder/search',
    auth: 'none',
    body: null,
    query: { required: QUERY_KEYS },
    handle(req, ctx) {
      if (Object.keys(req.query).join() !== QUERY_KEYS.join()) {
        return ctx.reject(400, `query keys go in the order ${QUERY_KEYS.join(', ')}`);
      }
      const { format, limit, countrycodes } = req.query;
      if (format !== 'jsonv2' || limit !== '1' || countrycodes !== 'de') {
        return ctx.reject(400, 'format=jsonv2, limit=1 and countrycodes=de');
      }
      if (!USER_AGENT.test(req.headers['user-agent'] ?? '')) {
        return ctx.reject(403, 'the User-Agent names the program and a contact address');
      }
      const wanted = req.query.q.trim().toLowerCase();
      const place = PLACES.find((entry) => entry.name.toLowerCase() === wanted) ??
        PLACES.find((entry) => entry.name.toLowerCase().startsWith(wanted));
      const found = place ? [{ lat: place.lat, lon: place.lon, display_name: place.name }] : [];
      return { status: 200, body: found };
    },
  },
];

module.exports = { routes };
