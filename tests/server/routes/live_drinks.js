'use strict';

// The live drink data of the home feed: current check-ins, venues with an event today,
// drinking gatherings, and the lookup of a member's chat user id and name from a drink client id.

const { chatOf, notFound, ok } = require('../chat_data');

// The server's gathering record, with the fields the client ignores.
function gatheringRecord(gathering) {
  return {
    id: gathering.id,
    status: gathering.status,
    creatorClientId: gathering.creatorClientId,
    creatorName: gathering.creatorName,
    displayName: gathering.title,
    lat: gathering.lat,
    lng: gathering.lng,
    placeType: gathering.placeType,
    inventory: gathering.inventory,
    participantCount: gathering.participants.length,
    participants: gathering.participants,
    durationKey: '2h',
    qrData: `gathering:${gathering.id}`,
    createdAt: gathering.startedAt,
    startedAt: gathering.startedAt,
    expiresAt: null,
  };
}

const routes = [
  {
    method: 'GET',
    path: '/api/beer-checkins',
    auth: 'none',
    body: null,
    handle(req, ctx) {
      return ok(chatOf(ctx.state).checkins);
    },
  },
  {
    method: 'GET',
    path: '/api/beer-map-locations',
    auth: 'none',
    body: null,
    handle(req, ctx) {
      return ok(chatOf(ctx.state).mapLocations);
    },
  },
  {
    method: 'GET',
    path: '/api/gatherings',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      return ok(chatOf(ctx.state).gatherings.map(gatheringRecord));
    },
  },
  {
    // A drink client's account and its name; 404 for a client without one.
    method: 'GET',
    path: '/api/beer-clients/:clientId',
    auth: 'none',
    body: null,
    handle(req, ctx) {
      const userId = chatOf(ctx.state).beerClients[req.params.clientId];
      if (!userId) {
        return notFound('Trinker');
      }
      const displayName = ctx.state.userById(userId)?.display_name ?? null;
      return ok({ client_id: req.params.clientId, user_id: userId, display_name: displayName });
    },
  },
];

module.exports = { routes };
