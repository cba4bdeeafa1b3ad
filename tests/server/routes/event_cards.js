'use strict';

// The answers members give on the ride and ticket cards of a chat. The double
// checks the values each card may send and keeps the answers for the tests.

const RIDE_ACTIONS = new Set(['accept', 'decline']);
const TICKET_ACTIONS = new Set(['seller_accept', 'seller_decline', 'buyer_accept', 'buyer_decline']);
const RATINGS = new Set(['up', 'down']);

function answersOf(state) {
  state.data.cardAnswers ??= [];
  return state.data.cardAnswers;
}

function answer(kind, key, allowed) {
  return (req, ctx) => {
    const value = req.body[key];
    if (!allowed.has(value)) {
      return ctx.reject(400, `"${key}" must be one of ${[...allowed].join(', ')}`);
    }
    answersOf(ctx.state).push({ kind, userId: req.userId, requestId: req.params.requestId, [key]: value });
    return { status: 200, body: { ok: true } };
  };
}

const routes = [
  {
    method: 'POST',
    path: '/api/event-rsvp/ride-requests/:requestId/action',
    auth: 'bearer',
    body: { required: ['action'] },
    handle: answer('ride', 'action', RIDE_ACTIONS),
  },
  {
    method: 'POST',
    path: '/api/event-ticket-offers/requests/:requestId/action',
    auth: 'bearer',
    body: { required: ['action'] },
    handle: answer('ticket', 'action', TICKET_ACTIONS),
  },
  {
    method: 'POST',
    path: '/api/event-ticket-offers/requests/:requestId/review',
    auth: 'bearer',
    body: { required: ['rating'] },
    handle: answer('review', 'rating', RATINGS),
  },
];

module.exports = { routes };
