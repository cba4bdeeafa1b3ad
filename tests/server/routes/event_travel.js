'use strict';

// Attendance, travel plans and planned departures of the members, as the seed
// lays them out (seed_event_travel.js); they start anew with every reset.

const { chatOf } = require('../chat_data');

const ACTIONS = new Set(['confirm', 'cancel', 'snooze']);
const SNOOZE_MINUTES = new Set([30, 60, 120]);
const MODES = new Set(['none', 'car', 'train', 'ride_with', 'need_ride', 'need_sleep', 'need_couch', 'local']);
const PLAN_KEYS = [
  'transportMode', 'plannedDepartureAt', 'carSeatsFree', 'hostSleepSpots', 'hostPartyCouchSpots',
  'trainStationName', 'trainStationLat', 'trainStationLng',
  'pickupStationName', 'pickupStationLat', 'pickupStationLng',
];

function travelOf(state) {
  return state.data.eventTravel;
}

// A plan as the attendee list carries it: snake_case keys, start text by mode.
function storedPlan(body) {
  const plan = {
    transport_mode: body.transportMode,
    planned_departure_at: body.plannedDepartureAt,
    host_sleep_spots: body.hostSleepSpots,
    host_party_couch_spots: body.hostPartyCouchSpots,
  };
  if (body.carSeatsFree !== undefined) {
    plan.car_seats_free = body.carSeatsFree;
  }
  for (const [from, to] of [['trainStation', 'train_station'], ['pickupStation', 'pickup_station']]) {
    if (body[`${from}Name`] !== undefined) {
      plan[`${to}_name`] = body[`${from}Name`];
      plan[`${to}_lat`] = body[`${from}Lat`] ?? null;
      plan[`${to}_lng`] = body[`${from}Lng`] ?? null;
    }
  }
  return plan;
}

// Why a join's or a leave's body breaks the contract; null when it holds.
function rsvpBodyProblem(body) {
  const planKeys = PLAN_KEYS.filter((key) => key in body);
  if (planKeys.length === 0) {
    return null;
  }
  if (!MODES.has(body.transportMode)) {
    return '"transportMode" must be one of the travel modes';
  }
  if (typeof body.plannedDepartureAt !== 'string' || !/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/.test(body.plannedDepartureAt)) {
    return '"plannedDepartureAt" must be UTC ISO-8601 text with milliseconds';
  }
  if (!Number.isInteger(body.hostSleepSpots) || !Number.isInteger(body.hostPartyCouchSpots)) {
    return 'a plan carries "hostSleepSpots" and "hostPartyCouchSpots" as integers';
  }
  return null;
}

function attendanceOf(state, eventId, userId) {
  const attending = Object.entries(travelOf(state).attending);
  const count = attending.filter(([, ids]) => ids.includes(eventId)).length;
  const rsvped = attending.some(([id, ids]) => id === userId && ids.includes(eventId));
  const chat = chatOf(state).chats.find((entry) => entry.event_id === eventId);
  return { rsvped, chatId: chat?.id ?? null, count };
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
      return { status: 200, body: attendanceOf(ctx.state, req.params.eventId, req.userId ?? req.query.user_id) };
    },
  },
  {
    // Joins with a plan and leaves without one; "/api/event-rsvp-list" follows both.
    method: 'POST',
    path: '/api/event-rsvp',
    auth: 'bearer',
    body: { required: ['eventId', 'eventTitle'], optional: ['flyerUrl', 'eventDate', ...PLAN_KEYS] },
    handle(req, ctx) {
      const problem = rsvpBodyProblem(req.body);
      if (problem) {
        return ctx.reject(400, problem);
      }
      const eventId = String(req.body.eventId);
      const travel = travelOf(ctx.state);
      const ids = travel.attending[req.userId] ?? [];
      const joining = 'transportMode' in req.body;
      travel.attending[req.userId] = joining ? [...new Set([...ids, eventId])] : ids.filter((id) => id !== eventId);
      travel.plans[eventId] ??= {};
      if (joining) {
        travel.plans[eventId][req.userId] = storedPlan(req.body);
      } else {
        delete travel.plans[eventId][req.userId];
      }
      return { status: 200, body: attendanceOf(ctx.state, eventId, req.userId) };
    },
  },
  {
    method: 'GET',
    path: '/api/event-rsvp/:eventId/attendees',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const { eventId } = req.params;
      const travel = travelOf(ctx.state);
      const attendees = Object.entries(travel.attending)
        .filter(([, ids]) => ids.includes(eventId))
        .map(([userId]) => {
          const user = ctx.state.userById(userId);
          return {
            id: userId,
            display_name: user?.display_name ?? '',
            avatar_url: user?.avatar_url ?? null,
            transport_mode: 'none',
            ...travel.plans[eventId]?.[userId],
          };
        });
      return { status: 200, body: attendees };
    },
  },
  {
    // The caller's ride chat for the event; 404 without one.
    method: 'GET',
    path: '/api/event-rsvp/:eventId/ride-chat',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const ride = travelOf(ctx.state).rideChats[req.params.eventId]?.[req.userId];
      return ride ? { status: 200, body: ride } : { status: 404, body: { error: 'Keine Fahrgemeinschaft' } };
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
