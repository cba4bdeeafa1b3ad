'use strict';

// Attendance and planned departures of the signed-in member. The records live
// next to the seed and start anew with every reset: Alice attends events 101
// and 103 and has no departure waiting.

const { TEST_USER_ID } = require('../seed');
const { chatOf } = require('../chat_data');

const ACTIONS = new Set(['confirm', 'cancel', 'snooze']);
const SNOOZE_MINUTES = new Set([30, 60, 120]);

function travelOf(state) {
  state.data.eventTravel ??= {
    attending: { [TEST_USER_ID]: ['101', '103'] },
    pending: {},
    answers: [],
  };
  return state.data.eventTravel;
}

const routes = [
  {
    method: 'GET',
    path: '/api/event-rsvp-list',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const eventIds = travelOf(ctx.state).attending[req.userId] ?? [];
      return { status: 200, body: { eventIds } };
    },
  },
  {
    method: 'GET',
    path: '/api/event-rsvp/pending-departure',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const items = travelOf(ctx.state).pending[req.userId] ?? [];
      return { status: 200, body: { items } };
    },
  },
  {
    // One event's attendance: how many attend, whether the caller does (by token, else by
    // "user_id") and the event's chat. "flyerUrl" is accepted and ignored.
    method: 'GET',
    path: '/api/event-rsvp/:eventId',
    auth: 'optional',
    body: null,
    query: { optional: ['user_id', 'flyerUrl'] },
    handle(req, ctx) {
      const { eventId } = req.params;
      const attending = Object.entries(travelOf(ctx.state).attending);
      const count = attending.filter(([, ids]) => ids.includes(eventId)).length;
      const userId = req.userId ?? req.query.user_id;
      const rsvped = attending.some(([id, ids]) => id === userId && ids.includes(eventId));
      const chat = chatOf(ctx.state).chats.find((entry) => entry.event_id === eventId);
      return { status: 200, body: { rsvped, chatId: chat?.id ?? null, count } };
    },
  },
  {
    method: 'POST',
    path: '/api/event-rsvp/:eventId/departure-action',
    auth: 'bearer',
    body: { required: ['action'], optional: ['minutes'] },
    handle(req, ctx) {
      const { action, minutes } = req.body;
      if (!ACTIONS.has(action)) {
        return ctx.reject(400, '"action" must be confirm, cancel or snooze');
      }
      if (action === 'snooze' ? !SNOOZE_MINUTES.has(minutes) : minutes !== undefined) {
        return ctx.reject(400, '"minutes" (30, 60 or 120) goes with "snooze" only');
      }
      const travel = travelOf(ctx.state);
      const pending = travel.pending[req.userId] ?? [];
      travel.pending[req.userId] = pending.filter((item) => item.eventId !== req.params.eventId);
      travel.answers.push({ userId: req.userId, eventId: req.params.eventId, action, minutes });
      return { status: 200, body: { ok: true } };
    },
  },
];

module.exports = { routes };
