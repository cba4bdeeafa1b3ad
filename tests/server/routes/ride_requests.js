'use strict';

// The open ride and bed requests addressed to the caller, as the home feed lists them. A
// request answered through the card route (event_cards.js) is no longer open.

const { chatOf, ok } = require('../chat_data');

const routes = [
  {
    method: 'GET',
    path: '/api/event-rsvp/ride-requests/pending',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const answered = new Set(
        (ctx.state.data.cardAnswers ?? []).filter((entry) => entry.kind === 'ride').map((entry) => entry.requestId),
      );
      return ok(
        chatOf(ctx.state).rideRequests.filter(
          (request) => request.target_user_id === req.userId && request.status === 'pending' && !answered.has(request.id),
        ),
      );
    },
  },
];

module.exports = { routes };
